// kol_net_api's device handles against the simulated CMS standing in for the
// device, the GStreamer test camera and socat as the upgrade receiver.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "ChildProcess.h"
#include "RtspTestServer.h"
#include "device/DeviceErrors.h"
#include "netapi/tests/NetApiTestSupport.h"
#include "stream/ZFrameHeader.h"
#include "tests/support/cms/CmsSimulator.h"
#include "tests/support/cms/SimDeviceHandlers.h"
#include "tests/support/cms/SimDeviceState.h"
#include "tests/support/peers/LoopbackPort.h"

namespace {

// A port nobody listens on (bound, then let go).
uint16_t DeadPort() {
    // The socket is bound but never set to listen, so a connection to the port is refused.
    // UpgradeSink uses the same way to find a free port for socat.
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    const uint16_t port = BindLoopback(fd);
    close(fd);
    return port;
}

// Whether something listens on 127.0.0.<host>:port (from the kernel's table, without connecting).
bool Listening(int host, uint16_t port) {
    std::ifstream table("/proc/net/tcp");
    char wanted[32];
    // The table shows an address as a hexadecimal number in the machine's byte order, reversed on
    // a little-endian machine: host 2 with port 8080 is looked for as "0200007F:1F90".
    std::snprintf(wanted, sizeof wanted, "%02X00007F:%04X", host, port);
    std::string line;
    while (std::getline(table, line))
        if (line.find(wanted) != std::string::npos && line.find(" 0A ") != std::string::npos) return true;
    return false;
}

// Gives each test a simulated device of its own, a scratch folder, and a record of the devices
// logged in, so that a test which stops at a failed assertion still gets its handles closed.
class DeviceApiTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_sim.Start()) << m_sim.LastError();
        m_settings.userName = "admin";
        m_settings.password = "secret";
        m_settings.badLoginCode = 7;
        cmssim::InstallDeviceHandlers(m_sim, m_settings);
        m_state = std::make_unique<cmssim::SimDeviceState>(m_sim);
        // mkdtemp writes the final name into this array, so it cannot be a string literal behind a
        // pointer.
        char pattern[] = "/tmp/kolnet-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_folder = pattern;
    }
    void TearDown() override {
        // Devices are logged out while the simulator is still running, as the members are
        // destroyed after TearDown.
        for (KolNetDevice* device : m_devices) kol_net_logout(device);
        std::system(("rm -rf '" + m_folder + "'").c_str());
    }
    KolNetDevice* Login(const char* password = "secret", int synchronous = 1, uint16_t port = 0,
                        KolNetEventRecord* events = nullptr, KolNetCallback completion = nullptr,
                        void* user = nullptr) {
        // Lives for this call alone, even for a background login. The object behind `user`, in
        // contrast, must outlast the login, because the completion is called with it later.
        KolNetLoginOptions options{synchronous, user, completion};
        KolNetDevice* device =
            kol_net_login("127.0.0.1", port ? port : m_sim.Port(), "admin", password, 3000, events, &options);
        if (device) m_devices.push_back(device);
        return device;
    }
    // The simulator answers GetMediaURL with this URL ("": no URL at all).
    void ServeMediaFrom(const std::string& url) {
        m_settings.mediaUrlTemplate = url;
        // Installing the handlers again puts the changed settings into use, so a test can switch
        // the URL while a device is logged in.
        cmssim::InstallDeviceHandlers(m_sim, m_settings);
    }
    // Logged in with the GStreamer test camera as the channels' media; null when either fails.
    KolNetDevice* LoginWithCamera(RtspTestServer& camera) {
        std::string error;
        if (!camera.Start(error)) {
            // ASSERT macros return without a value and cannot be used in a function that returns a
            // handle, so the failure is recorded and null returned.
            ADD_FAILURE() << error;
            return nullptr;
        }
        ServeMediaFrom(camera.Url());
        return Login();
    }
    void Logout(KolNetDevice* device) {
        kol_net_logout(device);
        // Taken out of the record so that TearDown does not log the device out again. The pointer
        // is compared here, not followed.
        m_devices.erase(std::remove(m_devices.begin(), m_devices.end(), device), m_devices.end());
    }

    // Declared before m_state, which is built on it, so the simulator is destroyed after the
    // state.
    cmssim::CmsSimulator m_sim;
    cmssim::SimDeviceSettings m_settings;
    std::unique_ptr<cmssim::SimDeviceState> m_state;
    std::vector<KolNetDevice*> m_devices;
    std::string m_folder;
};

