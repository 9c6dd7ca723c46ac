// kol_net_api's talk and voice broadcast against our fake talk device.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "FakeTalkDevice.h"
#include "netapi/TalkMediaFrame.h"
#include "netapi/tests/NetApiTestSupport.h"
#include "stream/ZFrameHeader.h"

namespace {

// Media frames a talk handed back.
class Received {
public:
    // The frame is copied under the lock because the test reads the list from its own thread.
    // `user` must be the Received that was handed to OpenTalk, and it has to outlive the talk.
    static void Callback(const uint8_t* frame, int length, void* user) {
        auto* self = static_cast<Received*>(user);
        std::lock_guard<std::mutex> lock(self->m_mutex);
        self->m_frames.emplace_back(frame, frame + length);
    }
    // Returns a copy, so a test can index and iterate the result while further frames keep coming
    // in.
    std::vector<std::vector<uint8_t>> Frames() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_frames;
    }

private:
    std::mutex m_mutex;
    std::vector<std::vector<uint8_t>> m_frames;
};

// A device handle for `ip` that never logs in (its talk needs only the address).
KolNetDevice* DeviceAt(const char* ip) {
    // The caller owns the handle and ends it with kol_net_logout, after closing any talk opened on
    // it.
    KolNetLoginOptions background{0, nullptr, nullptr};
    return kol_net_login(ip, 1, "admin", "secret", 100, nullptr, &background);
}

