// Talk from the live view against the fake talk device, with a headless
// PulseAudio as microphone and speaker: the talk button of a window starts
// the talk, audio goes both ways, the button again stops it.
#include <gtest/gtest.h>

#include <cstring>
#include <stdlib.h>
#include <string>
#include <vector>

#include "FakeTalkDevice.h"
#include "TalkAudioCheck.h"
#include "command/IZevoCommand.h"
#include "common/StringUtil.h"
#include "platform/ui/WindowHandle.h"
#include "platform/ui/WindowMessage.h"
#include "platform/ui/testing/QtTestEnvironment.h"
#include "plugins/rtvideo/models/TalkTree.h"
#include "plugins/rtvideo/talk/CVoiceIntercom.h"
#include "plugins/rtvideo/tests/RTVideoTestSupport.h"
#include "plugins/rtvideo/view/CLiveTalk.h"
#include "talk/zevotalk/G711ALaw.h"
#include "talk/zevotalk/ZevoTalk.h"
#include "tests/support/cms/CmsSimulator.h"
#include "tests/support/cms/SimDeviceHandlers.h"

namespace {

constexpr int kWaitMs = 15000;

std::vector<uint8_t> ALawTone(size_t samples, size_t offset) {
    std::vector<int16_t> tone = Tone(1000, 8000, offset + samples, 12000);
    std::vector<uint8_t> codes(samples);
    EncodeAlaw(tone.data() + offset, samples, codes.data());
    return codes;
}

class LiveTalkTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(sound.Start(), "");
        setenv("XDG_CONFIG_HOME", folder.Path().c_str(), 1);
        TalkSoundServer::WriteTone(folder.File("tone.raw"), 8000, 30);
        LoadEnglishTexts();
        view = CreateLiveView(host, parent, [this] { return &play; });
        view->InitFromHost(nullptr, "session-1", "domain-1", "Domain", "area-1", "Root", "4");
        ASSERT_NE(view->Talk().Intercom(), nullptr);
    }
    void TearDown() override { view.reset(); }
    // A window that reaches its device by its own URL (a P2P channel): no CMS is asked.
    void PlayChannel(int index, const char* id, const char* domain) {
        ZPlayChannelInfo info{};
        std::snprintf(info.channelId, sizeof info.channelId, "%s", id);
        std::snprintf(info.domainId, sizeof info.domainId, "%s", domain);
        std::snprintf(info.decoder, sizeof info.decoder, "ZevoPlayCtrlTav");
        std::snprintf(info.url, sizeof info.url, "rtsp://user:pw@127.0.0.1/live");
        info.connectType = 2;
        play.SetPlaying(index, true, &info);
    }
    void TalkButton(int index) {
        ZPlayWndNotice notice{};
        notice.code = 1403;
        notice.index = index;
        SendMessage(WindowHandle(view.get()), WM_PLAYWND_NOTICE, 1, reinterpret_cast<LPARAM>(&notice));
    }

    TalkSoundServer sound;
    TempFolder folder{"livetalk"};
    FakeTalkDevice device;
    FakeViewHost host;
    FakePlayWnd play;
    QWidget parent;
    std::unique_ptr<CZRTVideoView> view;
};

TEST_F(LiveTalkTest, TalkButtonStartsAudioBothWaysAndStops) {
    ChildProcess mouth, ear;
    ASSERT_EQ(sound.StartMouth(mouth, 8000, folder.File("tone.raw")), "");
    ASSERT_EQ(device.Start({}), "");
    view->Talk().Intercom()->SetPort(device.Port());
    PlayChannel(0, "DEV0000000000001-AV-0-02", "domain-1");
    PlayChannel(1, "DEV0000000000001-AV-1-02", "domain-1");  // the same channel, another stream level
    PlayChannel(2, "DEV0000000000009-AV-0-01", "other-domain");

    TalkButton(2);  // another domain: refused quietly
    EXPECT_EQ(view->Talk().TalkingSurface(), nullptr);
    TalkButton(0);
    EXPECT_EQ(view->Talk().TalkingSurface(), play.GetVideoHwnd(0));
    ASSERT_TRUE(device.WaitForConnections(1, kWaitMs));
    ASSERT_TRUE(device.WaitForFrames(10, kWaitMs));  // the microphone reaches the device
    ASSERT_FALSE(device.Requests().empty());

    ASSERT_EQ(sound.StartEar(ear, 8000), "");  // the device reaches the speaker
    for (uint32_t n = 1; n <= 40; ++n) ASSERT_TRUE(device.SendFrame(n, n * 20, ALawTone(160, (n - 1) * 160)));
    std::string recorded;
    ASSERT_TRUE(ear.ReadBytes(recorded, 8000 * 2, kWaitMs));
    EXPECT_GT(BestToneShare(SamplesOf(recorded), 1000, 8000), 0.5);

    TalkButton(1);  // the same channel: only the mark moves, no second talk
    EXPECT_EQ(view->Talk().TalkingSurface(), play.GetVideoHwnd(1));
    EXPECT_EQ(device.Connections(), 1u);
    TalkButton(1);  // the talking window's button stops it
    EXPECT_EQ(view->Talk().TalkingSurface(), nullptr);
    EXPECT_FALSE(view->Talk().Intercom()->IsTalking());
    EXPECT_TRUE(device.WaitForPeerClose(kWaitMs));
}