// Covers refused logins first, then the exports with fixed answers on a live handle, and last the
// calls on a handle that has been logged out.
TEST_F(DeviceApiTest, LoginIsRefusedWithoutAnythingLeftBehind) {
    KolNetLoginOptions options{1, nullptr, nullptr};
    struct Case {
        const char* ip;
        const char* password;
        const KolNetLoginOptions* options;
    } cases[] = {{nullptr, "secret", &options},
                 {"", "secret", &options},
                 {"127.0.0.1", "secret", nullptr},
                 {"127.0.0.1", "wrong", &options}};
    for (const Case& one : cases) {
        EXPECT_EQ(kol_net_login(one.ip, m_sim.Port(), "admin", one.password, 3000, nullptr, one.options), nullptr)
            << (one.ip ? one.ip : "(null)") << " " << one.password;
    }
    // Only the wrong password reached the device, and no channel stays open.
    EXPECT_EQ(m_sim.RequestsOfType("UserLogin").size(), 1u);
    // The simulator notices a closed connection a little later than the client closes it, so the
    // count is waited for rather than read once.
    EXPECT_TRUE(WaitUntil([&] { return m_sim.OpenConnections() == 0; }));

    KolNetDevice* device = Login();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(kol_net_init(), 0);
    EXPECT_EQ(kol_net_cfg_get(device), -1);
    EXPECT_EQ(kol_net_dev_ctl(device), -1);
    EXPECT_EQ(kol_net_ptz_ctl(device), -1);
    EXPECT_EQ(kol_net_rec_query(device), -1);
    EXPECT_EQ(kol_net_rec_open4item(device), nullptr);
    EXPECT_EQ(kol_net_upg_progress(), 0);
    Logout(device);
    EXPECT_TRUE(WaitUntil([&] { return m_sim.OpenConnections() == 0; }));
    // A handle logged out is unknown from then on.
    EXPECT_EQ(kol_net_logout(device), 0);
    EXPECT_EQ(kol_net_cfg_set(device, 1, 0, 1, "x", 1), -1);
    EXPECT_EQ(kol_net_stream_open(device, 1, 1, 0, 0, nullptr), nullptr);
    EXPECT_EQ(kol_net_upg_open(device, "/dev/null"), nullptr);
}

// Runs a background login to each of its three ends and checks the completion: word1 tells whether
// it logged in, word2 carries the refusal's code, or 0 if logout stopped it.
TEST_F(DeviceApiTest, BackgroundLoginCompletesStopsOnRefusalAndEndsAtLogout) {
    struct Case {
        const char* name;
        const char* password;
        bool deadDevice;
        int32_t word1, word2;
    } cases[] = {{"accepted", "secret", false, 0, 0},
                 {"refused", "wrong", false, 1, ZDEV_ERR_LOGIN},
                 {"unreachable, logged out", "secret", true, 1, 0}};
    for (const Case& one : cases) {
        SCOPED_TRACE(one.name);
        m_sim.ClearRequests();
        // The library calls back with a pointer to this log, so it has to outlive the device; both
        // paths below log the device out before the round ends.
        EventLog completions;
        const auto started = std::chrono::steady_clock::now();
        KolNetDevice* device =
            Login(one.password, 0, one.deadDevice ? DeadPort() : 0, nullptr, &EventLog::Callback, &completions);
        ASSERT_NE(device, nullptr) << "a background login hands out its handle at once";
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
        if (one.deadDevice) {
            // Attempts go on, slower and slower, until logout stops them.
            ASSERT_FALSE(completions.WaitForCount(1, 300));
            Logout(device);
        }
        ASSERT_TRUE(completions.WaitForCount(1));
        const SeenEvent done = completions.Events()[0];
        EXPECT_EQ(done.word0, 0);
        EXPECT_EQ(done.word1, one.word1);
        EXPECT_EQ(done.word2, one.word2);
        if (!one.deadDevice) {
            // A refused user is asked once, not again every few milliseconds.
            EXPECT_EQ(m_sim.RequestsOfType("UserLogin").size(), 1u);
            // Compares two truths: setting a parameter succeeds exactly when the login was
            // accepted. A refused device still has a valid handle at this point, but no session to
            // send through.
            EXPECT_EQ(kol_net_cfg_set(device, 2, 0, 1, "ab", 2) == 0, one.word1 == 0);
            Logout(device);
        }
        // Checked after the logout in all cases, since ending a login that had already completed
        // must not report it a second time.
        EXPECT_EQ(completions.Events().size(), 1u);
    }
}

