// koltalk against our fake talk device over loopback TCP, in both byte orders.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "FakeTalkDevice.h"
#include "common/ModulePath.h"
#include "talk/koltalk/KolTalk.h"

namespace {

using Bytes = std::vector<uint8_t>;
// Upper limit for one wait, 10 seconds. A wait ends as soon as its condition holds, so the full
// time is spent just when something failed.
constexpr int kWaitMs = 10000;

// What the callbacks saw, for one talk.
struct Events {
    // Guards the members below: the callbacks write them on the loop's thread while the test reads
    // them on its own.
    std::mutex mutex;
    std::condition_variable changed;
    int connected = 0;
    int errors = 0;
    std::vector<ZTalkFrameHeader> headers;
    std::vector<Bytes> payloads;

    // Returns the condition's last value, so false means that the time ran out. The condition is
    // evaluated with the mutex held and must not lock it again.
    template <class Ready>
    bool Wait(Ready ready) {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::milliseconds(kWaitMs), ready);
    }
    bool WaitConnected() {
        return Wait([&] { return connected > 0; });
    }
    bool WaitError() {
        return Wait([&] { return errors > 0; });
    }
    bool WaitFrames(size_t n) {
        return Wait([&] { return headers.size() >= n; });
    }
};

// Runs on the loop's thread with the loop lock held. The header is already in host order, so its
// length can delimit the payload directly. Both are copied out, because the frame lies in the
// client's receiver.
int OnData(kol_talk_handle, const uint8_t* frame, void* user) {
    auto* events = static_cast<Events*>(user);
    ZTalkFrameHeader header;
    std::memcpy(&header, frame, sizeof header);
    std::lock_guard<std::mutex> lock(events->mutex);
    events->headers.push_back(header);
    events->payloads.emplace_back(frame + sizeof header, frame + sizeof header + header.length);
    events->changed.notify_all();
    return 0;
}

int OnConnected(kol_talk_handle, void* user) {
    auto* events = static_cast<Events*>(user);
    std::lock_guard<std::mutex> lock(events->mutex);
    ++events->connected;
    events->changed.notify_all();
    return 0;
}

int OnError(kol_talk_handle, void* user) {
    auto* events = static_cast<Events*>(user);
    std::lock_guard<std::mutex> lock(events->mutex);
    ++events->errors;
    events->changed.notify_all();
    return 0;
}

const TalkCallbacks kCallbacks{OnData, OnConnected, OnError};

// The request checks below look for these values; the audio fields become the bytes 1, 0, 1, 16.
// The adapter name must fit its field, as strcpy does not check.
TalkMediaInfo Media(const char* adapter) {
    TalkMediaInfo media{};
    std::strcpy(media.pu_id, "PU-0042");
    std::strcpy(media.adapter_name, adapter);
    media.channel = 2;
    media.samples_per_sec = 1;
    media.encode_type = 0;
    media.audio_channel = 1;
    media.audio_bits = 16;
    return media;
}

// Builds a frame in host order, as kol_talk_cli_send expects it. The time follows from the
// sequence: 7 gives 140.
Bytes Frame(uint32_t sequence, const Bytes& payload) {
    ZTalkFrameHeader header{kTalkMagic, sequence, sequence * 20, static_cast<uint32_t>(payload.size())};
    Bytes frame(sizeof header + payload.size());
    std::memcpy(frame.data(), &header, sizeof header);
    if (!payload.empty()) std::memcpy(frame.data() + sizeof header, payload.data(), payload.size());
    return frame;
}

// User plus system time of the whole process, so the loop's thread is counted along with the
// test's.
double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// A file that cannot be opened gives an empty text, so not finding a word means something only
// after another search has succeeded.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Gives each test its own context, and with it its own loop thread, and a private profile folder.
// As long as a test writes no profile there, the account falls back to the default.
class KolTalk : public ::testing::Test {
protected:
    void SetUp() override {
        // The account setting comes from a profile of the test's own.
        char pattern[] = "/tmp/zevo-koltalk-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_config = pattern;
        // Has to come before the first open, because the loop thread reads the profile when it
        // sends the request.
        setenv("XDG_CONFIG_HOME", m_config.c_str(), 1);
        // The log goes beside the test program (in its temporary
        // installation), into its log folder.
        mkdir((GetExeDirectory() + "log").c_str(), 0700);
        m_context = kol_talk_cli_init_ex();
        ASSERT_NE(m_context, nullptr);
    }
    void TearDown() override {
        // Ends the loop thread first, as it may still read from the folder that is removed next.
        kol_talk_cli_uninit(m_context);
        std::system(("rm -rf '" + m_config + "'").c_str());
    }