// A channel reached through the CMS: its media URL is asked for the talk
// (connect mode 1) and the talk goes to that URL's host.
TEST_F(LiveTalkTest, TalkAsksTheCmsForTheChannelsAddress) {
    cmssim::CmsSimulator sim;
    cmssim::SimDeviceSettings settings;
    settings.mediaUrlTemplate = "rtsp://admin:secret@127.0.0.1:8554/live/{guId}";
    cmssim::InstallDeviceHandlers(sim, settings);
    ASSERT_TRUE(sim.Start()) << sim.LastError();
    IZevoCommand* command = ZevoCreateCommand();
    ASSERT_EQ(command->Connect("127.0.0.1", sim.Port(), 3000), 0);
    view->InitFromHost(command, "session-1", "domain-1", "Domain", "area-1", "Root", "4");
    ChildProcess mouth;
    ASSERT_EQ(sound.StartMouth(mouth, 8000, folder.File("tone.raw")), "");
    ASSERT_EQ(device.Start({}), "");
    view->Talk().Intercom()->SetPort(device.Port());
    PlayChannel(0, "DEV0000000000001-AV-0-02", "domain-1");
    ZPlayChannelInfo info{};
    play.GetChannelInfo(0, &info);
    info.connectType = 0;
    play.SetPlaying(0, true, &info);

    TalkButton(0);
    EXPECT_EQ(view->Talk().TalkingSurface(), play.GetVideoHwnd(0));
    ASSERT_TRUE(device.WaitForConnections(1, kWaitMs));
    const std::vector<cmssim::SimRequest> asked = sim.RequestsOfType("GetMediaURL");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].message.Field("guId").value_or(""), "DEV0000000000001-AV-0-02");
    EXPECT_EQ(asked[0].message.Field("connectMode").value_or(""), "1");
    view->Talk().StopRunning();
    view.reset();
    command->Release();
    sim.Stop();
}

// The talk manager's states through a session with the process-wide talk
// manager and the fake device: heard and heard back (3), heard only (1),
// heard back again, closed (0); a device of another adapter cannot talk (2).
TEST_F(LiveTalkTest, TalkManagerStatesThroughASessionWithTheDevice) {
    ChildProcess mouth;
    ASSERT_EQ(sound.StartMouth(mouth, 8000, folder.File("tone.raw")), "");
    ASSERT_EQ(device.Start({}), "");
    auto lookup = [](const std::string& id, const std::string&, const std::string&, ZMediaUrlAnswer* answer) {
        CopyTextToField(answer->url, sizeof answer->url, "rtsp://admin:pw@127.0.0.1:554/live");
        CopyTextToField(answer->decodeName, sizeof answer->decodeName,
                        id == "VENDOR0000000001" ? "ZevoPlayCtrlHIK" : "ZevoPlayCtrlTav");
        return 0;
    };
    CTalkTree tree(ZCreateGlobalTalkManage(), lookup);
    tree.SetPort(device.Port());
    TalkTreeItem dome = CTalkTree::MakeItem(2, kTalkNodeDevice, "DEV0000000000001", "domain-1", "Dome", true, "");
    TalkTreeItem vendor = CTalkTree::MakeItem(3, kTalkNodeDevice, "VENDOR0000000001", "domain-1", "V", true, "");
    EXPECT_EQ(tree.AddListen(vendor), kTalkNotMakers);
    EXPECT_EQ(vendor.state, kTalkUnable);
    ASSERT_EQ(tree.AddListen(dome), 0);
    EXPECT_EQ(dome.state, kTalkVoicer);  // no device was heard yet
    ASSERT_TRUE(device.WaitForConnections(1, kWaitMs));
    ASSERT_TRUE(device.WaitForFrames(5, kWaitMs));
    ASSERT_EQ(tree.FilterAudio(dome), 0);
    EXPECT_EQ(dome.state, kTalkHeard);
    ASSERT_EQ(tree.ReceiveAudio(dome), 0);
    EXPECT_EQ(dome.state, kTalkVoicer);
    ASSERT_EQ(tree.DelListen(dome), 0);
    EXPECT_EQ(dome.state, kTalkIdle);
    EXPECT_TRUE(device.WaitForPeerClose(kWaitMs));
}

}  // namespace