TEST_F(DeviceApiTest, ALostLinkAndTheLoginAfterItReachTheEventRecord) {
    EventLog events;
    KolNetEventRecord record = events.Record();
    KolNetDevice* device = Login("secret", 1, 0, &record);
    ASSERT_NE(device, nullptr);
    // The simulator must have accepted the connection before it is dropped, or there would be no
    // link to lose.
    ASSERT_TRUE(m_sim.WaitForAccepted(1, 5000));
    m_sim.DropConnections();
    // Waits for the last event of the sequence, kind 0 with type 0. The offline event must have
    // come before it, which the checks on the first entry confirm.
    ASSERT_TRUE(WaitUntil([&] {
        for (const SeenEvent& seen : events.Events())
            if (seen.word0 == 0 && seen.word1 == 0) return true;
        return false;
    })) << "logged in again after the link came back";
    const std::vector<SeenEvent> seen = events.Events();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen[0].word0, 1) << "offline first";
    EXPECT_EQ(seen[0].word1, 1);
    // A pushed device notice carries its decoded data.
    ASSERT_GT(m_sim.Push(cmssim::SimDeviceState::NotifyEvent(3, 9, "aGVsbG8=")), 0);
    ASSERT_TRUE(WaitUntil([&] {
        // The first event of kind 2 decides: its type must be the 9 pushed above and its data the
        // plain text, no longer Base64.
        for (const SeenEvent& one : events.Events())
            if (one.word0 == 2) return one.data == "hello" && one.word1 == 9;
        return false;
    }));
}

TEST_F(DeviceApiTest, TransparentParametersGoThroughTheDevice) {
    KolNetDevice* device = Login();
    ASSERT_NE(device, nullptr);
    const std::string data = "\x01\x02zone=3";
    // The 99 goes to the parameter that kol_net_cfg_set ignores; the value is read back below by
    // type 5 and channel 2 alone.
    ASSERT_EQ(kol_net_cfg_set(device, 5, 99, 2, data.data(), static_cast<int>(data.size())), 0);
    char buffer[64] = {};
    ASSERT_EQ(kol_net_cfg_get2(device, 5, 2, buffer, sizeof buffer), 0);
    // The call does not report how many bytes it filled in, so the comparison uses the known
    // length. Giving the length also keeps the control bytes at the front in the comparison.
    EXPECT_EQ(std::string(buffer, data.size()), data);
    EXPECT_NE(kol_net_cfg_get2(device, 5, 3, buffer, sizeof buffer), 0) << "nothing was set on channel 3";
}