// Reads four bytes in the machine's own byte order; memcpy keeps this valid at any alignment.
// There is no bounds check, so the tests assert the size of the buffer before they call it.
uint32_t Word(const std::vector<uint8_t>& bytes, size_t offset) {
    uint32_t value;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

TEST(TalkMediaFrame, TalkTimeIsA90kHzClock) {
    // The expected times are cut down to whole milliseconds, 90 ticks each. 45 ticks are half a
    // millisecond and give 0. The largest 32-bit time is 47721 seconds with 77295 ticks left over,
    // and 77295 / 90 is 858, hence 858000 microseconds; it would also show up arithmetic that
    // overflows 32 bits.
    struct Case {
        uint32_t time, seconds, microseconds;
    } cases[] = {{90000, 1, 0}, {45, 0, 0}, {90, 0, 1000}, {135000, 1, 500000}, {4294967295u, 47721, 858000}};
    const uint8_t payload[3] = {7, 8, 9};
    for (const Case& one : cases) {
        // 12 has to come back as the frame number and 3 as the payload length. The result is a
        // 32-byte header followed by the payload, so 35 bytes.
        const std::vector<uint8_t> frame = TalkToMediaFrame({kTalkMagic, 12, one.time, 3}, payload);
        ASSERT_EQ(frame.size(), 35u);
        ZFrameHeader header;
        std::memcpy(&header, frame.data(), sizeof header);
        EXPECT_EQ(header.magic, kZFrameMagic);
        EXPECT_EQ(header.frameNumber, 12u);
        EXPECT_EQ(header.frameType, kZFrameTypeAudio);
        EXPECT_EQ(header.codec, 21u);
        EXPECT_EQ(header.width, 0);
        EXPECT_EQ(header.seconds, one.seconds) << one.time;
        EXPECT_EQ(header.microseconds, one.microseconds) << one.time;
        EXPECT_EQ(header.payloadLength, 3u);
        EXPECT_EQ(std::memcmp(frame.data() + 32, payload, 3), 0);
    }
}

TEST(TalkApi, TalksDirectlyBothWays) {
    FakeTalkDevice device;
    ASSERT_EQ(device.Start({}), "");
    KolNetDevice* handle = DeviceAt("127.0.0.1");
    ASSERT_NE(handle, nullptr);
    Received received;
    // These bytes differ on purpose from the 0, 1, 1, 16 expected at offset 132 of the request
    // below: the format given here must not turn up there.
    KolNetAudioFormat format{{1, 2, 3, 4}};
    KolNetTalk* talk = OpenTalk(handle, &format, &Received::Callback, &received, device.Port());
    ASSERT_NE(talk, nullptr);
    ASSERT_TRUE(device.WaitForConnections(1, 10000));
    // A connection is counted separately from its request, so the request needs a wait of its own
    // before element 0 is read.
    ASSERT_TRUE(WaitUntil([&] { return !device.Requests().empty(); }));
    const std::vector<uint8_t> request = device.Requests()[0];
    ASSERT_EQ(request.size(), 140u) << "the direct request";
    EXPECT_EQ(Word(request, 0), 0x33222233u);
    EXPECT_EQ(std::vector<uint8_t>(request.begin() + 132, request.begin() + 136), (std::vector<uint8_t>{0, 1, 1, 16}));
    EXPECT_EQ(Word(request, 136), 0u);

    // Sent until it counts as talking: frames before the answer are dropped, not failures.
    const std::string first = "audio-1", second = "audio-two";
    // SendTalkData also returns 0 for a dropped frame, so only the device's frame count proves
    // that one arrived. Each poll sends another copy, which is why several may reach the device.
    ASSERT_TRUE(WaitUntil([&] {
        return SendTalkData(talk, first.data(), static_cast<int>(first.size()), 0) == 0 && device.FrameCount() > 0;
    }));
    ASSERT_EQ(SendTalkData(talk, second.data(), static_cast<int>(second.size()), 0), 0);
    // Earlier copies of the first frame may still be on their way: the second is the last to come.
    ASSERT_TRUE(WaitUntil([&] {
        // One snapshot serves the whole check: iterators taken from two separate Frames() calls
        // would belong to different vectors. The minimum of two frames also makes the look at the
        // last but one safe further down.
        const auto frames = device.Frames();
        return frames.size() >= 2 && std::string(frames.back().payload.begin(), frames.back().payload.end()) == second;
    }));
    const auto frames = device.Frames();
    const auto& last = frames.back();
    const auto& before = frames[frames.size() - 2];
    EXPECT_EQ(last.sequence, before.sequence + 1) << "one counter per talk";
    EXPECT_EQ(last.time, 0u);
    EXPECT_EQ(std::string(last.payload.begin(), last.payload.end()), second);
    EXPECT_EQ(std::string(before.payload.begin(), before.payload.end()), first);

    // An empty frame is not handed on; the next one is, as a media frame.
    ASSERT_TRUE(device.SendFrame(4, 0, {}));
    ASSERT_TRUE(device.SendFrame(5, 180000, {0x11, 0x22}));
    ASSERT_TRUE(WaitUntil([&] { return !received.Frames().empty(); }));
    const auto media = received.Frames();
    ASSERT_EQ(media.size(), 1u);
    // 32 header bytes and 2 of payload. The words read below are the magic at 0, the frame number
    // at 4 and the payload length at 20.
    ASSERT_EQ(media[0].size(), 34u);
    EXPECT_EQ(Word(media[0], 0), kZFrameMagic);
    EXPECT_EQ(Word(media[0], 4), 5u);
    EXPECT_EQ(Word(media[0], 20), 2u);
    EXPECT_EQ(SendTalkData(nullptr, "x", 1, 0), -1);
    CloseTalk(talk);
    EXPECT_TRUE(device.WaitForPeerClose(10000));
    kol_net_logout(handle);
}

TEST(TalkApi, FailuresAfterOpeningAreReported) {
    struct Case {
        const char* name;
        int32_t answerResult;
        bool deviceCloses;
    } cases[] = {{"refused", 5, false}, {"closed by the device", 0, true}};
    // In both cases OpenTalk still succeeds, because the failure happens later; the caller learns
    // of it from SendTalkData returning -1.
    for (const Case& one : cases) {
        SCOPED_TRACE(one.name);
        FakeTalkDevice device;
        FakeTalkDevice::Options options;
        options.answerResult = one.answerResult;
        ASSERT_EQ(device.Start(options), "");
        KolNetTalk* talk = OpenTalk(nullptr, nullptr, nullptr, nullptr, device.Port());
        EXPECT_EQ(talk, nullptr) << "no device, no address";
        KolNetDevice* handle = DeviceAt("127.0.0.1");
        talk = OpenTalk(handle, nullptr, nullptr, nullptr, device.Port());
        ASSERT_NE(talk, nullptr);
        if (one.deviceCloses) {
            // The device closes only after a frame has reached it, so this case covers the loss of
            // a working talk and not a failure while it is being set up.
            ASSERT_TRUE(WaitUntil([&] { return SendTalkData(talk, "a", 1, 0) == 0 && device.FrameCount() > 0; }));
            device.CloseConnection();
        }
        // Polled because sends may go on returning 0 until the talk has noticed the refusal or the
        // closed connection.
        EXPECT_TRUE(WaitUntil([&] { return SendTalkData(talk, "b", 1, 0) == -1; }));
        CloseTalk(talk);
        kol_net_logout(handle);
    }
}

// A frame longer than a talk frame carries is refused by itself: the talk goes
// on, the largest frame and the next ones arrive.
TEST(TalkApi, AnOverLongFrameIsRefusedAndTheTalkGoesOn) {
    FakeTalkDevice device;
    ASSERT_EQ(device.Start({}), "");
    KolNetDevice* handle = DeviceAt("127.0.0.1");
    KolNetTalk* talk = OpenTalk(handle, nullptr, nullptr, nullptr, device.Port());
    ASSERT_NE(talk, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return SendTalkData(talk, "a", 1, 0) == 0 && device.FrameCount() > 0; }));
    // 65520 bytes is the longest payload a talk frame takes; the other buffer is one byte over.
    const std::vector<uint8_t> largest(65520, 3), over(65521, 4);
    EXPECT_EQ(SendTalkData(talk, over.data(), static_cast<int>(over.size()), 0), -1);
    // The length claimed is far larger than the buffer, so the refusal has to come from the length
    // alone, before any data is read.
    EXPECT_EQ(SendTalkData(talk, over.data(), 1 << 30, 0), -1);
    ASSERT_EQ(SendTalkData(talk, largest.data(), static_cast<int>(largest.size()), 0), 0);
    ASSERT_EQ(SendTalkData(talk, "after", 5, 0), 0);
    ASSERT_TRUE(WaitUntil([&] {
        const auto frames = device.Frames();
        return std::string(frames.back().payload.begin(), frames.back().payload.end()) == "after";
    }));
    const auto frames = device.Frames();
    ASSERT_GE(frames.size(), 2u);
    EXPECT_EQ(frames[frames.size() - 2].payload.size(), 65520u);
    // Consecutive sequence numbers show that the largest frame travelled as a single frame,
    // directly followed by the short one.
    EXPECT_EQ(frames.back().sequence, frames[frames.size() - 2].sequence + 1);
    CloseTalk(talk);
    kol_net_logout(handle);
}

