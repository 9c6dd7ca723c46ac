// Playing channels from the panel: single plays, batches, errors, P2P ids,
// the live-browse entry and the preview play. Every play-window call must
// arrive on the user-interface thread.
#include <condition_variable>
#include <mutex>
#include <thread>

#include "common/TavUnknownImpl.h"
#include "device/DeviceErrors.h"
#include "device/IDeviceConfig.h"
#include "platform/ui/testing/QtTestEnvironment.h"
#include "plugins/rtvideo/organ/OrganVideoSheetContext.h"
#include "plugins/rtvideo/organ/tests/OrganTestSupport.h"

namespace {

// Plays channels through the real panel against the simulated CMS and a recording play window. A
// play asks the CMS for the address on a worker and then reports prompt, caption and picture to
// the play window on the user-interface thread. Tests therefore start a play, wait for the
// expected number of plays or for the workers to go idle, often run events a little longer to
// catch late or surplus calls, and only then read the records. Simulator handlers and the owner's
// CMS version type are switched in the middle of a test to reach the failure and P2P paths.
class OrganPlayTest : public PanelFixture {
protected:
    void ExpectAllOnUiThread() {
        for (const PlayWndCall& call : playWnd.Calls()) EXPECT_TRUE(call.onUiThread) << call.what << " " << call.index;
    }
    // Returns the texts of one kind of call for one window in the order they arrived, so a test
    // can check a whole sequence such as the waiting prompt followed by its end.
    std::vector<std::string> Texts(const std::string& what, int index) {
        std::vector<std::string> texts;
        for (const PlayWndCall& call : playWnd.CallsOf(what)) {
            if (call.index == index) texts.push_back(call.text);
        }
        return texts;
    }
    std::vector<int> PlayedWindows() {
        std::vector<int> windows;
        for (const PlayWndCall& call : playWnd.CallsOf("play")) windows.push_back(call.index);
        // Sorted because plays of a batch need not arrive in window order. Repeated windows stay
        // in the list, so a channel played twice into one window still shows.
        std::sort(windows.begin(), windows.end());
        return windows;
    }
};

TEST_F(OrganPlayTest, DoubleClickPlaysTheChannelIntoTheSelectedWindow) {
    Login();
    playWnd.selected = 3;
    owner.viewSelected = 3;
    TreeNotice(kNodeTreeDoubleClick, Node(ChannelId(kGate, 1)));
    ASSERT_TRUE(WaitForPlays(1));
    ExpectAllOnUiThread();
    EXPECT_EQ(owner.closedDialogs, 1);

    const PlayWndCall play = playWnd.CallsOf("play").at(0);
    const std::string key = ChannelId(kGate, 1);
    EXPECT_EQ(play.index, 3);
    EXPECT_EQ(std::string(play.info.url), "rtsp://127.0.0.1:8554/live/" + key);
    EXPECT_STREQ(play.info.decoder, "ZevoPlayCtrlTav");
    EXPECT_EQ(std::string(play.info.channelId), key);
    EXPECT_STREQ(play.info.domainId, kDomain);
    EXPECT_EQ(play.info.connectMode, kConnectLive);
    EXPECT_EQ(play.info.ptz, 1u);
    EXPECT_EQ(play.info.transport, 1u);
    EXPECT_EQ(play.info.mute, 1);
    EXPECT_EQ(play.info.connectType, kConnectTypeNormal);
    EXPECT_EQ(playWnd.lastCallback, &TestDecoderEvents);
    EXPECT_EQ(playWnd.lastUser, &owner);
    EXPECT_EQ(play.text, "1000\\1\\10\\" + std::string(kGate) + "\\" + key);
    EXPECT_EQ(play.text2, "Head office\\Root area\\East\\Gate\\Gate 1");
    // The waiting prompt comes first; once the address is there a second call recorded as "<null>"
    // takes it away. A failed play ends with an error text in that place instead.
    EXPECT_EQ(Texts("prompt", 3), (std::vector<std::string>{"Getting the video address...", "<null>"}));
    EXPECT_EQ(Texts("caption", 3), std::vector<std::string>{"Gate[Gate 1]"});
    ASSERT_EQ(playWnd.CallsOf("move").size(), 1u);
    EXPECT_EQ(playWnd.CallsOf("move")[0].first, 255);

    const auto requests = sim.RequestsOfType("GetMediaURL");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].message.Field("guId"), key);
    EXPECT_EQ(requests[0].message.Field("cmsIp"), "127.0.0.1");
    EXPECT_EQ(requests[0].message.Field("connectMode"), "0");
    EXPECT_EQ(requests[0].message.Field("sessionId"), "session-1");

    // The window's entry is in the live-browse file before the play.
    CLocalBrowseStrategy reader((dir / "cu_browseconfig.xml").string(), clock);
    BrowseWindowRecord entry{};
    std::string idPath, namePath;
    // LoadWindow answers 1 when the window has an entry and 0 when it has none.
    ASSERT_EQ(reader.LoadWindow(3, entry, idPath, namePath), 1);
    EXPECT_EQ(std::string(entry.guId), key);
    EXPECT_STREQ(entry.withReg, kDomain);
    EXPECT_EQ(entry.isPTZ, 1);
    EXPECT_EQ(entry.netProtocol, 1);
    EXPECT_EQ(idPath, play.text);
    EXPECT_EQ(namePath, play.text2);
}