// Arguments no request can carry are refused before anything is sent; a large
// parameter within the bound goes through whole.
TEST_F(DeviceApiTest, TransparentParameterArgumentsAreBoundedByTheProtocol) {
    KolNetDevice* device = Login();
    ASSERT_NE(device, nullptr);
    char buffer[16] = {};
    // The lengths in the last rows go far beyond the 16-byte buffer. That is harmless because the
    // length is refused before a byte is read or written.
    struct Case {
        const char* name;
        const void* bytes;
        int length;
    } cases[] = {{"null with a length", nullptr, 4},
                 {"negative", buffer, -1},
                 {"longest negative", buffer, INT32_MIN},
                 {"past one frame", buffer, kKolNetMaxParamBytes + 1},
                 {"64 MiB", buffer, 64 * 1024 * 1024}};
    for (const Case& one : cases) {
        EXPECT_EQ(kol_net_cfg_set(device, 5, 0, 2, one.bytes, one.length), kKolNetBadArgument) << one.name;
        EXPECT_EQ(kol_net_cfg_get2(device, 5, 2, const_cast<void*>(one.bytes), one.length), kKolNetBadArgument)
            << one.name;
    }
    // Empty request lists prove that the refusals came from the library and not from the simulated
    // device.
    EXPECT_TRUE(m_sim.RequestsOfType("SetTransparentParam").empty());
    EXPECT_TRUE(m_sim.RequestsOfType("GetTransparentParam").empty());

    // The counterpart of the first case above: null is refused with a length of 4 but accepted
    // with 0.
    EXPECT_EQ(kol_net_cfg_set(device, 5, 0, 2, nullptr, 0), 0) << "an empty parameter";
    std::string large(1024 * 1024, 'p');
    // A single different byte makes the position matter; in a run of equal bytes, shifted data
    // would go unnoticed.
    large[12345] = 'q';
    ASSERT_EQ(kol_net_cfg_set(device, 5, 0, 2, large.data(), static_cast<int>(large.size())), 0);
    std::string back(large.size(), '\0');
    ASSERT_EQ(kol_net_cfg_get2(device, 5, 2, back.data(), static_cast<int>(back.size())), 0);
    // Compared inside EXPECT_TRUE so that a failure does not print two strings of 1 MiB.
    EXPECT_TRUE(back == large);
}

// Counts the frames a stream delivers, split into well-formed and bad ones. The callback runs on
// the stream's thread while the test polls Frames, hence the mutex.
class FrameCounter {
public:
    static void Callback(const KolNetCallbackRecord* record, const KolNetEvent* event) {
        auto* self = static_cast<FrameCounter*>(record->user);
        ZFrameHeader header{};
        // Data shorter than a header is not copied. The header then stays zero, and its length of
        // 0 plus 32 cannot match a word2 below 32, so the frame counts as bad.
        if (event->word2 >= static_cast<int>(sizeof header)) std::memcpy(&header, event->data, sizeof header);
        std::lock_guard<std::mutex> lock(self->mutex);
        if (event->word0 == 1 && header.magic == kZFrameMagic &&
            header.payloadLength + sizeof header == static_cast<size_t>(event->word2))
            ++self->frames;
        else
            ++self->bad;
    }
    int Frames() {
        std::lock_guard<std::mutex> lock(mutex);
        return frames;
    }
    std::mutex mutex;
    int frames = 0;
    int bad = 0;
};