    // The events object becomes the callbacks' user pointer, so it must outlive the talk: close
    // the handle before it goes out of scope. The media may be local, because the client keeps a
    // copy.
    kol_talk_handle Open(FakeTalkDevice& device, Events& events, const char* adapter = "ZevoPlayCtrlTav") {
        TalkMediaInfo media = Media(adapter);
        return kol_talk_cli_open_ex(m_context, "127.0.0.1", device.Port(), &kCallbacks, &events, &media);
    }

    std::string m_config;
    kol_talk_context m_context = nullptr;
};

TEST_F(KolTalk, RequestAnswerAndFramesBothWaysInEachMode) {
    struct Case {
        const char* adapter;
        bool proxy;
    };
    // The third adapter is in lower case to show that the name is matched without regard to case.
    for (const Case& c :
         {Case{"ZevoPlayCtrlTav", false}, Case{"ZevoPlayCtrlHIK", true}, Case{"zevoplayctrldah", true}}) {
        SCOPED_TRACE(c.adapter);
        FakeTalkDevice device;
        FakeTalkDevice::Options options;
        options.proxy = c.proxy;
        ASSERT_EQ(device.Start(options), "");
        Events events;
        kol_talk_handle handle = Open(device, events, c.adapter);
        ASSERT_NE(handle, nullptr);
        ASSERT_TRUE(events.WaitConnected());

        auto requests = device.Requests();
        ASSERT_EQ(requests.size(), 1u);
        const Bytes& request = requests[0];
        ASSERT_EQ(request.size(), c.proxy ? 180u : 140u);
        uint32_t magic;
        std::memcpy(&magic, request.data(), 4);
        EXPECT_EQ(magic, kTalkMagic);
        // The base request follows the proxy's magic (4 bytes), pu_id (32) and channel (4), hence
        // 40. Inside it the user is at 4, the password at 4 + 64 = 68 and the audio bytes at 68 +
        // 64 = 132.
        const size_t base = c.proxy ? 40 : 0;
        if (c.proxy) {
            EXPECT_STREQ(reinterpret_cast<const char*>(&request[4]), "PU-0042");
            int32_t channel;
            std::memcpy(&channel, &request[36], 4);
            EXPECT_EQ(ntohl(static_cast<uint32_t>(channel)), 2u);
            std::memcpy(&magic, &request[40], 4);
            EXPECT_EQ(magic, 0u);  // the base request's magic stays 0
        }
        EXPECT_STREQ(reinterpret_cast<const char*>(&request[base + 4]), "qorvy");
        EXPECT_STREQ(reinterpret_cast<const char*>(&request[base + 68]), "qorvy");
        EXPECT_EQ(
            Bytes(request.begin() + static_cast<long>(base + 132), request.begin() + static_cast<long>(base + 136)),
            (Bytes{1, 0, 1, 16}));

        // Client to device: the device reads the header in its byte order.
        Bytes frame = Frame(7, Bytes(320, 0x11));
        ASSERT_EQ(kol_talk_cli_send(handle, frame.data()), 0);
        uint32_t first;
        std::memcpy(&first, &frame[4], 4);
        EXPECT_EQ(first, c.proxy ? htonl(7) : 7u);  // the caller's copy in wire order
        ASSERT_TRUE(device.WaitForFrames(1, kWaitMs));
        auto received = device.Frames();
        EXPECT_EQ(received[0].magic, kTalkMagic);
        EXPECT_EQ(received[0].sequence, 7u);
        EXPECT_EQ(received[0].time, 140u);
        EXPECT_EQ(received[0].payload, Bytes(320, 0x11));

        // Device to client: delivered in host order, empty frames included.
        ASSERT_TRUE(device.SendFrame(11, 220, Bytes(160, 0x22)));
        ASSERT_TRUE(device.SendFrame(12, 240, {}));
        ASSERT_TRUE(events.WaitFrames(2));
        {
            std::lock_guard<std::mutex> lock(events.mutex);
            EXPECT_EQ(events.headers[0].sequence, 11u);
            EXPECT_EQ(events.headers[0].time, 220u);
            EXPECT_EQ(events.payloads[0], Bytes(160, 0x22));
            EXPECT_EQ(events.headers[1].length, 0u);
            EXPECT_EQ(events.errors, 0);
        }
        EXPECT_EQ(kol_talk_cli_close(handle), 0);
        // Close drops the one reference the owner had, so the client is freed and its destructor
        // closes the socket, which is what the device waits for.
        EXPECT_TRUE(device.WaitForPeerClose(kWaitMs));
    }
}