TEST_F(OrganPlayTest, AdaptiveLevelFollowsTheLargeWindow) {
    Login();
    playWnd.largeCell = 0;
    // This is a copy, so setting its level leaves the tree's node as it is.
    NodeInfo channel = Node(ChannelId(kGate, 2));
    channel.streamLevel = kStreamLevelAdaptive;
    // The third argument tells whether the operator asked for the play. With FALSE the play window
    // gets no move call, which the last check confirms.
    panel->PlayNode(0, channel, FALSE, kConnectTypeNormal);
    panel->PlayNode(1, channel, FALSE, kConnectTypeNormal);
    ASSERT_TRUE(WaitForPlays(2));
    for (const PlayWndCall& play : playWnd.CallsOf("play")) {
        // Window 0 is the large cell and gets stream level 0, while window 1 gets level 1. The
        // mode handed on stays adaptive in both, so the level is chosen for the key alone.
        EXPECT_EQ(std::string(play.info.channelId), ChannelId(kGate, 2, play.index == 0 ? 0 : 1)) << play.index;
        EXPECT_EQ(play.info.streamLevelMode, kStreamLevelAdaptive);
    }
    // An index of -1 names no window, and the adaptive level then resolves to level 0.
    EXPECT_EQ(panel->BuildPlayKey(-1, ChannelId(kGate, 2).c_str(), kStreamLevelAdaptive), ChannelId(kGate, 2, 0));
    EXPECT_TRUE(playWnd.CallsOf("move").empty()) << "not asked by the operator";
}