// Follows a live stream from opening to calls on its closed handle, then a recording from a second
// camera, and last the two ways to get no stream.
TEST_F(DeviceApiTest, StreamsFromTheTestCamera) {
    RtspTestServer camera;
    KolNetDevice* device = LoginWithCamera(camera);
    ASSERT_NE(device, nullptr);

    FrameCounter counter;
    KolNetStreamRecord record{&counter, &FrameCounter::Callback};
    KolNetStream* stream = kol_net_stream_open(device, 1, 2, 0, 0, &record);
    ASSERT_NE(stream, nullptr);
    // Opened with numbers 1 and 2, the request must name them the other way round.
    EXPECT_EQ(m_sim.RequestsOfType("GetMediaURL").back().message.Field("guId").value_or(""), "#@-02-01");
    EXPECT_TRUE(WaitUntil([&] { return counter.Frames() >= 10; }));
    EXPECT_EQ(counter.bad, 0);
    EXPECT_EQ(kol_net_stream_close(stream), 0);
    // Read once the close has returned, so a frame delivered any later would raise the count above
    // this value and fail the check below.
    const int closedAt = counter.Frames();
    EXPECT_EQ(kol_net_stream_close(stream), 0) << "a second close only logs";
    // Control on a closed handle finds nothing in the list and answers 0, the same as success.
    EXPECT_EQ(kol_net_rec_ctl(stream, 1, nullptr), 0);
    EXPECT_EQ(counter.Frames(), closedAt) << "no frame after close";

    // A recording: the device's URL with the playback query after it, served by a second camera at that path.
    RtspTestServerOptions storageOptions;
    // Spells out the address the recording has to ask for: record type and both times appended to
    // the device's URL. Frames arriving from this path show that the URL was put together this
    // way.
    storageOptions.path = "/rec/recordType=0&startTime=20260101000000&endTime=20260101010000";
    RtspTestServer storage(storageOptions);
    std::string error;
    ASSERT_TRUE(storage.Start(error)) << error;
    ServeMediaFrom("rtsp://127.0.0.1:" + std::to_string(storage.Port()) + "/rec");
    FrameCounter recorded;
    KolNetStreamRecord recordedRecord{&recorded, &FrameCounter::Callback};
    KolNetStream* recording =
        kol_net_rec_open4time(device, 1, 2, "20260101000000", "20260101010000", 0, 1, &recordedRecord);
    ASSERT_NE(recording, nullptr);
    // A recording asks for media 2 where a live stream asks for 0.
    EXPECT_EQ(m_sim.RequestsOfType("GetMediaURL").back().message.Field("media").value_or(""), "2");
    EXPECT_TRUE(WaitUntil([&] { return recorded.Frames() >= 5; }));
    EXPECT_EQ(kol_net_rec_close(recording), 0);

    // No media URL, no stream; a disabled recording opens nothing.
    ServeMediaFrom("");
    EXPECT_EQ(kol_net_stream_open(device, 1, 3, 0, 0, &record), nullptr);
    // Everything except the enable flag would allow a recording, though the empty URL set above
    // would also prevent one.
    EXPECT_EQ(kol_net_rec_open4time(device, 1, 2, "2026-01-01 00:00:00", "2026-01-01 01:00:00", 0, 0, &record),
              nullptr);
}

// Closes streams right after their first frame, when more are likely on the way, to catch a
// callback that runs on after the close.
TEST_F(DeviceApiTest, ClosingStreamsWhileFramesFlow) {
    RtspTestServer camera;
    KolNetDevice* device = LoginWithCamera(camera);
    ASSERT_NE(device, nullptr);
    // Limits the time on a slow machine: the loop ends after 30 rounds or once 20 seconds have
    // passed, whichever comes first.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (int round = 0; round < 30 && std::chrono::steady_clock::now() < deadline; ++round) {
        // Destroyed at the end of the round, so a callback arriving after kol_net_stream_close
        // would use a dead object.
        FrameCounter counter;
        KolNetStreamRecord record{&counter, &FrameCounter::Callback};
        // Alternates between transport 0 in even rounds and 1 in odd ones, so both are closed in
        // mid-stream.
        KolNetStream* stream = kol_net_stream_open(device, 1, 1, 0, round % 2, &record);
        ASSERT_NE(stream, nullptr) << "round " << round;
        EXPECT_TRUE(WaitUntil([&] { return counter.Frames() >= 1; }));
        EXPECT_EQ(kol_net_stream_close(stream), 0);
    }
}

// socat as the device's upgrade receiver, writing what it receives to a file.
class UpgradeSink {
public:
    // Listens on 127.0.0.<host>; the file is made only when a connection comes.
    bool Start(const std::string& file, std::string& error, int host = 1) {
        if (!RequireProgram("/usr/bin/socat", "socat", error)) return false;
        m_port = DeadPort();
        const std::string bind = "127.0.0." + std::to_string(host);
        // With -u the data flows one way, from the connection into the file. Without a fork option
        // socat serves a single connection and exits when it ends, which Wait relies on.
        if (!m_socat.Start({"/usr/bin/socat", "-u",
                            "TCP-LISTEN:" + std::to_string(m_port) + ",bind=" + bind + ",reuseaddr", "CREATE:" + file},
                           error))
            return false;
        // Looks at the kernel's table instead of connecting, because a trial connection would use
        // up the one that socat accepts and create the file.
        if (WaitUntil([&] { return Listening(host, m_port); })) return true;
        error = "socat does not listen on port " + std::to_string(m_port);
        return false;
    }
    int Wait() { return m_socat.Wait(15000); }
    uint16_t Port() const { return m_port; }

private:
    ChildProcess m_socat;
    uint16_t m_port = 0;
};

