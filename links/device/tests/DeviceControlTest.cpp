// Firmware upgrade, transparent parameters, device control and device events
// against the simulated CMS, a TCP receiver of the test's own and coreutils base64.
#include <arpa/inet.h>
#include <chrono>
#include <condition_variable>
#include <iterator>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "common/TavUnknownImpl.h"
#include "device/DeviceErrors.h"
#include "device/INotifyEventCB.h"
#include "device/IStreamCB.h"
#include "device/tests/ConfigTestSupport.h"
#include "tests/support/peers/LoopbackPort.h"

using cmssim::SimElement;
using cmssim::SimMessage;

namespace {

// A private folder for firmware files, removed with the test.
class TempFolder {
public:
    TempFolder() {
        // mkdtemp writes the final name into the array it is given, so the pattern is a writable
        // local array and not a string literal. When it fails, m_path stays empty and the
        // destructor runs no command.
        char pattern[] = "/tmp/zevo-upgrade-XXXXXX";
        if (mkdtemp(pattern)) m_path = pattern;
    }
    ~TempFolder() {
        if (!m_path.empty()) std::system(("rm -rf '" + m_path + "'").c_str());
    }
    // A file of `size` bytes of a pattern that changes with every byte.
    std::string MakeFile(const std::string& name, size_t size, std::string& bytes) const {
        bytes.resize(size);
        // 131 is odd, so i * 131 runs through all 256 byte values before it repeats, and i / 251
        // shifts the sequence by one every 251 bytes. Byte 0 is 0 while byte 256 is 1 (33536 + 1,
        // masked), so a block that is sent twice, dropped or moved shows up in a comparison.
        for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + i / 251) & 0xFF);
        std::string path = m_path + "/" + name;
        // The stream is a temporary that is destroyed at the end of this statement, so the file is
        // flushed and closed before its path is handed out.
        std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

// The output of a shell command.
std::string Shell(const std::string& command) {
    std::string output;
    // The pipe carries standard output, and the loop appends by length, so zero bytes survive. The
    // exit status is not looked at, and a pipe that cannot be opened gives an empty string.
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return output;
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    pclose(pipe);
    return output;
}

// Base64 of a file's first `count` bytes (or all), by coreutils.
std::string CoreutilsBase64(const std::string& path, int count = -1) {
    // Without this check a missing tool would show up as a puzzling mismatch of texts. It is an
    // EXPECT because an ASSERT cannot be used in a function that returns a value.
    EXPECT_EQ(std::system("command -v base64 >/dev/null 2>&1"), 0)
        << "base64 is missing: install the Debian package coreutils";
    std::string head = count < 0 ? "cat" : "head -c " + std::to_string(count);
    // base64 wraps its output into lines by default; -w0 keeps it on one line without a newline,
    // so it can be compared with a message field as it is.
    return Shell(head + " '" + path + "' | base64 -w0");
}

// The device's upgrade receiver: a TCP listener on a free port that keeps every byte it receives.
class UpgradeReceiver {
public:
    UpgradeReceiver() {
        m_listen = socket(AF_INET, SOCK_STREAM, 0);
        m_port = BindLoopback(m_listen, 4);
    }
    ~UpgradeReceiver() {
        // The reader thread uses m_listen, so it is joined before the socket is closed. The join
        // lasts until the reader has seen a connection and its end, so each AcceptOne needs a peer
        // that connects and then closes.
        if (m_reader.joinable()) m_reader.join();
        if (m_listen >= 0) close(m_listen);
    }
    uint16_t Port() const { return m_port; }
    // Accepts the next connection and reads it to its end on a thread.
    void AcceptOne() {
        // Assigning to a std::thread that is still joinable terminates the program, and the
        // earlier reader could still be appending to m_received. Joining first makes both free for
        // the next round.
        if (m_reader.joinable()) m_reader.join();
        m_received.clear();
        m_reader = std::thread([this] {
            int connection = accept(m_listen, nullptr, nullptr);
            if (connection < 0) return;
            char buffer[65536];
            // TCP keeps no borders between writes, so the pieces are joined until read returns 0,
            // when the peer has closed, or a negative value on an error.
            for (ssize_t n; (n = read(connection, buffer, sizeof buffer)) > 0;)
                m_received.append(buffer, static_cast<size_t>(n));
            close(connection);
        });
    }
    std::string Received() {
        // The join makes m_received readable without a lock, as its writer has ended. It returns
        // once the sending side has closed its connection, which TcpUpgradeSink does in
        // EndStreamCB.
        if (m_reader.joinable()) m_reader.join();
        return m_received;
    }

private:
    int m_listen = -1;
    uint16_t m_port = 0;
    std::thread m_reader;
    std::string m_received;
};

// The upgrade data stream of the device network API: a TCP connection to the
// address FirmwareUpgrade answered, fed by the transfer.
class TcpUpgradeSink : public TavUnknownImpl<IStreamCB> {
public:
    bool Connect(const std::string& hostAndPort) {
        size_t colon = hostAndPort.rfind(':');
        if (colon == std::string::npos) return false;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(std::stoi(hostAndPort.substr(colon + 1))));
        if (inet_pton(AF_INET, hostAndPort.substr(0, colon).c_str(), &address.sin_addr) != 1) return false;
        m_fd = socket(AF_INET, SOCK_STREAM, 0);
        return connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    int32_t BegStreamCB(const void* data, int length) override {
        // The call is logged before the bytes are sent, so the list shows the order of calls even
        // when a write fails. The opening bytes go into the same connection as the later blocks,
        // and the receiver sees one continuous stream.
        calls.push_back("begin " + std::to_string(length));
        return Send(data, length);
    }
    int32_t StreamCB(const void* data, int length, int flag) override {
        calls.push_back("data " + std::to_string(length) + " " + std::to_string(flag));
        return Send(data, length);
    }
    int32_t EndStreamCB() override {
        calls.push_back("end");
        // Closing the connection is what ends the receiver's read loop. The descriptor is set back
        // to -1 so that a second call does not close a number that may belong to something else by
        // then.
        if (m_fd >= 0) close(m_fd);
        m_fd = -1;
        return 0;
    }
    int32_t Reserved1(int, int) override { return -1; }
    int32_t Reserved2(int, int) override { return -1; }