TEST_F(OrganPlayTest, FailedUrlRequestsLeaveCaptionAndErrorText) {
    struct Case {
        const char* name;
        int resultCode;  // 0: no URL configured, the simulator refuses with 1
        const char* prompt;
    };
    const Case cases[] = {
        {"no URL", 0, "The operation failed."},
        {"known CMS failure", 8002, "The server did not answer."},
        {"unknown CMS failure", 77, "The video could not be opened."},
    };
    Login();
    int window = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Code 0 does not make the CMS answer 0: it takes the address template away, and the
        // simulator then refuses by itself. The other codes replace the handler with one that
        // answers exactly that code.
        if (c.resultCode == 0) {
            cmssim::SimDeviceSettings none = deviceSettings;
            none.mediaUrlTemplate.clear();
            cmssim::InstallDeviceHandlers(sim, none);
        } else {
            sim.SetHandler("GetMediaURL", [code = c.resultCode](cmssim::CmsSimulator&, const cmssim::SimRequest& r) {
                return std::optional<cmssim::SimMessage>(cmssim::CmsSimulator::MakeAnswer(r, code));
            });
        }
        // Each case plays into a window of its own, 0 to 2, so that Texts returns only the prompts
        // and captions of that case.
        panel->PlayNode(window, Node(ChannelId(kHall, 1)), TRUE, kConnectTypeNormal);
        ASSERT_TRUE(WaitIdle());
        // Idle workers do not mean that the calls they passed to this thread have run, so events
        // are processed a little longer before the records are read.
        DispatchUntil([] { return false; }, 20);
        EXPECT_EQ(Texts("prompt", window), (std::vector<std::string>{"Getting the video address...", c.prompt}));
        EXPECT_EQ(Texts("caption", window), std::vector<std::string>{"Hall[Hall 1]"});
        ++window;
    }
    EXPECT_TRUE(playWnd.CallsOf("play").empty());
    EXPECT_TRUE(owner.notices.empty()) << "a tree channel gives no favourites notice";
    ExpectAllOnUiThread();
    BrowseWindowRecord entry{};
    std::string idPath, namePath;
    // The entry is written only once an address has been obtained, so window 0, whose request was
    // refused, must have none.
    EXPECT_EQ(browse->LoadWindow(0, entry, idPath, namePath), 0) << "nothing written after a failure";
}

TEST_F(OrganPlayTest, DeviceDroppedNearTheEndPlaysOnlyTheWindowsLeft) {
    Login();
    // The last window is 15, so a drop on 14 leaves room for two of Gate's five channels. The
    // other three must be dropped rather than wrap round to window 0.
    playWnd.hit = 14;
    owner.viewSelected = 15;
    EXPECT_EQ(TreeNotice(kNodeTreeDrop, Node(kGate)), 1);
    EXPECT_EQ(owner.closedDialogs, 1);
    ASSERT_TRUE(WaitForPlays(2));
    // Runs on after the second play, so that a third one started by mistake would still be
    // recorded before the windows are compared.
    DispatchUntil([] { return false; }, 50);
    EXPECT_EQ(PlayedWindows(), (std::vector<int>{14, 15}));
    std::vector<int> stopped;
    for (const PlayWndCall& call : playWnd.CallsOf("stop")) stopped.push_back(call.index);
    EXPECT_EQ(stopped, (std::vector<int>{14, 15}));
    for (const PlayWndCall& move : playWnd.CallsOf("move")) {
        // A move names the whole range that the batch fills, from the window dropped on to the
        // last one used.
        EXPECT_EQ(move.first, 14);
        EXPECT_EQ(move.last, 15);
    }
    ExpectAllOnUiThread();
}

TEST_F(OrganPlayTest, FourChannelsOfADevicePlayInABatch) {
    Login();
    playWnd.hit = 12;
    TreeNotice(kNodeTreeDrop, Node(kGate));
    ASSERT_TRUE(WaitForPlays(4));
    DispatchUntil([] { return false; }, 50);
    EXPECT_EQ(PlayedWindows(), (std::vector<int>{12, 13, 14, 15}));
    for (const PlayWndCall& play : playWnd.CallsOf("play")) {
        // The channels fill the windows in order from 12 on: window 12 plays channel 1 (12 - 11)
        // and window 15 plays channel 4. Gate's fifth channel finds no window left.
        EXPECT_EQ(std::string(play.info.channelId), ChannelId(kGate, play.index - 11));
    }
    EXPECT_EQ(sim.RequestsOfType("GetMediaURL").size(), 4u);
    ExpectAllOnUiThread();
}