// Pushes a firmware file to a receiver on the device's own address and compares what arrived byte
// for byte.
TEST_F(DeviceApiTest, FirmwareIsPushedWholeToTheDevicesOwnReceiver) {
    const std::string firmware = m_folder + "/firmware.bin";
    {
        std::ofstream out(firmware, std::ios::binary);
        // The size of 3 MiB and 777 bytes makes the last piece an uneven one. The i / 509 term
        // matters too: i * 131 alone repeats every 256 bytes, so a lost or swapped block could go
        // unnoticed.
        for (int i = 0; i < 3 * 1048576 + 777; ++i) out.put(static_cast<char>((i * 131 + i / 509) & 0xFF));
    }
    const std::string received = m_folder + "/received.bin";
    UpgradeSink sink;
    std::string error;
    ASSERT_TRUE(sink.Start(received, error)) << error;
    m_state->SetUpgradeReceiver("127.0.0.1:" + std::to_string(sink.Port()), "T4G!");
    KolNetDevice* device = Login();
    ASSERT_NE(device, nullptr);

    KolNetUpgrade* upgrade = kol_net_upg_open(device, firmware.c_str());
    ASSERT_NE(upgrade, nullptr);
    EXPECT_EQ(kol_net_upg_close(upgrade), 0);
    // socat has to exit before the comparison, since until then the received file may still be
    // incomplete.
    ASSERT_EQ(sink.Wait(), 0);
    // The session tag, then the file as it is.
    const std::string expected = m_folder + "/expected.bin";
    ASSERT_EQ(
        std::system(("printf 'T4G!' > '" + expected + "' && cat '" + firmware + "' >> '" + expected + "'").c_str()), 0);
    EXPECT_EQ(std::system(("cmp '" + expected + "' '" + received + "'").c_str()), 0);
}

TEST_F(DeviceApiTest, FirmwareGoesNowhereButTheDevice) {
    const std::string firmware = m_folder + "/firmware.bin";
    std::ofstream(firmware, std::ios::binary) << std::string(4096, 'f');
    KolNetDevice* device = Login();
    ASSERT_NE(device, nullptr);
    // A receiver elsewhere that would take the file: it must never get a connection.
    const std::string elsewhere = m_folder + "/elsewhere.bin";
    UpgradeSink other;
    std::string error;
    ASSERT_TRUE(other.Start(elsewhere, error, 2)) << error;
    const uint16_t dead = DeadPort();
    // The rows stop at different steps: the first two at the comparison with the device's address,
    // the next two in the parser, and the last at the connection, as its address is well-formed
    // and the device's own.
    struct Case {
        const char* name;
        std::string address;
    } cases[] = {{"another host", "127.0.0.2:" + std::to_string(other.Port())},
                 {"a name for the host", "localhost:" + std::to_string(dead)},
                 {"no port", "127.0.0.1"},
                 {"port out of range", "127.0.0.1:70000"},
                 {"nobody listening", "127.0.0.1:" + std::to_string(dead)}};
    for (const Case& one : cases) {
        m_state->SetUpgradeReceiver(one.address, "TAG1");
        EXPECT_EQ(kol_net_upg_open(device, firmware.c_str()), nullptr) << one.name;
    }
    // The device refusing the upgrade, or a missing file.
    m_state->SetUpgradeReceiver("127.0.0.1:" + std::to_string(dead), "TAG1");
    // Here the device itself refuses, so the call ends before an address is looked at. Heal then
    // lets the next request be answered again.
    m_state->Fail("FirmwareUpgrade", 3);
    EXPECT_EQ(kol_net_upg_open(device, firmware.c_str()), nullptr);
    m_state->Heal("FirmwareUpgrade");
    EXPECT_EQ(kol_net_upg_open(device, (m_folder + "/missing.bin").c_str()), nullptr);
    // socat creates the file when a connection comes in, so its absence shows that none was made,
    // not merely that no data was sent.
    EXPECT_NE(access(elsewhere.c_str(), F_OK), 0) << "the other host got a connection";
}

}  // namespace