    std::vector<std::string> calls;

private:
    int32_t Send(const void* data, int length) {
        const char* bytes = static_cast<const char*>(data);
        // write may take fewer bytes than offered, which is likely for a block of 1048576 bytes,
        // so the loop goes on from the first byte not yet sent. A length of 0 succeeds without
        // writing.
        for (int sent = 0; sent < length;) {
            ssize_t n = write(m_fd, bytes + sent, static_cast<size_t>(length - sent));
            if (n <= 0) return -1;
            sent += static_cast<int>(n);
        }
        return 0;
    }
    int m_fd = -1;
};

}  // namespace

TEST_F(ConfigTest, FirmwareIsStreamedByteExactAndASecondUpgradeTransfersAgain) {
    TempFolder folder;
    UpgradeReceiver receiver;
    ASSERT_NE(receiver.Port(), 0);
    // The simulator will answer FirmwareUpgrade with this address and the bytes "AB". The address
    // comes back to the caller, and the two bytes return at the start of the data stream as part
    // of the session tag.
    state->SetUpgradeReceiver("127.0.0.1:" + std::to_string(receiver.Port()), "AB");
    // The begin call carries a 4-byte tag and the file's first 128 bytes, together 132; the rest
    // follows in blocks of at most 1048576. A file of 128 bytes therefore has no data call,
    // 1048714 bytes leave 1048586 and so blocks of 1048576 and 10, and 3000 bytes leave one block
    // of 2872.
    struct Case {
        size_t size;
        std::vector<std::string> calls;
    } cases[] = {
        {128, {"begin 132", "end"}},
        {1048576 + 128 + 10, {"begin 132", "data 1048576 1", "data 10 1", "end"}},
        {3000, {"begin 132", "data 2872 1", "end"}},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        std::string bytes;
        std::string path = folder.MakeFile("firmware-" + std::to_string(round++), c.size, bytes);
        char address[512] = {};
        // Copying char by char into wide characters is right for plain ASCII, which the folder and
        // file names made here are.
        std::wstring widePath(path.begin(), path.end());
        ASSERT_EQ(device->FirmwareUpgrade(widePath.c_str(), address, sizeof address), 0);
        EXPECT_EQ(std::string(address), "127.0.0.1:" + std::to_string(receiver.Port()));
        SimMessage sent = LastRequest("FirmwareUpgrade");
        EXPECT_EQ(FieldNames("FirmwareUpgrade"),
                  (Names{"sessionId", "domainId", "puId", "dataLen", "data", "fileLen"}));
        // dataLen counts the encoded characters and not the raw bytes: 128 bytes make 43 groups of
        // three, the last one padded, and 43 * 4 is 172. fileLen below counts the whole file.
        EXPECT_EQ(sent.Field("dataLen"), "172");
        EXPECT_EQ(sent.Field("data"), CoreutilsBase64(path, 128));
        EXPECT_EQ(sent.Field("fileLen"), std::to_string(c.size));

        // This also clears what the previous round received, so it has to come before the new
        // connection sends anything.
        receiver.AcceptOne();
        TcpUpgradeSink sink;
        ASSERT_TRUE(sink.Connect(address));
        EXPECT_EQ(device->StartUpgradeData(&sink), 0);
        EXPECT_EQ(sink.calls, c.calls);
        // The session tag: the two answered bytes, their terminating zero, the initial 0xFF.
        EXPECT_EQ(receiver.Received(), std::string("AB\0\xFF", 4) + bytes);
    }
    ExpectRequestsWellFormed(sim);
}