TEST_F(OrganPlayTest, AreaDropPlaysTheOnlineDevicesChannelsOnce) {
    Login();
    playWnd.hit = 0;
    const NodeInfo area = Node("10");
    panel->PlayArea(0, area.nodeId);
    // The flag is already up when PlayArea returns, before the area has been expanded. That is
    // what makes the second call below a call to ignore.
    EXPECT_TRUE(panel->IsAreaPlaying());
    panel->PlayArea(8, area.nodeId);  // ignored while the first still expands
    ASSERT_TRUE(WaitForPlays(7));
    DispatchUntil([] { return false; }, 50);
    // Gate's five channels and Hall's two make seven, in windows 0 to 6. Nothing from window 8 on
    // shows that the second area play was refused and not just delayed.
    EXPECT_EQ(PlayedWindows(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_FALSE(panel->IsAreaPlaying());

    // With CMS version type 1 an area drop plays nothing.
    owner.cmsVersionType = 1;
    TreeNotice(kNodeTreeDrop, area);
    EXPECT_EQ(panel->BusyCount(), 0);
}

TEST_F(OrganPlayTest, LinkLossEndsRunningPlaysWithoutPlaying) {
    Login();
    // The CMS holds the URL answer until the link is lost.
    std::mutex mutex;
    std::condition_variable changed;
    bool release = false;
    sim.SetHandler("GetMediaURL", [&](cmssim::CmsSimulator&, const cmssim::SimRequest& request) {
        // Holds the simulator's answer until the test sets `release`. The condition is checked
        // under the lock, so the wake-up is not lost if it comes before the wait begins.
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return release; });
        cmssim::SimMessage answer = cmssim::CmsSimulator::MakeAnswer(request);
        answer.Add("url", "rtsp://127.0.0.1:8554/live");
        answer.Add("decodeName", "ZevoPlayCtrlTav");
        return std::optional<cmssim::SimMessage>(answer);
    });
    panel->PlayNode(0, Node(ChannelId(kGate, 1)), TRUE, kConnectTypeNormal);
    // The request must have reached the CMS before the link is lost. Otherwise the play could end
    // before asking, and the test would not cover an answer that arrives too late.
    ASSERT_TRUE(sim.WaitForRequests("GetMediaURL", 1, 3000));
    // The answer is still held while this runs, and the same thread releases it afterwards.
    // OnLinkLost therefore must not wait for the workers to end.
    panel->OnLinkLost();
    {
        std::lock_guard<std::mutex> lock(mutex);
        release = true;
    }
    changed.notify_all();
    // Also lets the worker get its answer before the mutex, the condition and the flag, which the
    // handler uses by reference, go out of scope.
    ASSERT_TRUE(WaitIdle());
    DispatchUntil([] { return false; }, 20);
    EXPECT_TRUE(playWnd.CallsOf("play").empty());
    EXPECT_TRUE(playWnd.CallsOf("caption").empty());
}

TEST_F(OrganPlayTest, P2PIdsAreFetchedOnceAndOnlyObtainedOnesCached) {
    Login();
    // With CMS version type 1 a normal double click connects through P2P, which needs the device's
    // P2P id first.
    owner.cmsVersionType = 1;
    cmssim::SimElement p2p;
    p2p.Add("id", "P2P-GATE");
    state->Store("P2PID", kGate, p2p);
    playWnd.selected = 0;
    TreeNotice(kNodeTreeDoubleClick, Node(ChannelId(kGate, 1)));
    ASSERT_TRUE(WaitForPlays(1));
    playWnd.selected = 1;
    TreeNotice(kNodeTreeDoubleClick, Node(ChannelId(kGate, 2)));
    ASSERT_TRUE(WaitForPlays(2));
    for (const PlayWndCall& play : playWnd.CallsOf("play")) {
        EXPECT_STREQ(play.info.p2pId, "P2P-GATE");
        EXPECT_EQ(play.info.connectType, kConnectTypeP2P);
    }
    // Both channels belong to Gate. The id is kept per device, so the second play finds it and
    // does not ask again.
    EXPECT_EQ(sim.RequestsOfType("GetP2PID").size(), 1u);
    EXPECT_EQ(sim.RequestsOfType("GetMediaURL").at(0).message.Field("connectMode"), "1");

    // Hall has no id: the window says so, and the next play asks again.
    playWnd.selected = 2;
    TreeNotice(kNodeTreeDoubleClick, Node(ChannelId(kHall, 1)));
    ASSERT_TRUE(WaitIdle());
    DispatchUntil([] { return false; }, 20);
    const std::vector<std::string> prompts = Texts("prompt", 2);
    ASSERT_EQ(prompts.size(), 2u);
    // Searching backwards from position 0 can only match at the start, so this checks how the text
    // begins and leaves the rest open.
    EXPECT_EQ(prompts[1].rfind("Cannot get the device's P2P id[", 0), 0u) << prompts[1];
    EXPECT_EQ(playWnd.CallsOf("play").size(), 2u);
    TreeNotice(kNodeTreeDoubleClick, Node(ChannelId(kHall, 1)));
    ASSERT_TRUE(WaitIdle());
    // One request for Gate and two for Hall make three: a failed query is not remembered, so an id
    // that the CMS gets later can still be found.
    EXPECT_EQ(sim.RequestsOfType("GetP2PID").size(), 3u);
    ExpectAllOnUiThread();
}