TEST_F(KolTalk, TalkAccountIsASettingAndNeverLogged) {
    std::string folder = m_config + "/zevo";
    mkdir(folder.c_str(), 0700);
    // The temporary stream is flushed and closed at the end of this statement, before the talk
    // reads the file.
    std::ofstream(folder + "/profile.ini") << "[Talk]\nUser=operator7\nPassword=s3cret-pw\n";
    FakeTalkDevice device;
    ASSERT_EQ(device.Start({}), "");
    Events events;
    kol_talk_handle handle = Open(device, events);
    ASSERT_TRUE(events.WaitConnected());
    auto request = device.Requests().at(0);
    EXPECT_STREQ(reinterpret_cast<const char*>(&request[4]), "operator7");
    EXPECT_STREQ(reinterpret_cast<const char*>(&request[68]), "s3cret-pw");
    kol_talk_cli_close(handle);

    std::string log = ReadFile(GetExeDirectory() + "log/kol_talk.log");
    // This and the next search show that the log was found and read; without them the two absences
    // below would also hold for an empty text.
    EXPECT_NE(log.find("pu_id:PU-0042 channel:2"), std::string::npos);
    EXPECT_NE(log.find("kol_talk_cli_close hdl:"), std::string::npos);
    EXPECT_EQ(log.find("s3cret-pw"), std::string::npos);
    // The default account is searched for as well, since entries of other tests that talk with it
    // may be in the same log.
    EXPECT_EQ(log.find("qorvy"), std::string::npos);
}

TEST_F(KolTalk, FramesBeforeTheAnswerAreDroppedAndASplitAnswerIsAccepted) {
    for (bool proxy : {false, true}) {
        FakeTalkDevice device;
        FakeTalkDevice::Options options;
        options.proxy = proxy;
        // The client has to collect the whole answer, 140 bytes direct or 180 by proxy, before it
        // reports the connection.
        options.splitAnswer = true;
        ASSERT_EQ(device.Start(options), "");
        Events events;
        kol_talk_handle handle = Open(device, events, proxy ? "ZevoPlayCtrlHIK" : "ZevoPlayCtrlTav");
        Bytes early = Frame(1, Bytes(10, 1));
        // A dropped frame returns 0 as well, so this result does not tell whether it was sent; the
        // sequence of the first frame the device receives does.
        EXPECT_EQ(kol_talk_cli_send(handle, early.data()), 0);
        ASSERT_TRUE(events.WaitConnected());
        Bytes late = Frame(2, Bytes(10, 2));
        EXPECT_EQ(kol_talk_cli_send(handle, late.data()), 0);
        ASSERT_TRUE(device.WaitForFrames(1, kWaitMs));
        EXPECT_EQ(device.Frames().at(0).sequence, 2u);  // the early frame never reached the wire
        kol_talk_cli_close(handle);
    }
}

