// Talk objects end to end: the microphone through a real PulseAudio, frames to
// and from our fake talk device, what the device sends played back.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "FakeTalkDevice.h"
#include "TalkAudioCheck.h"
#include "talk/zevotalk/G711ALaw.h"
#include "talk/zevotalk/TalkErrors.h"
#include "talk/zevotalk/ZevoTalk.h"

namespace {

constexpr int kWaitMs = 15000;

// A talk object released when the test ends.
struct TalkObject {
    IZTalkBase* talk = ZCreateTalk();
    ~TalkObject() {
        if (talk != nullptr) talk->Release();
    }
};

std::vector<uint8_t> ALawTone(size_t samples, size_t offset) {
    std::vector<int16_t> tone = Tone(1000, 8000, offset + samples, 12000);
    std::vector<uint8_t> codes(samples);
    EncodeAlaw(tone.data() + offset, samples, codes.data());
    return codes;
}

class ZevoTalkTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(m_sound.Start(), "");
        setenv("XDG_CONFIG_HOME", m_folder.Path().c_str(), 1);
        for (uint32_t rate : {8000u, 16000u}) TalkSoundServer::WriteTone(ToneFile(rate), rate, 30);
    }
    // The settings folder goes with the test: nothing may write there later.
    void TearDown() override { unsetenv("XDG_CONFIG_HOME"); }
    std::string ToneFile(uint32_t rate) { return m_folder.File("tone" + std::to_string(rate) + ".raw"); }

    // A talk with a direct device while a tone goes into the microphone.
    void StartTavTalk(const FakeTalkDevice::Options& options, bool receiveMute = false) {
        ASSERT_EQ(m_sound.StartMouth(m_mouth, 8000, ToneFile(8000)), "");
        ASSERT_EQ(m_device.Start(options), "");
        ASSERT_EQ(m_object.talk->Init(), 0);
        m_object.talk->SetRecvMute(receiveMute ? 1 : 0);
        ASSERT_EQ(m_object.talk->StartTalk("127.0.0.1", m_device.Port(), "PU-9", 0, "ZevoPlayCtrlTav"), 0);
    }

    TalkSoundServer m_sound;
    TempFolder m_folder{"zevotalk"};
    ChildProcess m_mouth;
    FakeTalkDevice m_device;
    TalkObject m_object;
};

TEST_F(ZevoTalkTest, StartTalkRefusesBadArgumentsAndAdaptersWithoutAConnection) {
    TalkObject object;
    IZTalkBase* talk = object.talk;
    ASSERT_NE(talk, nullptr);
    EXPECT_EQ(talk->StartTalk("127.0.0.1", 3322, "pu", 0, "ZevoPlayCtrlTav"), kTalkBadArgument);  // before Init
    ASSERT_EQ(talk->Init(), 0);
    EXPECT_EQ(talk->Init(), 0);
    EXPECT_EQ(talk->StartTalk("127.0.0.1", 0, "pu", 0, "ZevoPlayCtrlTav"), kTalkBadArgument);
    EXPECT_EQ(talk->StartTalk("127.0.0.1", 65536, "pu", 0, "ZevoPlayCtrlTav"), kTalkBadArgument);
    EXPECT_EQ(talk->StartTalk(nullptr, 3322, "pu", 0, "ZevoPlayCtrlTav"), kTalkBadArgument);
    EXPECT_EQ(talk->StartTalk("127.0.0.1", 3322, "pu", 0, "ZevoPlayCtrlHBN"), kTalkUnsupported);
    EXPECT_EQ(talk->StartTalk("127.0.0.1", 3322, "pu", 0, "ZevoPlayCtrlXMT"), kTalkUnsupported);
    EXPECT_EQ(talk->StartTalk("no address", 3322, "pu", 0, "ZevoPlayCtrlTav"), kTalkOpenFailed);
    EXPECT_EQ(talk->StartTalk("127.0.0.1", 65535, "pu", 0, "ZevoPlayCtrlTav"), 0);
    EXPECT_EQ(talk->StopTalk(), 0);
    talk->Uninit();
}