// A device-configuration object without the configuration interfaces.
class BareDeviceConfig : public TavUnknownImpl<IDeviceConfig> {
public:
    int32_t Login(const char*, int, const char*, const char*, int) override { return 0; }
    // Answers 0 and counts the call, so a P2P query gets past this step and fails only at the
    // missing device interface. The count shows how often the panel tried.
    int32_t Attach(IZevoCommand*, const char*, const char*, const char*) override {
        ++attaches;
        return 0;
    }
    void Logout() override {}
    int32_t GetMediaURL(const ZMediaUrlRequest*, ZMediaUrlAnswer*) override { return 1; }
    int32_t GetStoreLog(const char*, const char*, const char*, const ZStoreLogQuery*, IDataLogCB*) override {
        return 1;
    }
    int32_t GetGuMss(const char*, const char*, const char*, ZGuMssList*) override { return 1; }
    int32_t GetGuMapLocation(const char*, const char*, const char*, GuMapLocation*) override { return 1; }
    int32_t FirmwareUpgrade(const wchar_t*, char*, int) override { return 1; }
    int32_t StartUpgradeData(IStreamCB*) override { return 1; }
    int32_t StopUpgradeData() override { return 1; }
    IZVideoCfg* GetVideoCfg() override { return nullptr; }
    IZDevCfg* GetDevCfg() override { return nullptr; }
    IAlarmCfg* GetAlarmCfg() override { return nullptr; }
    IPTZCfg* GetPTZCfg() override { return nullptr; }
    int32_t GetTransparentParam(int, int, void*, int*, int, const char*, const char*, const char*) override {
        return 1;
    }
    int32_t SetTransparentParam(int, int, const void*, int, int, int, int, int) override { return 1; }
    int32_t RegisterNotify(INotifyEventCB*) override { return 1; }
    int32_t ControlDev(int, int, const void*, int) override { return 1; }
    int32_t SetGlobalString(const char*) override { return 0; }
    int attaches = 0;
};

TEST_F(OrganPlayTest, GetP2PIdWithoutADeviceInterfaceIsAnErrorAndNotCached) {
    // The fixture's panel already has its device configuration, so it is replaced by one built
    // with the factory below, before the login.
    delete panel;
    auto* bare = new BareDeviceConfig();
    OrganPanelParts parts;
    parts.makeDeviceConfig = [bare] {
        // The panel gets a reference of its own. The test keeps the one from creation until its
        // Release at the end, so `attaches` can still be read whatever the panel does with its
        // reference.
        bare->AddRef();
        return bare;
    };
    favorites = new FakeCollectWnd();
    parts.favorites = favorites;
    panel = new COrganDevDlg(owner, &host, parts);
    Login();
    ZPlayChannelInfo channel{};
    std::strcpy(channel.channelId, ChannelId(kGate, 1).c_str());
    char id[32] = "untouched";
    EXPECT_NE(panel->GetP2PId(&channel, id), 0);
    EXPECT_NE(panel->GetP2PId(&channel, id), 0);
    EXPECT_EQ(bare->attaches, 2) << "nothing was cached, so each call asks again";
    // A failed query leaves the caller's buffer alone, so the text put there beforehand must
    // survive both calls.
    EXPECT_STREQ(id, "untouched");
    EXPECT_EQ(panel->GetP2PId(nullptr, id), kP2PIdNoRecord);
    bare->Release();
}