TEST_F(ConfigTest, FirmwareUpgradeFailures) {
    TempFolder folder;
    std::string bytes;
    // 100 bytes are fewer than the 128 that travel in the request, so the file is refused. The
    // empty request list below shows that this, like the missing file, is found out before
    // anything is sent.
    std::string shortFile = folder.MakeFile("short", 100, bytes);
    std::wstring wideShort(shortFile.begin(), shortFile.end());
    char address[64] = {};
    EXPECT_EQ(device->FirmwareUpgrade(wideShort.c_str(), address, sizeof address), ZDEV_ERR_UPGRADE);
    EXPECT_EQ(device->FirmwareUpgrade(L"/nonexistent/firmware.bin", address, sizeof address), ZDEV_ERR_UPGRADE);
    EXPECT_TRUE(sim.RequestsOfType("FirmwareUpgrade").empty());
    EXPECT_EQ(device->FirmwareUpgrade(nullptr, nullptr, 0), ZDEV_ERR_ARGUMENT);
    TcpUpgradeSink sink;
    // No FirmwareUpgrade has succeeded on this object yet, so there is no file to transfer, and
    // the sink does not even get a begin call.
    EXPECT_EQ(device->StartUpgradeData(&sink), ZDEV_ERR_UPGRADE);
    EXPECT_TRUE(sink.calls.empty());

    // Address mode sends the address and reads nothing back.
    std::strcpy(address, "10.1.2.3:9000");
    // An empty path selects this mode and turns the address buffer from an output into an input,
    // which is why it is filled beforehand and must still hold the same text afterwards.
    EXPECT_EQ(device->FirmwareUpgrade(L"", address, sizeof address), 0);
    EXPECT_EQ(LastRequest("FirmwareUpgrade").Field("addr"), "10.1.2.3:9000");
    EXPECT_EQ(std::string(address), "10.1.2.3:9000");

    std::string good = folder.MakeFile("good", 200, bytes);
    std::wstring wideGood(good.begin(), good.end());
    state->Fail("FirmwareUpgrade", 3);
    EXPECT_EQ(device->FirmwareUpgrade(wideGood.c_str(), address, sizeof address), ZDEV_ERR_UPGRADE);
    state->Ignore("FirmwareUpgrade");
    // The request's time-out runs on simulated time, so the call would not come back by itself.
    // RunAdvancing makes it on another thread and moves the clock by 1000 for every 5 real
    // milliseconds it waits.
    EXPECT_EQ(RunAdvancing(clock, [&] { return device->FirmwareUpgrade(wideGood.c_str(), address, sizeof address); }),
              ZDEV_ERR_NO_ANSWER);

    // A file that disappears between the two steps ends the transfer with a failure and no sink call.
    state->Heal("FirmwareUpgrade");
    ASSERT_EQ(device->FirmwareUpgrade(wideGood.c_str(), address, sizeof address), 0);
    // An open file would stay readable after its removal, so the failure below shows that
    // StartUpgradeData opens the file anew and keeps nothing open from the first step.
    std::remove(good.c_str());
    EXPECT_EQ(device->StartUpgradeData(&sink), ZDEV_ERR_UPGRADE);
    EXPECT_TRUE(sink.calls.empty());
}

