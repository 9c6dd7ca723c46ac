#pragma once
// The line settings an operator chooses for a serial port. Parity and stop
// bits keep the numbering the stored settings and the dialog use.
#include <cstdint>
#include <string>

enum class SerialParity : int { None = 0, Odd = 1, Even = 2, Mark = 3, Space = 4 };

// 0 one stop bit, 1 one and a half, 2 two.
enum class SerialStopBits : int { One = 0, OneAndHalf = 1, Two = 2 };

struct SerialLineSettings {
    uint32_t baudRate = 9600;
    int parity = static_cast<int>(SerialParity::None);
    int byteSize = 8;
    int stopBits = static_cast<int>(SerialStopBits::One);
};

// Applies `settings` to the terminal `fd` in raw mode with the receiver on and
// modem lines ignored. False with a reason when a value cannot be set (1.5
// stop bits, a byte size outside 5..8, an unknown parity, a zero baud rate) or
// the driver refuses it; a value outside those ranges leaves the port as it was.
bool ApplySerialLineSettings(int fd, const SerialLineSettings& settings, std::string& error);