TEST_F(OrganPlayTest, FavouritePlaysWithItsOwnPathsAndNotice) {
    Login();
    FavoriteItem item{};
    item.id = 5;
    item.type = kFavoriteChannel;
    std::strcpy(item.typeID, ChannelId(kHall, 2).c_str());
    std::strcpy(item.domainID, kDomain);
    std::strcpy(item.name, "Hall 2");
    // The favourite's own level 1 selects the stream, so the key played below is that of level 1,
    // whatever level the tree node has.
    item.streamLevel = 1;
    std::strcpy(item.videoPathID, "1000\\1\\10\\PU00000000000002\\PU00000000000002-AV-0-02");
    std::strcpy(item.videoPathName, "Head office\\Root area\\East\\Hall\\Hall 2");
    playWnd.selected = 6;
    EXPECT_EQ(FavoriteNotice(kFavoriteDoubleClick, item), 1);
    ASSERT_TRUE(WaitForPlays(1));
    const PlayWndCall play = playWnd.CallsOf("play").at(0);
    EXPECT_EQ(std::string(play.info.channelId), ChannelId(kHall, 2, 1));
    EXPECT_EQ(play.text, item.videoPathID);
    EXPECT_EQ(play.text2, item.videoPathName);
    // The caption is made from the last two parts of the name path: "...\\Hall\\Hall 2" gives
    // "Hall[Hall 2]".
    EXPECT_EQ(Texts("caption", 6), std::vector<std::string>{"Hall[Hall 2]"});

    // Refused with 1: the notice names device and channel. A name path without
    // backslashes captions the window with the favourite's name alone.
    cmssim::SimDeviceSettings none = deviceSettings;
    none.mediaUrlTemplate.clear();
    cmssim::InstallDeviceHandlers(sim, none);
    panel->PlayFavorite(7, item, TRUE, kConnectTypeNormal);
    // Changed while the play into window 7 may still be running. The notice expected below needs
    // the old path, so that play must work on its own copy of the item.
    std::strcpy(item.videoPathName, "Hall 2");
    panel->PlayFavorite(8, item, TRUE, kConnectTypeNormal);
    ASSERT_TRUE(WaitIdle());
    // Waits for both results, since the two plays run independently and either may finish first.
    ASSERT_TRUE(DispatchUntil([&] { return !owner.notices.empty() && !Texts("caption", 8).empty(); }));
    // Both plays are refused, but only window 7's path names a device. The one for window 8 has no
    // device part and gives no notice.
    ASSERT_EQ(owner.notices.size(), 1u);
    EXPECT_EQ(owner.notices[0].title, "Favourites");
    EXPECT_EQ(owner.notices[0].text, "Hall has no channel Hall 2.");
    EXPECT_TRUE(owner.notices[0].onUiThread);
    EXPECT_EQ(Texts("caption", 8), std::vector<std::string>{"Hall 2"});
    ExpectAllOnUiThread();
}

