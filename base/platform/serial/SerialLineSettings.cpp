/*
 * Turns an operator's settings into terminal flags and applies them to an open port.
 * ApplySerialLineSettings reads the present flags, has ComposeSerialLine change the copy, and
 * writes it back once every value has been accepted. A rate with a classic speed code travels in
 * that copy; any other is set afterwards through SetCustomSerialSpeed. Each helper changes its own
 * group of flags or gives a reason for refusing.
 */
#include "platform/serial/SerialLineSettings.h"

#include "platform/serial/SerialCustomSpeed.h"
#include "platform/serial/SerialLineComposer.h"

#include <sys/ioctl.h>
#include <termios.h>

#include <cerrno>
#include <cstring>

namespace {
struct StandardSpeed {
    uint32_t baudRate;
    speed_t code;
};

// A rate absent here, such as 14400, is no error; it takes the custom path.
constexpr StandardSpeed kStandardSpeeds[] = {
    {50, B50},         {75, B75},         {110, B110},       {134, B134},       {150, B150},         {200, B200},
    {300, B300},       {600, B600},       {1200, B1200},     {1800, B1800},     {2400, B2400},       {4800, B4800},
    {9600, B9600},     {19200, B19200},   {38400, B38400},   {57600, B57600},   {115200, B115200},   {230400, B230400},
    {460800, B460800}, {500000, B500000}, {576000, B576000}, {921600, B921600}, {1000000, B1000000},
};

// Leaves `code` as it was when the rate has no entry.
bool FindStandardSpeed(uint32_t baudRate, speed_t& code) {
    for (const StandardSpeed& speed : kStandardSpeeds) {
        if (speed.baudRate == baudRate) {
            code = speed.code;
            return true;
        }
    }
    return false;
}

bool SetByteSize(termios& line, int byteSize, std::string& error) {
    static constexpr tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
    if (byteSize < 5 || byteSize > 8) {
        error = "byte size " + std::to_string(byteSize) + " is not one of 5, 6, 7, 8";
        return false;
    }
    // The sizes share one bit field, so the old size is cleared first. 7 gives index 2, CS7.
    line.c_cflag = (line.c_cflag & ~CSIZE) | kSizes[byteSize - 5];
    return true;
}

bool SetParity(termios& line, int parity, std::string& error) {
    // All three go first, because the terminal may still carry another parity: going from mark to
    // even must drop PARODD and CMSPAR.
    line.c_cflag &= ~(PARENB | PARODD | CMSPAR);
    switch (static_cast<SerialParity>(parity)) {
    case SerialParity::None:
        return true;
    case SerialParity::Odd:
        line.c_cflag |= PARENB | PARODD;
        return true;
    case SerialParity::Even:
        line.c_cflag |= PARENB;
        return true;
    // With CMSPAR the parity bit is fixed: PARODD makes it 1 (mark), else 0 (space).
    case SerialParity::Mark:
        line.c_cflag |= PARENB | CMSPAR | PARODD;
        return true;
    case SerialParity::Space:
        line.c_cflag |= PARENB | CMSPAR;
        return true;
    }
    // The parity comes as a plain int, so a number outside the enum, such as 5, matches no case
    // and ends here.
    error = "parity " + std::to_string(parity) + " is unknown";
    return false;
}

bool SetStopBits(termios& line, int stopBits, std::string& error) {
    switch (static_cast<SerialStopBits>(stopBits)) {
    case SerialStopBits::One:
        line.c_cflag &= ~CSTOPB;
        return true;
    case SerialStopBits::Two:
        line.c_cflag |= CSTOPB;
        return true;
    case SerialStopBits::OneAndHalf:
        error = "1.5 stop bits cannot be set on this system; choose 1 or 2";
        return false;
    }
    error = "stop bits code " + std::to_string(stopBits) + " is unknown";
    return false;
}
}  // namespace

bool ComposeSerialLine(termios& line, const SerialLineSettings& settings, bool& classicSpeed, std::string& error) {
    if (settings.baudRate == 0) {
        error = "baud rate 0 is not a line speed";
        return false;
    }
    // Must come before the byte size and parity are set, since it forces 8 bits without parity
    // itself.
    cfmakeraw(&line);
    line.c_cflag |= CLOCAL | CREAD;
    line.c_cflag &= ~CRTSCTS;
    // cfmakeraw clears just IXON of these. With any flow control left on, XON and XOFF bytes in
    // binary data could be swallowed or inserted.
    line.c_iflag &= ~(IXON | IXOFF | IXANY);
    // With a minimum of 1, a non-blocking read of an empty line fails with EAGAIN. With 0 it could
    // return 0, which CZComm takes for a hang-up.
    line.c_cc[VMIN] = 1;
    line.c_cc[VTIME] = 0;
    if (!SetByteSize(line, settings.byteSize, error) || !SetParity(line, settings.parity, error) ||
        !SetStopBits(line, settings.stopBits, error)) {
        return false;
    }
    speed_t code = B0;
    classicSpeed = FindStandardSpeed(settings.baudRate, code);
    // Otherwise the copy keeps the speed it was read with, until the caller sets the custom one.
    if (classicSpeed) cfsetspeed(&line, code);
    return true;
}

bool ApplySerialLineSettings(int fd, const SerialLineSettings& settings, std::string& error) {
    termios line{};
    if (tcgetattr(fd, &line) != 0) {
        error = std::string("reading the line settings: ") + std::strerror(errno);
        return false;
    }
    bool classicSpeed = false;
    if (!ComposeSerialLine(line, settings, classicSpeed, error)) return false;
    if (tcsetattr(fd, TCSANOW, &line) != 0) {
        error = std::string("applying the line settings: ") + std::strerror(errno);
        return false;
    }
    // Comes after tcsetattr because it reads the flags back from the terminal and replaces the
    // speed alone. A failure here leaves the other settings applied.
    if (!classicSpeed) {
        const int failure = SetCustomSerialSpeed(fd, settings.baudRate);
        if (failure != 0) {
            error = "baud rate " + std::to_string(settings.baudRate) + ": " + std::strerror(failure);
            return false;
        }
    }
    // RTS asserted; a pseudo-terminal has no modem lines, so a refusal is no failure.
    int rts = TIOCM_RTS;
    (void)ioctl(fd, TIOCMBIS, &rts);
    return true;
}
