// The talk manager: one capture to every listening device, the voicer heard.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "FakeTalkDevice.h"
#include "TalkAudioCheck.h"
#include "talk/zevotalk/G711ALaw.h"
#include "talk/zevotalk/TalkErrors.h"
#include "talk/zevotalk/ZevoTalk.h"

namespace {

constexpr int kManageWaitMs = 15000;

// Whether anything records from the sound server (the manager's capture).
bool CaptureRunning() { return !TalkSoundServer::Pactl("list short source-outputs").empty(); }

void SendTone(FakeTalkDevice& device, uint32_t frames) {
    std::vector<int16_t> tone = Tone(1000, 8000, 160 * frames, 12000);
    for (uint32_t n = 0; n < frames; ++n) {
        std::vector<uint8_t> codes(160);
        EncodeAlaw(tone.data() + 160 * n, 160, codes.data());
        ASSERT_TRUE(device.SendFrame(n + 1, (n + 1) * 20, codes));
    }
}

class TalkManageTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(m_sound.Start(), "");
        setenv("XDG_CONFIG_HOME", m_folder.Path().c_str(), 1);
        TalkSoundServer::WriteTone(m_folder.File("tone.raw"), 8000, 30);
        ASSERT_EQ(m_sound.StartMouth(m_mouth, 8000, m_folder.File("tone.raw")), "");
        for (auto* device : {&m_first, &m_second}) ASSERT_EQ(device->Start({}), "");
        m_manage = ZCreateGlobalTalkManage();
        ASSERT_NE(m_manage, nullptr);
    }
    void TearDown() override {
        if (m_manage != nullptr) {
            EXPECT_EQ(m_manage->Release(), 0);
        }
        unsetenv("XDG_CONFIG_HOME");  // the settings folder goes with the test
    }

    // How much of two seconds at the speaker is the tone `device` sends.
    double HeardToneFrom(FakeTalkDevice& device) {
        ChildProcess ear;
        if (!m_sound.StartEar(ear, 8000).empty()) return -1;
        SendTone(device, 40);
        std::string recorded;
        if (!ear.ReadBytes(recorded, 8000 * 2 * 2, kManageWaitMs)) return -1;
        return BestToneShare(SamplesOf(recorded), 1000, 8000);
    }

    TalkSoundServer m_sound;
    TempFolder m_folder{"talkmanage"};
    ChildProcess m_mouth;
    FakeTalkDevice m_first, m_second;
    IZTalkManage* m_manage = nullptr;
};

TEST_F(TalkManageTest, OneCaptureReachesEveryListenerAndOnlyTheVoicerIsHeard) {
    IZTalkManage* again = ZCreateGlobalTalkManage();
    EXPECT_EQ(again, m_manage);
    EXPECT_EQ(again->Release(), 1);

    EXPECT_EQ(m_manage->AddListen("127.0.0.1", m_first.Port(), "dev-1"), 1);
    EXPECT_EQ(m_manage->AddListen("127.0.0.1", m_second.Port(), "dev-2"), 0);
    EXPECT_EQ(m_manage->AddListen("127.0.0.1", m_first.Port(), "dev-1"), 0);
    EXPECT_STREQ(m_manage->GetVoicer(), "dev-1");
    EXPECT_EQ(m_manage->IsListening("dev-2"), 1);
    EXPECT_EQ(m_manage->IsListening(nullptr), 0);

    // Every device gets the same A-law frames, always in direct mode.
    for (FakeTalkDevice* device : {&m_first, &m_second}) {
        ASSERT_TRUE(device->WaitForFrames(20, kManageWaitMs));
        auto request = device->Requests().at(0);
        EXPECT_EQ(request.size(), 140u);
        for (const auto& frame : device->Frames()) {
            ASSERT_EQ(frame.length, 160u);
            ASSERT_EQ(frame.time, frame.sequence * 20);
        }
    }
    EXPECT_EQ(m_first.Connections(), 1u);  // the repeated AddListen made no connection

    // The voicer's audio is played; another listener's is not.
    m_manage->SetVoicer("unknown");
    EXPECT_STREQ(m_manage->GetVoicer(), "dev-1");
    m_manage->SetVoicer("dev-2");
    EXPECT_STREQ(m_manage->GetVoicer(), "dev-2");
    EXPECT_LT(HeardToneFrom(m_first), 0.5);
    EXPECT_GT(HeardToneFrom(m_second), 0.9);

    // Removing the voicer leaves none; the other listener goes on.
    EXPECT_EQ(m_manage->DelListen("dev-2"), 0);
    EXPECT_EQ(m_manage->GetVoicer(), nullptr);
    EXPECT_TRUE(m_second.WaitForPeerClose(kManageWaitMs));
    size_t before = m_first.FrameCount();
    EXPECT_TRUE(m_first.WaitForFrames(before + 5, kManageWaitMs));

    // Removing the last listener stops capture; the next AddListen starts it again.
    EXPECT_EQ(m_manage->DelListen(nullptr), 0);
    EXPECT_TRUE(m_first.WaitForPeerClose(kManageWaitMs));
    EXPECT_FALSE(CaptureRunning());
    EXPECT_EQ(m_manage->AddListen("127.0.0.1", m_second.Port(), "dev-3"), 1);
    EXPECT_TRUE(CaptureRunning());
    EXPECT_EQ(m_manage->DelListen(nullptr), 0);
}

TEST_F(TalkManageTest, FailedAddListenKeepsNothingAndUndoesTheSound) {
    EXPECT_EQ(m_manage->AddListen(nullptr, 3322, "dev-1"), kTalkBadArgument);
    EXPECT_EQ(m_manage->AddListen("127.0.0.1", 0, "dev-1"), kTalkBadArgument);
    EXPECT_EQ(m_manage->AddListen("127.0.0.1", 65536, "dev-1"), kTalkBadArgument);
    EXPECT_EQ(m_manage->AddListen("no address", 3322, "dev-1"), kTalkOpenFailed);
    // A null id counts as empty, and a talk needs a device id.
    EXPECT_EQ(m_manage->AddListen("127.0.0.1", m_first.Port(), nullptr), kTalkOpenFailed);
    EXPECT_EQ(m_manage->IsListening("dev-1"), 0);
    EXPECT_EQ(m_manage->GetVoicer(), nullptr);
    EXPECT_FALSE(CaptureRunning());
}

}  // namespace