TEST_F(OrganPlayTest, FavouriteFoldersPlayTheirChannelsInABatch) {
    Login();
    // Adds one entry to the favourites. Ids follow the order of adding after the root's 1, so
    // Hall, added first, is found under id 2.
    auto add = [&](uint8_t type, const std::string& typeId, const std::string& name) {
        FavoriteItem item{};
        item.type = type;
        std::strcpy(item.typeID, typeId.c_str());
        std::strcpy(item.domainID, kDomain);
        std::strcpy(item.name, name.c_str());
        favorites->AddItem(&item);
    };
    add(kFavoriteDevice, kHall, "Hall");
    add(kFavoriteChannel, ChannelId(kHall, 1), "Hall 1");
    add(kFavoriteChannel, ChannelId(kHall, 2), "Hall 2");
    add(kFavoriteDevice, kGate, "Gate");
    add(kFavoriteChannel, ChannelId(kGate, 4), "Gate 4");
    FavoriteItem hall{};
    ASSERT_EQ(favorites->GetItemInfo(2, &hall), 1);

    playWnd.hit = 15;  // the device's first channel fits, the second does not
    EXPECT_EQ(FavoriteNotice(kFavoriteDrop, hall), 1);
    ASSERT_TRUE(WaitForPlays(1));
    DispatchUntil([] { return false; }, 50);
    EXPECT_EQ(PlayedWindows(), std::vector<int>{15});

    // The root plays every device's channels, also with CMS version type 1 (through P2P then).
    owner.cmsVersionType = 1;
    cmssim::SimElement p2p;
    p2p.Add("id", "P2P-ANY");
    // Both devices need an id in the simulator, as the plays from the root go through P2P and
    // would end with an error prompt without one.
    state->Store("P2PID", kHall, p2p);
    state->Store("P2PID", kGate, p2p);
    FavoriteItem root{};
    ASSERT_EQ(favorites->GetItemInfo(1, &root), 1);
    playWnd.hit = 0;
    EXPECT_EQ(FavoriteNotice(kFavoriteDrop, root), 1);
    // The records are not cleared in between, so the count includes the earlier play in window 15:
    // one from the device and three from the root, Hall 1, Hall 2 and Gate 4.
    ASSERT_TRUE(WaitForPlays(4));
    DispatchUntil([] { return false; }, 50);
    EXPECT_EQ(PlayedWindows(), (std::vector<int>{0, 1, 2, 15}));
    for (const PlayWndCall& play : playWnd.CallsOf("play")) {
        // Window 15 was played before the version type changed and so did not use P2P.
        if (play.index != 15) {
            EXPECT_EQ(play.info.connectType, kConnectTypeP2P);
        }
    }
    EXPECT_FALSE(panel->IsAreaPlaying());
    ExpectAllOnUiThread();
}

TEST_F(OrganPlayTest, FieldsFromTheCmsAreCutWithinTheirWidth) {
    Login();
    const std::string longUrl = "rtsp://127.0.0.1:8554/" + std::string(300, 'u');
    // The address is 22 characters plus 300 more, longer than the field in the play record can
    // hold. It must lose its end and still finish with a terminating zero.
    deviceSettings.mediaUrls[ChannelId(kGate, 3)] = longUrl;
    deviceSettings.decodeName = std::string(40, 'D');
    // The handlers are installed again so that they work with the changed settings.
    cmssim::InstallDeviceHandlers(sim, deviceSettings);
    panel->PlayNode(0, Node(ChannelId(kGate, 3)), FALSE, kConnectTypeNormal);
    ASSERT_TRUE(WaitForPlays(1));
    const ZPlayChannelInfo info = playWnd.CallsOf("play").at(0).info;
    EXPECT_EQ(std::string(info.url), longUrl.substr(0, sizeof info.url - 1));
    EXPECT_EQ(info.url[sizeof info.url - 1], '\0');
    EXPECT_EQ(std::string(info.decoder).size(), 31u) << "the answer's decoder field holds 31 characters";
}

TEST_F(OrganPlayTest, PreviewAsksWithConnectModeZeroOrOne) {
    Login();
    QWidget preview;
    const struct {
        uint8_t connectType;
        const char* connectMode;
    } cases[] = {{kConnectTypeNormal, "0"}, {kConnectTypeDirect, "1"}, {kConnectTypeP2P, "1"}};
    for (const auto& c : cases) {
        // Each case then sees just its own request, and the size check below can ask for exactly
        // one.
        sim.ClearRequests();
        ZPlayChannelInfo channel{};
        std::strcpy(channel.channelId, ChannelId(kHall, 1).c_str());
        std::strcpy(channel.domainId, kDomain);
        std::strcpy(channel.p2pId, "known");  // no P2P id query
        channel.connectType = c.connectType;
        // The preview asks for the address before it returns, so the request can be read without
        // waiting for a worker. Normal sends "0"; direct and P2P both send "1".
        panel->PlayPreview(WindowHandle(&preview), &channel);
        const auto requests = sim.RequestsOfType("GetMediaURL");
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].message.Field("connectMode"), c.connectMode) << int(c.connectType);
    }
}