TEST_F(KolTalk, FailuresReportOnceAndRefuseSends) {
    struct Case {
        const char* name;
        FakeTalkDevice::Options options;
        const char* adapter;
    };
    FakeTalkDevice::Options refused;
    refused.answerResult = 3;
    FakeTalkDevice::Options badBase;
    badBase.proxy = true;
    badBase.badBaseMagic = true;
    // The cases fail at different steps: the first two when the answer is checked, the third
    // before a request is sent, because TalkRequestSize gives 0 for its adapter.
    for (const Case& c :
         {Case{"refusal", refused, "ZevoPlayCtrlTav"}, Case{"proxy base magic", badBase, "ZevoPlayCtrlHIK"},
          Case{"no request for the adapter", {}, "ZevoPlayCtrlXMT"}}) {
        SCOPED_TRACE(c.name);
        FakeTalkDevice device;
        ASSERT_EQ(device.Start(c.options), "");
        Events events;
        kol_talk_handle handle = Open(device, events, c.adapter);
        ASSERT_NE(handle, nullptr);
        ASSERT_TRUE(events.WaitError());
        Bytes frame = Frame(1, Bytes(4, 0));
        // Fail sets the state before it calls on_error, so once the error has been seen a send is
        // sure to be refused.
        EXPECT_EQ(kol_talk_cli_send(handle, frame.data()), -1);
        std::lock_guard<std::mutex> lock(events.mutex);
        EXPECT_EQ(events.errors, 1);
        EXPECT_EQ(events.connected, 0);
        kol_talk_cli_close(handle);
    }
}

// Each variant first gets a frame through, so the failure that follows is known to hit a talk in
// the Talking state.
TEST_F(KolTalk, DeviceClosingOrSendingGarbageMidTalkFailsTheTalk) {
    for (int variant = 0; variant < 3; ++variant) {
        FakeTalkDevice device;
        ASSERT_EQ(device.Start({}), "");
        Events events;
        kol_talk_handle handle = Open(device, events);
        ASSERT_TRUE(events.WaitConnected());
        ASSERT_TRUE(device.SendFrame(1, 20, Bytes(8, 1)));
        ASSERT_TRUE(events.WaitFrames(1));
        if (variant == 0) {
            device.CloseConnection();
        } else if (variant == 1) {
            // A length beyond the receive buffer: the talk ends instead of overrunning.
            Bytes header = Frame(2, {});
            uint32_t length = 65536;
            // The length is the fourth 32-bit word of the header, after magic, sequence and time,
            // hence offset 12.
            std::memcpy(&header[12], &length, 4);
            ASSERT_TRUE(device.SendRaw(header));
        } else {
            ASSERT_TRUE(device.SendRaw(Bytes(16, 0xEE)));  // wrong magic
        }
        ASSERT_TRUE(events.WaitError());
        Bytes frame = Frame(3, Bytes(4, 0));
        EXPECT_EQ(kol_talk_cli_send(handle, frame.data()), -1);
        if (variant == 0) {
            // The failed connection left the loop's set: its closed socket,
            // readable for ever, does not keep the loop busy while it stays open.
            device.CloseConnection();
            const double before = CpuSeconds();
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            // A loop spinning on the closed socket would use close to 0.5 seconds of processor
            // time during the sleep; one that wakes every 200 ms stays far below 0.1.
            EXPECT_LT(CpuSeconds() - before, 0.1);
        }
        kol_talk_cli_close(handle);
    }
}

TEST_F(KolTalk, FloodingDeviceIsServedAndTheTalkClosesPromptly) {
    FakeTalkDevice device;
    ASSERT_EQ(device.Start(FakeTalkDevice::Options::Flooding(1280)), "");
    Events events;
    kol_talk_handle handle = Open(device, events);
    ASSERT_TRUE(events.WaitConnected());
    // Receive delivers at most one frame per recv and makes at most 64 of them per event, so 2000
    // frames take at least 2000 / 64, rounded up to 32, handler runs.
    ASSERT_TRUE(events.WaitFrames(2000));
    // Sending still works while the device floods.
    Bytes frame = Frame(1, Bytes(160, 3));
    EXPECT_EQ(kol_talk_cli_send(handle, frame.data()), 0);
    ASSERT_TRUE(device.WaitForFrames(1, kWaitMs));
    auto before = std::chrono::steady_clock::now();
    kol_talk_cli_close(handle);
    EXPECT_TRUE(device.WaitForPeerClose(kWaitMs));
    // Close has to get the loop lock between two rounds of a busy loop. The limit of 5 seconds is
    // stricter than the 10 that WaitForPeerClose allows.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(5));
    size_t count;
    {
        std::lock_guard<std::mutex> lock(events.mutex);
        count = events.headers.size();
        // Sequences must rise by exactly one: a gap would mean a lost frame, a repeat one
        // delivered twice.
        for (size_t i = 1; i < count; ++i) ASSERT_EQ(events.headers[i].sequence, events.headers[i - 1].sequence + 1);
    }
    // Nothing is delivered once close returned.
    std::lock_guard<std::mutex> lock(events.mutex);
    EXPECT_EQ(events.headers.size(), count);
}