TEST(TalkApi, ClosingWhileTheDeviceFloods) {
    FakeTalkDevice device;
    ASSERT_EQ(device.Start(FakeTalkDevice::Options::Flooding(320)), "");
    KolNetDevice* handle = DeviceAt("127.0.0.1");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (int round = 0; round < 200 && std::chrono::steady_clock::now() < deadline; ++round) {
        // Lives for one round only and is destroyed soon after CloseTalk returns. The test
        // therefore depends on no callback running once CloseTalk is back; a late one would write
        // into a dead object.
        Received received;
        KolNetTalk* talk = OpenTalk(handle, nullptr, &Received::Callback, &received, device.Port());
        ASSERT_NE(talk, nullptr);
        // Every tenth round closes a talk that is known to be delivering frames. The others close
        // at once, at whatever stage the connection has reached.
        if (round % 10 == 0) {
            EXPECT_TRUE(WaitUntil([&] { return !received.Frames().empty(); }));
        }
        SendTalkData(talk, "x", 1, 0);
        CloseTalk(talk);
    }
    kol_net_logout(handle);
}

// Devices of a broadcast listen on the fixed talk port, each on a loopback
// address of its own. The addresses come from a block picked at random, and
// another block on a clash: two runs of the suite on one machine stay apart.
class BroadcastTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::mt19937 random(std::random_device{}());
        // Starting at 1 keeps the block away from 127.0.0.x, the address the other talk tests use.
        std::uniform_int_distribution<int> octet(1, 254);
        std::string clash;
        for (int attempt = 0; attempt < 20 && m_devices.size() < 2; ++attempt) {
            const std::string block =
                "127." + std::to_string(octet(random)) + "." + std::to_string(octet(random)) + ".";
            // Drops what an earlier attempt left. If .1 started but .2 clashed, one device is
            // still in the list and would otherwise be mixed with those of the new block.
            m_devices.clear();
            for (int i = 0; i < 2; ++i) {
                FakeTalkDevice::Options options;
                options.address = block + std::to_string(i + 1);
                options.port = 3322;
                auto device = std::make_unique<FakeTalkDevice>();
                clash = device->Start(options);
                if (!clash.empty()) {
                    clash += " on " + options.address + ":3322";
                    // Leaves only the inner loop. With fewer than two devices the outer one picks
                    // another block, and `clash` keeps the last error for the assertion below.
                    break;
                }
                m_devices.push_back(std::move(device));
            }
        }
        ASSERT_EQ(m_devices.size(), 2u) << clash;
        for (auto& device : m_devices) {
            m_handles.push_back(DeviceAt(device->Address().c_str()));
            ASSERT_NE(m_handles.back(), nullptr);
        }
    }
    void TearDown() override {
        // Runs before the fixture's members are destroyed, so the handles are logged out while the
        // fake devices still exist.
        for (KolNetDevice* handle : m_handles) kol_net_logout(handle);
    }
    std::vector<std::unique_ptr<FakeTalkDevice>> m_devices;
    std::vector<KolNetDevice*> m_handles;
};