TEST_F(OrganPlayTest, AnAreaPlayWithoutAWorkerLeavesNoFlagBehind) {
    // A panel whose workers cannot start (no thread to be had).
    delete panel;
    favorites = new FakeCollectWnd();
    OrganPanelParts parts;
    parts.favorites = favorites;
    // Returning false tells the panel that no worker was started. Whatever it set up for that
    // worker, the area flag and the busy count, it has to take back itself.
    parts.startWorker = [](std::function<void()>) { return false; };
    panel = new COrganDevDlg(owner, &host, parts);
    panel->resize(300, 600);
    Login();
    const NodeInfo area = Node("10");
    panel->PlayArea(0, area.nodeId);
    EXPECT_FALSE(panel->IsAreaPlaying()) << "a later area play would be refused for good";
    EXPECT_EQ(panel->BusyCount(), 0);
    FavoriteItem root{};
    ASSERT_EQ(favorites->GetItemInfo(1, &root), 1);
    // Playing the favourites' root uses the same flag as an area play, so it is tried as well.
    panel->PlayFavoriteRoot(0, root.id);
    EXPECT_FALSE(panel->IsAreaPlaying());
}

TEST_F(OrganPlayTest, AreaPagePreviewNeedsTheLiveRight) {
    for (const bool live : {false, true}) {
        SCOPED_TRACE(live ? "with right 5" : "without right 5");
        // Both rounds share one fixture and its records, so the counts from before the round are
        // subtracted afterwards.
        const size_t plays = playWnd.CallsOf("playOnHwnd").size();
        const size_t told = owner.messages.size();
        Login(live ? "1;3;5" : "1;3");
        ZPlayChannelInfo channel{};
        std::strcpy(channel.channelId, ChannelId(kHall, 1).c_str());
        std::strcpy(channel.domainId, kDomain);
        OrganVideoSheetContext context(*panel, channel);
        // This local name hides the fixture's own `host` inside the loop. The call goes through
        // the interface, as it would from a page that knows only IAreaPreviewHost.
        IAreaPreviewHost& host = context;
        QWidget preview;
        // The answer tells whether the preview was allowed. A refusal gives one message and no
        // play, and permission gives one play and no message.
        EXPECT_EQ(host.PlayPreview(&preview, channel), live);
        EXPECT_EQ(playWnd.CallsOf("playOnHwnd").size() - plays, live ? 1u : 0u);
        EXPECT_EQ(owner.messages.size() - told, live ? 0u : 1u) << "a missing right is told";
    }
}

TEST_F(OrganPlayTest, PreviewAsksForTheUrlOnlyOnce) {
    Login();
    ZPlayChannelInfo channel{};
    std::strcpy(channel.channelId, ChannelId(kHall, 1).c_str());
    std::strcpy(channel.domainId, kDomain);
    QWidget preview;
    panel->PlayPreview(WindowHandle(&preview), &channel);
    // The first call has written the address into the caller's record. The second finds it there
    // and plays without another request, so the caller must keep the same record between previews.
    panel->PlayPreview(WindowHandle(&preview), &channel);
    ASSERT_EQ(playWnd.CallsOf("playOnHwnd").size(), 2u);
    EXPECT_EQ(std::string(channel.url), "rtsp://127.0.0.1:8554/live/" + ChannelId(kHall, 1));
    EXPECT_EQ(channel.mute, 1);
    EXPECT_EQ(sim.RequestsOfType("GetMediaURL").size(), 1u);

    // A refused URL ends the preview without playing.
    ZPlayChannelInfo other{};
    std::strcpy(other.channelId, ChannelId(kHall, 2).c_str());
    cmssim::SimDeviceSettings none = deviceSettings;
    none.mediaUrlTemplate.clear();
    cmssim::InstallDeviceHandlers(sim, none);
    panel->PlayPreview(WindowHandle(&preview), &other);
    EXPECT_EQ(playWnd.CallsOf("playOnHwnd").size(), 2u);
}

}  // namespace