TEST_F(ZevoTalkTest, FramesBothWaysInEveryMode) {
    struct Case {
        const char* adapter;
        bool proxy;
        uint32_t rate, length, ms;
        bool alaw, played;
    };
    const Case cases[] = {{"ZevoPlayCtrlTav", false, 8000, 160, 20, true, true},
                          {"zevoplayctrlhik", true, 16000, 1280, 40, false, true},
                          {"ZevoPlayCtrlDAH", true, 8000, 320, 20, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.adapter);
        ChildProcess mouth, ear;
        ASSERT_EQ(m_sound.StartMouth(mouth, c.rate, ToneFile(c.rate)), "");
        FakeTalkDevice device;
        FakeTalkDevice::Options options;
        options.proxy = c.proxy;
        ASSERT_EQ(device.Start(options), "");
        TalkObject object;
        ASSERT_EQ(object.talk->Init(), 0);
        ASSERT_EQ(object.talk->StartTalk("127.0.0.1", device.Port(), "PU-9", 3, c.adapter), 0);

        // Microphone to device: consecutive blocks, each timed by its real
        // duration, carrying the tone once the microphone's stream runs (its
        // start may take a while on a loaded machine).
        double share = 0;
        for (size_t wanted = 40; wanted <= 1000 && share <= 0.9; wanted += 25) {
            ASSERT_TRUE(device.WaitForFrames(wanted, kWaitMs));
            auto frames = device.Frames();
            std::vector<int16_t> heard;
            for (size_t i = 0; i < frames.size(); ++i) {
                ASSERT_EQ(frames[i].length, c.length);
                ASSERT_EQ(frames[i].time, frames[i].sequence * c.ms);
                if (i > 0) {
                    ASSERT_EQ(frames[i].sequence, frames[i - 1].sequence + 1);
                }
                std::vector<int16_t> samples(c.alaw ? c.length : c.length / 2);
                if (c.alaw)
                    DecodeAlaw(frames[i].payload.data(), c.length, samples.data());
                else
                    std::memcpy(samples.data(), frames[i].payload.data(), c.length);
                heard.insert(heard.end(), samples.begin(), samples.end());
            }
            std::vector<int16_t> lastHalfSecond(heard.end() - c.rate / 2, heard.end());
            share = ToneShare(lastHalfSecond, 1000, c.rate);
        }
        EXPECT_GT(share, 0.9);

        // Device to speaker: 40 frames of tone (fewer than the 50 that would be dropped).
        if (c.played) {
            ASSERT_EQ(m_sound.StartEar(ear, c.rate), "");
        }
        for (uint32_t n = 1; n <= 40; ++n) {
            std::vector<uint8_t> payload;
            if (c.alaw) {
                payload = ALawTone(160, (n - 1) * 160);
            } else {
                std::vector<int16_t> tone = Tone(1000, c.rate, c.length / 2 * n, 12000);
                payload.resize(c.length);
                std::memcpy(payload.data(), tone.data() + c.length / 2 * (n - 1), c.length);
            }
            ASSERT_TRUE(device.SendFrame(n, n * c.ms, payload));
        }
        if (c.played) {
            std::string recorded;
            ASSERT_TRUE(ear.ReadBytes(recorded, c.rate * 2 * 2, kWaitMs));  // two seconds
            EXPECT_GT(BestToneShare(SamplesOf(recorded), 1000, c.rate), 0.9);
        }
        // Without its vendor adapter the DAH audio is dropped; the talk stops cleanly all the same.
        EXPECT_EQ(object.talk->StopTalk(), 0);
        EXPECT_TRUE(device.WaitForPeerClose(kWaitMs));
    }
}

TEST_F(ZevoTalkTest, ReceiveMuteDropsTheDevicesAudio) {
    ASSERT_NO_FATAL_FAILURE(StartTavTalk({}, true));
    FakeTalkDevice& device = m_device;
    ChildProcess ear;
    ASSERT_TRUE(device.WaitForFrames(5, kWaitMs));
    ASSERT_EQ(m_sound.StartEar(ear, 8000), "");
    for (uint32_t n = 1; n <= 40; ++n) ASSERT_TRUE(device.SendFrame(n, n * 20, ALawTone(160, (n - 1) * 160)));
    // Sending goes on while the received audio is dropped.
    size_t sent = device.FrameCount();
    ASSERT_TRUE(device.WaitForFrames(sent + 50, kWaitMs));
    std::string recorded;
    ASSERT_TRUE(ear.ReadBytes(recorded, 8000 * 2, kWaitMs));
    EXPECT_LT(BestToneShare(SamplesOf(recorded), 1000, 8000), 0.5);
}

TEST_F(ZevoTalkTest, RefusingDeviceIsAskedAgainWithBackOff) {
    FakeTalkDevice::Options options;
    options.answerResult = 1;
    ASSERT_NO_FATAL_FAILURE(StartTavTalk(options));
    FakeTalkDevice& device = m_device;
    // Three seconds of 20 ms blocks: without back-off about 150 connections;
    // with it 0, 0.2, 0.6, 1.4 and 3.0 s.
    EXPECT_FALSE(device.WaitForConnections(9, 3000));
    EXPECT_GE(device.Connections(), 3u);
    EXPECT_EQ(device.FrameCount(), 0u);
}