TEST_F(BroadcastTest, EveryDeviceGetsTheSameAudio) {
    KolNetAudioFormat format{{0, 1, 1, 16}};
    KolNetBroadcast* broadcast = StartVoiceBroadcast(&format);
    ASSERT_NE(broadcast, nullptr);
    for (KolNetDevice* handle : m_handles) ASSERT_EQ(AddTalkDev(broadcast, handle), 0);
    ASSERT_EQ(AddTalkDev(broadcast, m_handles[0]), 0) << "a device already added keeps its talk";
    for (auto& device : m_devices) ASSERT_TRUE(WaitUntil([&] { return !device->Requests().empty(); }));
    // Two adds of the first device must have led to a single connection.
    EXPECT_EQ(m_devices[0]->Connections(), 1u);

    // The audio is sent anew on each poll because the two talks become ready at different moments;
    // the loop ends when both devices have had at least one frame.
    ASSERT_TRUE(WaitUntil([&] {
        SendBroadcastData(broadcast, "voice", 5, 0);
        return m_devices[0]->FrameCount() > 0 && m_devices[1]->FrameCount() > 0;
    }));
    EXPECT_EQ(RemoveTalkDev(broadcast, m_handles[0]), 0);
    EXPECT_TRUE(m_devices[0]->WaitForPeerClose(10000));
    // Sent after the first device was removed: the broadcast still succeeds and must reach the one
    // that is left.
    ASSERT_EQ(SendBroadcastData(broadcast, "more", 4, 0), 0);
    EXPECT_TRUE(WaitUntil([&] {
        const auto frames = m_devices[1]->Frames();
        return std::string(frames.back().payload.begin(), frames.back().payload.end()) == "more";
    }));
    StopVoiceBroadcast(broadcast);
    EXPECT_TRUE(m_devices[1]->WaitForPeerClose(10000));
}

TEST_F(BroadcastTest, AnOverLongFrameEndsNoTalk) {
    KolNetBroadcast* broadcast = StartVoiceBroadcast(nullptr);
    for (KolNetDevice* handle : m_handles) ASSERT_EQ(AddTalkDev(broadcast, handle), 0);
    ASSERT_TRUE(WaitUntil([&] {
        SendBroadcastData(broadcast, "voice", 5, 0);
        return m_devices[0]->FrameCount() > 0 && m_devices[1]->FrameCount() > 0;
    }));
    const std::vector<uint8_t> over(65521, 4);
    // The broadcast reports the refusal as -1, yet both talks have to survive it, which the next
    // frame proves by arriving at each device.
    EXPECT_EQ(SendBroadcastData(broadcast, over.data(), static_cast<int>(over.size()), 0), -1);
    ASSERT_EQ(SendBroadcastData(broadcast, "still", 5, 0), 0);
    for (auto& device : m_devices) {
        EXPECT_TRUE(WaitUntil([&] {
            const auto frames = device->Frames();
            return std::string(frames.back().payload.begin(), frames.back().payload.end()) == "still";
        }));
    }
    StopVoiceBroadcast(broadcast);
}

TEST_F(BroadcastTest, TheDeviceListMayChangeWhileAudioIsSent) {
    KolNetBroadcast* broadcast = StartVoiceBroadcast(nullptr);
    std::atomic<bool> done{false};
    std::thread sender([&] {
        while (!done) SendBroadcastData(broadcast, "pcm", 3, 0);
    });
    for (int round = 0; round < 100; ++round) {
        // Even rounds add device 0 and remove device 1, odd rounds the reverse. The list thus
        // swings between one and two devices while the sender runs. Results are ignored: the test
        // is about getting through without a crash or a hang.
        AddTalkDev(broadcast, m_handles[round % 2]);
        RemoveTalkDev(broadcast, m_handles[(round + 1) % 2]);
    }
    done = true;
    // The sender uses the broadcast until it sees `done`, so it must be joined before the
    // broadcast is stopped. One device is still in the list at that point.
    sender.join();
    StopVoiceBroadcast(broadcast);
}

}  // namespace