TEST_F(ConfigTest, TransparentParametersAndDeviceControl) {
    TempFolder folder;
    std::string bytes;
    // The same bytes are needed twice: in memory for the call and on disk for coreutils, whose
    // encoding serves as an independent reference.
    std::string path = folder.MakeFile("ability", 200, bytes);
    ASSERT_EQ(device->SetTransparentParam(2, 34, bytes.data(), static_cast<int>(bytes.size()), 0, 0, 0, 0), 0);
    EXPECT_EQ(FieldNames("SetTransparentParam"), (Names{"type", "channel", "length", "data"}));
    SimMessage sent = LastRequest("SetTransparentParam");
    std::string base64 = CoreutilsBase64(path);
    EXPECT_EQ(sent.Field("data"), base64);
    // The length field counts base64 characters: 200 bytes make 67 groups of four, so it reads 268
    // and not 200.
    EXPECT_EQ(sent.Field("length"), std::to_string(base64.size()));

    // A 120-byte buffer gets the first 120 bytes and learns the whole size.
    char buffer[120] = {};
    // length goes in as the capacity of the buffer and comes out as the size of the whole payload.
    // After a cut it is larger than the number of valid bytes, here 200 against 120, so a caller
    // must not read that many from the buffer.
    int length = sizeof buffer;
    ASSERT_EQ(device->GetTransparentParam(2, 34, buffer, &length, 1, "PU-1", "1000", "11\\22"), 0);
    EXPECT_EQ(length, 200);
    EXPECT_EQ(std::string(buffer, sizeof buffer), bytes.substr(0, 120));
    EXPECT_EQ(FieldNames("GetTransparentParam"),
              (Names{"sessionId", "puId", "domainId", "domainNode", "type", "channel", "length", "data"}));
    // The request carried the buffer's 120 input bytes, all zero then.
    EXPECT_EQ(LastRequest("GetTransparentParam").Field("data"), Shell("head -c 120 /dev/zero | base64 -w0"));

    // Without route parameters nothing is sent; without data an empty payload travels.
    size_t asked = sim.RequestsOfType("GetTransparentParam").size();
    length = sizeof buffer;
    // The fifth argument is 1, which asks for the session and route fields, so a null route is an
    // error. With 0, as in the later call on 1 and 5, null texts are accepted.
    EXPECT_EQ(device->GetTransparentParam(2, 34, buffer, &length, 1, "PU-1", "1000", nullptr), ZDEV_ERR_TRANSPARENT);
    EXPECT_EQ(sim.RequestsOfType("GetTransparentParam").size(), asked);
    ASSERT_EQ(device->SetTransparentParam(1, 5, nullptr, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(LastRequest("SetTransparentParam").Field("length"), "0");
    EXPECT_EQ(LastRequest("SetTransparentParam").Field("data"), "");
    // The stored payload is empty now: buffer and length stay as they were.
    length = 7;
    ASSERT_EQ(device->GetTransparentParam(1, 5, buffer, &length, 0, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(length, 7);

    ASSERT_EQ(device->ControlDev(4, 9, "\x01\x02\x03", 3), 0);
    EXPECT_EQ(FieldNames("ControlDev"), (Names{"type", "channel", "length", "data"}));
    EXPECT_EQ(LastRequest("ControlDev").Field("data"), "AQID");

    // The codes for a refusal differ, as GetTransparentParam has one of its own, while an
    // unanswered request gives the same code for all three calls.
    struct Failure {
        const char* type;
        std::function<int32_t()> call;
        int32_t refused;
    } failures[] = {
        {"SetTransparentParam", [&] { return device->SetTransparentParam(2, 34, "x", 1, 0, 0, 0, 0); },
         ZDEV_ERR_REFUSED},
        {"GetTransparentParam",
         [&] {
             // The call writes into size, and this function runs twice for the entry, so each run
             // starts with a fresh capacity.
             int size = sizeof buffer;
             return device->GetTransparentParam(2, 34, buffer, &size, 0, nullptr, nullptr, nullptr);
         },
         ZDEV_ERR_TRANSPARENT},
        {"ControlDev", [&] { return device->ControlDev(4, 9, nullptr, 0); }, ZDEV_ERR_REFUSED},
    };
    for (const Failure& failure : failures) {
        SCOPED_TRACE(failure.type);
        state->Fail(failure.type, 2);
        EXPECT_EQ(failure.call(), failure.refused);
        state->Ignore(failure.type);
        EXPECT_EQ(RunAdvancing(clock, failure.call), ZDEV_ERR_NO_ANSWER);
        // Faults are set by message type, so each is taken back before the next entry is tried.
        state->Heal(failure.type);
    }
    ExpectRequestsWellFormed(sim);

    // Without a channel nothing is sent.
    CDeviceConfig* lone = new CDeviceConfig(clock);
    // This object was neither logged in nor attached. The missing channel is what gets reported,
    // even where other arguments are null as well.
    EXPECT_EQ(lone->ControlDev(0, 0, nullptr, 0), ZDEV_ERR_NO_CHANNEL);
    EXPECT_EQ(lone->SetTransparentParam(0, 0, nullptr, 0, 0, 0, 0, 0), ZDEV_ERR_NO_CHANNEL);
    EXPECT_EQ(lone->GetTransparentParam(0, 0, nullptr, &length, 0, nullptr, nullptr, nullptr), ZDEV_ERR_NO_CHANNEL);
    EXPECT_EQ(lone->RegisterNotify(nullptr), ZDEV_ERR_NO_CHANNEL);
    lone->Release();
}

TEST_F(ConfigTest, DeviceEventsReachTheSink) {
    auto* sink = new EventSink;
    ASSERT_EQ(device->RegisterNotify(sink), 0);
    // A push goes only to connections the simulator has accepted.
    ASSERT_TRUE(sim.WaitForAccepted(1, 10000));
    // Dropped: no length, a broken text; delivered: 8 characters, 6 bytes, and 4 with padding.
    sim.Push(cmssim::SimDeviceState::NotifyEvent(1, 1, ""));
    sim.Push(cmssim::SimDeviceState::NotifyEvent(1, 1, "abc"));
    sim.Push(cmssim::SimDeviceState::NotifyEvent(3, 17, "AAECAwQF"));
    sim.Push(cmssim::SimDeviceState::NotifyEvent(4, 18, "AQI="));
    // The two broken events were pushed first, so if they were delivered they would stand ahead of
    // the good ones. Waiting for two and then requiring exactly two, with the expected contents,
    // therefore covers the dropped ones too.
    ASSERT_TRUE(WaitUntil([&] { return sink->Count() >= 2; }));
    std::lock_guard<std::mutex> lock(sink->mutex);
    ASSERT_EQ(sink->events.size(), 2u);
    EXPECT_EQ(sink->events[0].channel, 3);
    EXPECT_EQ(sink->events[0].kind, kDeviceEventNotify);
    EXPECT_EQ(sink->events[0].type, 17);
    // The expected text starts with a zero byte, so its length has to be given.
    EXPECT_EQ(sink->events[0].bytes, std::string("\x00\x01\x02\x03\x04\x05", 6));
    EXPECT_EQ(sink->events[1].bytes, "\x01\x02");
    sink->Release();
}

// A sink whose event handling holds until the test lets it go, and that notes a
// release arriving while it handles an event.
class HoldingSink : public TavUnknownImpl<INotifyEventCB> {
public:
    int32_t OnEvent(int, int, int, const void*, int) override {
        std::unique_lock<std::mutex> lock(mutex);
        inEvent = true;
        changed.notify_all();
        // Waiting gives up the mutex, so Release can enter from another thread and find inEvent
        // still true. The predicate also covers a LetGo that came before the event.
        changed.wait(lock, [this] { return letGo; });
        inEvent = false;
        return 0;
    }
    int32_t Release() override {
        {
            // The lock has its own block so that it is given up before the base class's Release,
            // which may destroy the object and its mutex with it.
            std::lock_guard<std::mutex> lock(mutex);
            if (inEvent) releasedInEvent = true;
            changed.notify_all();
        }
        return TavUnknownImpl::Release();
    }
    void LetGo() {
        std::lock_guard<std::mutex> lock(mutex);
        letGo = true;
        changed.notify_all();
    }
    std::mutex mutex;
    std::condition_variable changed;
    bool inEvent = false;
    bool letGo = false;
    // Once set, this stays true, so the test can look at it after the handler has gone on.
    bool releasedInEvent = false;
};

TEST_F(ConfigTest, LogoutDropsTheEventSinkOnlyAfterItsRunningHandlerReturned) {
    CDeviceConfig* own = new CDeviceConfig(clock);
    ASSERT_EQ(own->Login("127.0.0.1", sim.Port(), "admin", "device-pass", 3000), 0);
    auto* sink = new HoldingSink;
    ASSERT_EQ(own->RegisterNotify(sink), 0);
    sim.Push(cmssim::SimDeviceState::NotifyEvent(2, 5, "AQI="));
    bool entered;
    {
        std::unique_lock<std::mutex> lock(sink->mutex);
        entered = sink->changed.wait_for(lock, std::chrono::seconds(10), [&] { return sink->inEvent; });
    }
    // An ASSERT would leave the test here with the handler possibly still held. The result is kept
    // instead, so that LetGo and the join below are reached either way.
    EXPECT_TRUE(entered);
    // Logout has to run on a thread of its own, as it is expected to block until this thread calls
    // LetGo.
    std::thread logout([&] { own->Logout(); });
    if (entered) {
        // A faulty Logout releases the sink at once; a sound one waits for the handler.
        std::unique_lock<std::mutex> lock(sink->mutex);
        sink->changed.wait_for(lock, std::chrono::milliseconds(300), [&] { return sink->releasedInEvent; });
        EXPECT_FALSE(sink->releasedInEvent);
    }
    // The handler is let go before the join; the other way round, the join would wait for Logout,
    // Logout for the handler, and the handler for this thread.
    sink->LetGo();
    logout.join();
    own->Release();
    sink->Release();
}

TEST_F(ConfigTest, TheUpgradeDomainFieldCarriesTheLoginPassword) {
    TempFolder folder;
    std::string bytes;
    std::string path = folder.MakeFile("fw", 300, bytes);
    std::wstring widePath(path.begin(), path.end());
    CDeviceConfig* own = new CDeviceConfig(clock);
    ASSERT_EQ(own->Login("127.0.0.1", sim.Port(), "admin", "device-pass", 3000), 0);
    char address[512] = {};
    ASSERT_EQ(own->FirmwareUpgrade(widePath.c_str(), address, sizeof address), 0);
    SimMessage sent = LastRequest("FirmwareUpgrade");
    // After a direct Login the names of the two fields do not tell their contents: domainId holds
    // the password and puId the user name given to Login.
    EXPECT_EQ(sent.Field("domainId"), "device-pass");
    EXPECT_EQ(sent.Field("puId"), "admin");
    own->Logout();
    own->Release();
}

namespace {

// Stops the transfer from inside its first data block, as another thread of the caller would.
class StoppingSink : public TavUnknownImpl<IStreamCB> {
public:
    explicit StoppingSink(IDeviceConfig& device) : m_device(device) {}
    int32_t BegStreamCB(const void*, int) override { return 0; }
    int32_t StreamCB(const void*, int, int) override {
        ++blocks;
        // The stop arrives on the transfer's own thread, from within StartUpgradeData. Since the
        // callback still returns 0, it is the stop and not an error of the sink that ends the
        // transfer.
        m_device.StopUpgradeData();
        return 0;
    }
    int32_t EndStreamCB() override {
        ended = true;
        return 0;
    }
    int32_t Reserved1(int, int) override { return -1; }
    int32_t Reserved2(int, int) override { return -1; }
    int blocks = 0;
    bool ended = false;

private:
    IDeviceConfig& m_device;
};

std::string ReadWhole(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    // A file that is missing reads as an empty string, so callers have to check for empty contents
    // themselves.
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}  // namespace

TEST_F(ConfigTest, AStoppedUpgradeEndsBeforeItsNextBlock) {
    TempFolder folder;
    std::string bytes;
    // After the 128 bytes of the begin call, three full blocks remain. Without the stop the sink
    // would count 3, so a count of 1 shows that the transfer ended after the block in which it was
    // asked to.
    std::string path = folder.MakeFile("big", 3 * 1048576 + 128, bytes);
    std::wstring widePath(path.begin(), path.end());
    char address[512] = {};
    ASSERT_EQ(device->FirmwareUpgrade(widePath.c_str(), address, sizeof address), 0);
    StoppingSink sink(*device);
    // A stop counts as a success and the sink still gets its end call, so a sink can close its
    // connection in one place.
    EXPECT_EQ(device->StartUpgradeData(&sink), 0);
    EXPECT_EQ(sink.blocks, 1);
    EXPECT_TRUE(sink.ended);
    // The stop forgot the file: nothing more to send until the next FirmwareUpgrade.
    StoppingSink again(*device);
    EXPECT_EQ(device->StartUpgradeData(&again), ZDEV_ERR_UPGRADE);
    EXPECT_EQ(again.blocks, 0);
}

TEST_F(ConfigTest, DebugCopiesKeepTheirNamesAndHideDevicePasswords) {
    char pattern[] = "/tmp/zevo-config-copies-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::string stateHome = pattern;
    std::string folder = stateHome + "/zevo/test_status/";
    ASSERT_EQ(mkdir((stateHome + "/zevo").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    const char* before = std::getenv("XDG_STATE_HOME");
    // The value is copied because setenv may invalidate the pointer from getenv. After that,
    // before serves to tell an unset variable from an empty one, which matters when it is
    // restored.
    std::string saved = before ? before : "";
    setenv("XDG_STATE_HOME", stateHome.c_str(), 1);

    FTPParameter ftp{};
    std::strcpy(ftp.ftpPwd, "ftp-secret");
    EXPECT_EQ(dev->SetFTPParameter("PU-1", "1000", "", &ftp), 0);
    EXPECT_EQ(dev->GetFTPParameter("PU-1", "1000", "", &ftp), 0);
    MoveAlarmParameter motion{};
    EXPECT_EQ(video->SetMoveAlarmParameter("GU-1", "1000", "", &motion), 0);
    JointParameter joint{};
    EXPECT_EQ(alarm->SetJointParameter("GU-1", 1, "1000", "", &joint), 0);
    EXPECT_EQ(device->SetTransparentParam(0, 34, "x", 1, 0, 0, 0, 0), 0);

    if (before)
        setenv("XDG_STATE_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_STATE_HOME");
    for (const char* name : {"SetFTPParameter_S.xml", "SetFTPParameter.xml", "GetFTPParameter.xml",
                             "SetMDParameter_S.xml", "SetMDParameter.xml", "SetJointParameter_S.xml",
                             "SetJointParameter_R.xml", "SetTransparentParam_34_S.xml", "SetTransparentParam_34.xml"}) {
        std::string copy = ReadWhole(folder + name);
        // A copy that was not written would pass the password search below, so it must be shown to
        // have contents first.
        EXPECT_FALSE(copy.empty()) << name;
        EXPECT_EQ(copy.find("ftp-secret"), std::string::npos) << name;
    }
    EXPECT_EQ(LastRequest("SetFTPParameter").Field("ftpPwd"), "ftp-secret");  // the request itself is whole
    std::system(("rm -rf '" + stateHome + "'").c_str());
}