TEST_F(ZevoTalkTest, DeviceClosingMidTalkIsConnectedAgain) {
    ASSERT_NO_FATAL_FAILURE(StartTavTalk({}));
    FakeTalkDevice& device = m_device;
    ASSERT_TRUE(device.WaitForFrames(5, kWaitMs));
    device.CloseConnection();
    ASSERT_TRUE(device.WaitForConnections(2, kWaitMs));
    size_t before = device.FrameCount();
    EXPECT_TRUE(device.WaitForFrames(before + 10, kWaitMs));
}

TEST_F(ZevoTalkTest, FloodingDeviceNeitherStopsSendingNorHoldsTheStop) {
    ASSERT_NO_FATAL_FAILURE(StartTavTalk(FakeTalkDevice::Options::Flooding(160)));
    FakeTalkDevice& device = m_device;
    ASSERT_TRUE(device.WaitForFrames(50, kWaitMs));
    EXPECT_GT(device.FloodedFrames(), 1000u);
    auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(m_object.talk->StopTalk(), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(3));
    EXPECT_TRUE(device.WaitForPeerClose(kWaitMs));
}

// The sound server stops answering (its process stopped) while the
// microphone is read and the flooding device's audio is played: the stop
// waits for neither.
TEST_F(ZevoTalkTest, StopTalkDoesNotWaitForAStalledSoundServer) {
    ASSERT_NO_FATAL_FAILURE(StartTavTalk(FakeTalkDevice::Options::Flooding(160)));
    FakeTalkDevice& device = m_device;
    ASSERT_TRUE(device.WaitForFrames(25, kWaitMs));               // the microphone runs
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the playback's stream is full
    m_sound.Stall(8000);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(m_object.talk->StopTalk(), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(2));
}

// A variable of the environment set for a scope, then as it was.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::string& value) : m_name(name) {
        const char* previous = getenv(name);
        m_existed = previous != nullptr;
        if (m_existed) m_previous = previous;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedVariable() {
        if (m_existed)
            setenv(m_name.c_str(), m_previous.c_str(), 1);
        else
            unsetenv(m_name.c_str());
    }

private:
    std::string m_name, m_previous;
    bool m_existed = false;
};

// A talk with sound both ways, then the next test's sound set-up: no
// PulseAudio file (a client's cookie, the server's runtime folder or state)
// stays in the user's home, in a settings folder a test has already removed,
// or in the server's own folder.
TEST(TalkSoundFiles, NothingOfPulseAudioStaysBehind) {
    TempFolder home("talk-home");
    ScopedVariable homeVariable("HOME", home.Path());
    ScopedVariable configVariable("XDG_CONFIG_HOME", home.File("removed-settings"));
    std::string serverFolder;
    {
        TalkSoundServer sound;
        ASSERT_EQ(sound.Start(), "");
        serverFolder = sound.Folder();
        ChildProcess ear;
        ASSERT_EQ(sound.StartEar(ear, 8000), "");
        FakeTalkDevice device;
        ASSERT_EQ(device.Start({}), "");
        TalkObject object;
        ASSERT_EQ(object.talk->Init(), 0);
        ASSERT_EQ(object.talk->StartTalk("127.0.0.1", device.Port(), "PU-9", 0, "ZevoPlayCtrlTav"), 0);
        ASSERT_TRUE(device.WaitForFrames(5, kWaitMs));
        for (uint32_t n = 1; n <= 10; ++n) ASSERT_TRUE(device.SendFrame(n, n * 20, ALawTone(160, (n - 1) * 160)));
        std::string recorded;
        ASSERT_TRUE(ear.ReadBytes(recorded, 8000, kWaitMs));
        EXPECT_EQ(object.talk->StopTalk(), 0);
    }
    {
        TalkSoundServer next;
        ASSERT_EQ(next.Start(), "");
    }
    int status = 0;
    EXPECT_EQ(RunCommand("find '" + home.Path() + "' -iname '*pulse*' -o -iname '*cookie*'", &status), "");
    EXPECT_NE(access(serverFolder.c_str(), F_OK), 0) << serverFolder << " is left";
}

TEST_F(ZevoTalkTest, GlobalTalkIsSharedAndCounted) {
    IZTalkBase* first = ZCreateGlobalTalk();
    IZTalkBase* second = ZCreateGlobalTalk();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(second->Release(), 1);
    EXPECT_EQ(first->Release(), 0);
    IZTalkBase* fresh = ZCreateGlobalTalk();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->Release(), 0);
    ZFreeTalk();
}

}  // namespace
