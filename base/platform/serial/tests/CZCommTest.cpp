// The serial port against a real pseudo-terminal pair made by socat.
#include "CustomSpeedReadBack.h"
#include "SerialPairTest.h"
#include "platform/serial/CZComm.h"
#include "platform/serial/SerialLineComposer.h"
#include "platform/serial/SerialPortList.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <vector>

// What the port's callback saw.
struct Received {
    // Guards the two vectors, which the port's thread fills while the test reads them. The atomics
    // are used without it.
    std::mutex lock;
    std::vector<uint8_t> bytes;
    std::vector<uint32_t> errors;
    std::atomic<int> calls{0};
    // Set by a test once CloseComm has returned; OnComm counts any call it sees from then on.
    std::atomic<bool> closed{false};
    std::atomic<int> callsAfterClose{0};

    size_t Size() {
        std::lock_guard<std::mutex> hold(lock);
        return bytes.size();
    }
    size_t ErrorCount() {
        std::lock_guard<std::mutex> hold(lock);
        return errors.size();
    }
};

namespace {
// Runs on the port's reader thread. It copies the bytes because `data` is valid only during the
// call.
void OnComm(int type, const uint8_t* data, int length, uint32_t value, void* user) {
    auto* received = static_cast<Received*>(user);
    ++received->calls;
    if (received->closed) ++received->callsAfterClose;
    std::lock_guard<std::mutex> hold(received->lock);
    if (type == CZComm::kCommData) received->bytes.insert(received->bytes.end(), data, data + length);
    if (type == CZComm::kCommError) received->errors.push_back(value);
}

// stty's view of a terminal, given as its standard input: stty then opens
// nothing, so the port's exclusive flag does not keep it out.
std::string SttyOf(int fd) {
    int output[2];
    if (pipe(output) != 0) return {};
    const pid_t child = fork();
    // The child of a process with several threads may make only simple system calls before exec,
    // hence no strings or streams here.
    if (child == 0) {
        dup2(fd, STDIN_FILENO);
        dup2(output[1], STDOUT_FILENO);
        execl("/usr/bin/stty", "stty", "-a", static_cast<char*>(nullptr));
        // Reached when stty could not be run. _exit skips the parent's exit handlers and buffered
        // output, which the child also has.
        _exit(127);
    }
    // The read loop ends when no writer is left, so the parent has to give up its own copy of the
    // write end.
    close(output[1]);
    std::string text;
    char chunk[512];
    ssize_t got = 0;
    while ((got = read(output[0], chunk, sizeof(chunk))) > 0) text.append(chunk, static_cast<size_t>(got));
    close(output[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // The added spaces let HasWord find a word at the very start or end of the text.
    return " " + text + " ";
}

// Asks for a separator on both sides, so "parodd" is not found inside "-parodd", nor "110" inside
// "1100".
bool HasWord(const std::string& stty, const std::string& word) {
    for (const char* separator : {" ", "\n", ";"}) {
        if (stty.find(" " + word + separator) != std::string::npos) return true;
        if (stty.find("\n" + word + separator) != std::string::npos) return true;
    }
    return false;
}

std::vector<uint8_t> Pattern(size_t size) {
    std::vector<uint8_t> bytes(size);
    // The i / 251 term shifts the sequence as it goes on. With i * 7 alone the bytes would repeat
    // every 256, and a lost block of that length could go unseen.
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>((i * 7 + i / 251) & 0xFF);
    return bytes;
}
}  // namespace

class CZCommTest : public SerialPairTest {
protected:
    void SetUp() override {
        SerialPairTest::SetUp();
        m_port.SetCallback(&OnComm, &m_received);
    }
    // Declared before the port and so destroyed after it: the port's destructor joins the thread
    // that writes here.
    Received m_received;
    CZComm m_port;
};

// A pseudo-terminal keeps the speed, the stop bits and the parity kind but
// always reports 8 bits without parity: those two are checked on the flags.
TEST_F(CZCommTest, LineSettingsReadBackThroughStty) {
    struct Case {
        SerialLineSettings settings;
        std::vector<std::string> words;
    };
    // The order is baud rate, parity, byte size, stop bits: {19200, 1, 7, 2} means odd parity, 7
    // bits and two stop bits.
    const Case cases[] = {
        {{9600, 0, 8, 0}, {"9600", "-parodd", "-cmspar", "-cstopb", "clocal", "cread", "-crtscts"}},
        {{19200, 1, 7, 2}, {"19200", "parodd", "-cmspar", "cstopb"}},
        {{115200, 2, 6, 0}, {"115200", "-parodd", "-cmspar", "-cstopb"}},
        {{1200, 3, 5, 0}, {"1200", "parodd", "cmspar"}},
        {{110, 4, 8, 2}, {"110", "-parodd", "cmspar", "cstopb"}},
    };
    for (const Case& c : cases) {
        // Opening again while open reopens with the next case's settings.
        ASSERT_EQ(m_port.OpenComm(PortPath(), c.settings), 0) << m_port.LastError();
        // Read through a descriptor other than the port's own, so this shows what the terminal
        // holds and not what CZComm remembers.
        const std::string stty = SttyOf(m_keeper);
        for (const std::string& word : c.words) EXPECT_TRUE(HasWord(stty, word)) << word << " in" << stty;
        EXPECT_NE(stty.find("speed " + c.words[0] + " baud"), std::string::npos) << stty;
    }
}

TEST(SerialLineComposerTest, ParityAndByteSizeFlags) {
    struct Case {
        int parity;
        int byteSize;
        tcflag_t parityFlags;
        tcflag_t sizeFlag;
    };
    const Case cases[] = {
        {0, 8, 0, CS8},
        {1, 7, PARENB | PARODD, CS7},
        {2, 6, PARENB, CS6},
        {3, 5, PARENB | PARODD | CMSPAR, CS5},
        {4, 8, PARENB | CMSPAR, CS8},
    };
    for (const Case& c : cases) {
        termios line{};
        // Starts with every parity flag and hardware flow control set, so the test also proves
        // that stale flags are cleared: parity 0 must end with none of them.
        line.c_cflag = PARENB | PARODD | CMSPAR | CS8 | CRTSCTS;
        bool classicSpeed = false;
        std::string error;
        ASSERT_TRUE(ComposeSerialLine(line, {9600, c.parity, c.byteSize, 0}, classicSpeed, error)) << error;
        EXPECT_EQ(line.c_cflag & (PARENB | PARODD | CMSPAR), c.parityFlags) << "parity " << c.parity;
        EXPECT_EQ(line.c_cflag & CSIZE, c.sizeFlag) << "byte size " << c.byteSize;
        EXPECT_EQ(line.c_cflag & CRTSCTS, 0u);
        EXPECT_TRUE(classicSpeed);
    }
}

TEST_F(CZCommTest, RatesWithoutAClassicSpeedCodeAreSet) {
    // The closing 9600 checks the way back from a custom rate to one with a classic code.
    for (uint32_t baud : {14400u, 56000u, 128000u, 256000u, 9600u}) {
        ASSERT_EQ(m_port.OpenComm(PortPath(), {baud, 0, 8, 0}), 0) << baud << ": " << m_port.LastError();
        EXPECT_EQ(ReadKernelOutputSpeed(m_keeper), baud);
    }
}

TEST_F(CZCommTest, SettingsThatCannotBeSetAreRefusedWithAReason) {
    struct Case {
        SerialLineSettings settings;
        const char* reason;
    };
    // Stop bits 1 is the known but unsupported one and a half, while 3 is no code at all. Byte
    // sizes 4 and 9 lie just outside the range on either side.
    const Case cases[] = {
        {{9600, 0, 8, 1}, "1.5 stop bits"}, {{9600, 0, 8, 3}, "stop bits"}, {{9600, 0, 9, 0}, "byte size 9"},
        {{9600, 0, 4, 0}, "byte size 4"},   {{9600, 5, 8, 0}, "parity 5"},  {{0, 0, 8, 0}, "baud rate 0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(m_port.OpenComm(PortPath(), c.settings), 1);
        EXPECT_NE(m_port.LastError().find(c.reason), std::string::npos) << m_port.LastError();
        EXPECT_FALSE(m_port.IsOpen());
        // A refused open leaves no descriptor behind, so a write request is turned down as well.
        EXPECT_FALSE(m_port.PostWrite(reinterpret_cast<const uint8_t*>("x"), 1));
    }
    const std::string stty = SttyOf(m_keeper);
    EXPECT_TRUE(HasWord(stty, "-cstopb")) << "a refused open changed the line:" << stty;
}

TEST_F(CZCommTest, PathsThatAreNoUsablePortAreRefused) {
    // Three different failures: a name that does not exist, a device that opens but is no
    // terminal, and a folder that cannot be opened for writing. OpenComm puts the path at the
    // front of its error text.
    for (const char* path : {"/dev/ttyNoSuchPort", "/dev/null", "/"}) {
        EXPECT_EQ(m_port.OpenComm(path, {}), 1) << path;
        EXPECT_NE(m_port.LastError().find(path), std::string::npos) << m_port.LastError();
        EXPECT_FALSE(m_port.IsOpen());
    }
}

TEST_F(CZCommTest, APortIsOpenedByOneOwnerAtATime) {
    ASSERT_EQ(m_port.OpenComm(PortPath(), {}), 0) << m_port.LastError();
    CZComm second;
    // An ordinary user is stopped by the exclusive flag at open, root by the lock. The lock also
    // works between two objects of one process, because each open has a lock of its own.
    EXPECT_EQ(second.OpenComm(PortPath(), {}), 1);
    EXPECT_NE(second.LastError().find("in use"), std::string::npos) << second.LastError();
    m_port.CloseComm();
    // Succeeds because CloseComm removed the exclusive flag and closing the descriptor released
    // the lock.
    EXPECT_EQ(second.OpenComm(PortPath(), {}), 0) << second.LastError();
}

TEST_F(CZCommTest, WritesWhileBytesArriveLoseNoInput) {
    ASSERT_EQ(m_port.OpenComm(PortPath(), {115200, 0, 8, 0}), 0) << m_port.LastError();
    const std::vector<uint8_t> sent = Pattern(64 * 1024);
    // Small pieces keep bytes arriving while the writes are made.
    std::thread far([&] {
        for (size_t at = 0; at < sent.size(); at += 64) ASSERT_TRUE(WriteAll(m_far, sent.data() + at, 64));
    });
    const uint8_t frame[5] = {0xCC, 0xDD, 0x05, 0xA1, 0x00};
    std::vector<uint8_t> echoed;
    int posted = 0;
    // The limit of 2000 posts ends the loop even if some input never arrives; the check after the
    // join then reports it.
    while (m_received.Size() < sent.size() && posted < 2000) {
        ASSERT_TRUE(m_port.PostWrite(frame, sizeof(frame)));
        ++posted;
        // Waits up to 5 ms for written frames and reads them, which paces the posts and keeps the
        // far side's buffer from filling up.
        pollfd watched{m_far, POLLIN, 0};
        if (poll(&watched, 1, 5) > 0) {
            uint8_t chunk[256];
            const ssize_t got = read(m_far, chunk, sizeof(chunk));
            if (got > 0) echoed.insert(echoed.end(), chunk, chunk + got);
        }
    }
    far.join();
    ASSERT_TRUE(WaitUntil([&] { return m_received.Size() >= sent.size(); })) << m_received.Size();
    std::lock_guard<std::mutex> hold(m_received.lock);
    EXPECT_TRUE(m_received.bytes == sent) << "input was lost or changed while writing";
    EXPECT_TRUE(m_received.errors.empty());
    ASSERT_FALSE(echoed.empty());
    // Counts no frames, since a newer request may replace one not yet started. What must hold is
    // that each frame sent is whole, so the stream divides evenly into five-byte frames. An
    // incomplete tail is not compared.
    for (size_t i = 0; i + sizeof(frame) <= echoed.size(); i += sizeof(frame)) {
        ASSERT_EQ(0, std::memcmp(echoed.data() + i, frame, sizeof(frame))) << "a written frame was cut at " << i;
    }
}

TEST_F(CZCommTest, WriteRequestsOutsideTheBufferAreRefused) {
    ASSERT_EQ(m_port.OpenComm(PortPath(), {}), 0) << m_port.LastError();
    // One byte over the limit: 513 is refused, 0 too, and exactly 512 is taken.
    const std::vector<uint8_t> big(CZComm::kWriteBufferSize + 1, 0x55);
    EXPECT_FALSE(m_port.PostWrite(big.data(), big.size()));
    EXPECT_FALSE(m_port.PostWrite(big.data(), 0));
    EXPECT_TRUE(m_port.PostWrite(big.data(), CZComm::kWriteBufferSize));
    std::vector<uint8_t> got;
    ASSERT_TRUE(WaitUntil([&] {
        uint8_t chunk[600];
        const ssize_t n = read(m_far, chunk, sizeof(chunk));
        // The bytes may come in several pieces, so they are gathered until all 512 are there.
        if (n > 0) got.insert(got.end(), chunk, chunk + n);
        return got.size() >= CZComm::kWriteBufferSize;
    }));
    EXPECT_EQ(got, std::vector<uint8_t>(CZComm::kWriteBufferSize, 0x55));
}

TEST_F(CZCommTest, ClosingDuringTrafficStopsTheReaderFirst) {
    std::atomic<bool> flowing{true};
    std::thread far([&] {
        const std::vector<uint8_t> burst = Pattern(512);
        const int flags = fcntl(m_far, F_GETFL);
        // While the port is closed nobody takes the bytes. A blocking write could then hang for
        // good and never see `flowing` turn false, so the join below would not return.
        fcntl(m_far, F_SETFL, flags | O_NONBLOCK);
        while (flowing) {
            if (write(m_far, burst.data(), burst.size()) < 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    for (int round = 0; round < 300; ++round) {
        // Cleared before the port opens, since the callback may run before OpenComm returns and
        // would be counted as late.
        m_received.closed = false;
        const int before = m_received.calls;
        ASSERT_EQ(m_port.OpenComm(PortPath(), {115200, round % 3, 8, 0}), 0) << m_port.LastError();
        // Waits for a first callback, so the close falls in the middle of live traffic and not
        // before it.
        ASSERT_TRUE(WaitUntil([&] { return m_received.calls > before; })) << "round " << round;
        // Every other round also closes with a write request queued or under way. The parity
        // changes from round to round as well: none, odd, even.
        if (round % 2 == 0) m_port.PostWrite(reinterpret_cast<const uint8_t*>("ping"), 4);
        m_port.CloseComm();
        // Set straight after CloseComm returns; a callback still running or starting later would
        // raise callsAfterClose.
        m_received.closed = true;
    }
    flowing = false;
    far.join();
    EXPECT_EQ(m_received.callsAfterClose, 0);
    EXPECT_EQ(m_received.ErrorCount(), 0u);
}

TEST_F(CZCommTest, AHungUpLineIsReportedOnceAndNotPolledAgain) {
    ASSERT_EQ(m_port.OpenComm(PortPath(), {}), 0) << m_port.LastError();
    close(m_far);
    m_far = -1;
    m_pair.Stop();  // socat closes both masters: our line hangs up
    ASSERT_TRUE(WaitUntil([&] { return m_received.ErrorCount() > 0; }));
    // The count is taken after the first error. A reader that kept polling the dead line would
    // raise it many times over in the next 200 ms.
    const int calls = m_received.calls;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(m_received.calls, calls) << "the reader went on reporting a dead line";
    EXPECT_EQ(m_received.ErrorCount(), 1u);
    // The descriptor stays open until CloseComm, so a request is still accepted although a failed
    // port is no longer written to. It also wakes the reader, which must go on waiting quietly
    // until it is told to stop.
    EXPECT_TRUE(m_port.PostWrite(reinterpret_cast<const uint8_t*>("x"), 1));
    m_port.CloseComm();
}

TEST(SerialPortListTest, ListsSerialDevicesInNaturalOrder) {
    namespace fs = std::filesystem;
    // The process id keeps runs at the same time out of each other's folders.
    const fs::path root = fs::temp_directory_path() / ("serial-list-" + std::to_string(getpid()));
    fs::create_directories(root / "dev");
    // The last six must be left out: tty0, ttyprintk and console have no known prefix, ttySX has
    // no digits and ttyUSB no number. ttyS10 stands before ttyS2 to show that the result is
    // sorted.
    for (const char* name : {"ttyS0", "ttyS1", "ttyS10", "ttyS2", "ttyUSB0", "ttyACM3", "tty0", "ttyprintk", "ttySX",
                             "ttyUSB", "console"}) {
        std::ofstream(root / "dev" / name).put('\n');
    }
    // ttyS0 has a chip type and stays, ttyS1 has type 0 and goes. ttyS2 and ttyS10 get no type
    // file at all and must still be listed.
    for (const auto& [name, type] : {std::pair<const char*, int>{"ttyS0", 4}, {"ttyS1", 0}}) {
        fs::create_directories(root / "sys" / name);
        std::ofstream(root / "sys" / name / "type") << type << "\n";
    }
    const std::string dev = (root / "dev").string();
    const std::vector<std::string> expected = {dev + "/ttyACM3", dev + "/ttyS0", dev + "/ttyS2", dev + "/ttyS10",
                                               dev + "/ttyUSB0"};
    EXPECT_EQ(ListSerialPorts(dev, (root / "sys").string()), expected);
    // A device folder that cannot be opened gives an empty list, not an error.
    EXPECT_TRUE(ListSerialPorts((root / "missing").string(), (root / "sys").string()).empty());
    fs::remove_all(root);
}