// The loop serves the flooding connection all the time, so a close almost
// always meets a handler running or about to run: the client must be freed
// exactly once, by whoever drops the last reference (the sanitizer build
// catches a second free or a use after it).
TEST_F(KolTalk, ClosingWhileTheDeviceFloodsFreesTheClientOnce) {
    FakeTalkDevice device;
    ASSERT_EQ(device.Start(FakeTalkDevice::Options::Flooding(160)), "");
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        // Lives for one round, so a callback that ran after the close would write into a dead
        // object.
        Events events;
        kol_talk_handle handle = Open(device, events);
        ASSERT_NE(handle, nullptr);
        ASSERT_TRUE(events.WaitFrames(1));
        // In even rounds close takes the count from 1 to 0 and frees the client. In odd rounds it
        // goes to 2, close leaves 1, and talk_cli_unref does the freeing.
        if (round % 2 == 1) {
            // A reference of the caller's own outlives the close and is dropped last.
            talk_cli_ref(handle);
            kol_talk_cli_close(handle);
            talk_cli_unref(handle);
        } else {
            kol_talk_cli_close(handle);
        }
    }
}

TEST_F(KolTalk, OpenRefusesBadArgumentsAndUnreachableDevices) {
    Events events;
    TalkMediaInfo media = Media("ZevoPlayCtrlTav");
    // The five opens with bad arguments return null before a socket is made: four stop at
    // OpenClient's checks, "not an address" at inet_pton. So nothing has to listen on the port,
    // and no callback runs.
    EXPECT_EQ(kol_talk_cli_open_ex(m_context, "127.0.0.1", 3322, &kCallbacks, nullptr, &media), nullptr);
    EXPECT_EQ(kol_talk_cli_open_ex(m_context, "127.0.0.1", 0, &kCallbacks, &events, &media), nullptr);
    EXPECT_EQ(kol_talk_cli_open_ex(m_context, nullptr, 3322, &kCallbacks, &events, &media), nullptr);
    EXPECT_EQ(kol_talk_cli_open_ex(m_context, "not an address", 3322, &kCallbacks, &events, &media), nullptr);
    media.pu_id[0] = '\0';
    EXPECT_EQ(kol_talk_cli_open_ex(m_context, "127.0.0.1", 3322, &kCallbacks, &events, &media), nullptr);
    EXPECT_EQ(kol_talk_cli_close(nullptr), -1);
    EXPECT_EQ(kol_talk_cli_send(nullptr, nullptr), -1);
    EXPECT_EQ(get_user_data(nullptr), nullptr);

    // A port nobody listens on: the connection fails through the error callback.
    int bound = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // Binding to port 0 lets the system choose a free port, which getsockname then reads back.
    ASSERT_EQ(bind(bound, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(getsockname(bound, reinterpret_cast<sockaddr*>(&address), &length), 0);
    uint16_t port = ntohs(address.sin_port);  // bound, never listening: connections are refused
    media = Media("ZevoPlayCtrlTav");
    kol_talk_handle handle = kol_talk_cli_open_ex(m_context, "127.0.0.1", port, &kCallbacks, &events, &media);
    // The connect is non-blocking, so open still hands out a handle and the refusal comes later,
    // as an epoll event in the Connecting state.
    ASSERT_NE(handle, nullptr);
    EXPECT_TRUE(events.WaitError());
    int marker = 5;
    EXPECT_EQ(set_user_data(handle, &marker), handle);
    EXPECT_EQ(get_user_data(handle), &marker);
    // The count goes to 2 here, to 1 with the close and to 0 with talk_cli_unref, after which the
    // handle must not be used.
    talk_cli_ref(handle);
    kol_talk_cli_close(handle);
    EXPECT_EQ(get_user_data(handle), &marker);  // the second reference keeps it
    talk_cli_unref(handle);
    // Kept open until now so that nothing else could take the port and listen on it.
    close(bound);
}

}  // namespace
