// Every command of the panel's tree and favourites menus, as a table: the
// node or favourite the right click chose, the command, and what the panel
// then does (a play, a favourite added or removed, a level or transport set,
// a sheet or dialog opened) or what the simulated CMS receives. The alarm
// output trigger is sent with the dialog's first values (5 seconds, no remark).
#include <QApplication>
#include <QTimer>

#include <cstring>
#include <functional>
#include <string>

#include "platform/ui/testing/QtTestEnvironment.h"
#include "plugins/rtvideo/dialogs/CAlarmTriggerDlg.h"
#include "plugins/rtvideo/organ/OrganMenus.h"
#include "plugins/rtvideo/organ/tests/OrganTestSupport.h"
#include "plugins/rtvideo/pages/CAlarmIOParamSheet.h"
#include "plugins/rtvideo/pages/CDevParamSheet.h"
#include "plugins/rtvideo/pages/CScreenParamSheet.h"
#include "plugins/rtvideo/pages/CVideoParamSheetEx.h"
#include "tests/support/cms/SimDeviceDefaults.h"

namespace {

// Drives the panel as a menu would: a right click chooses the node or favourite, then Run sends
// the command and deals with the window it may open. The choice has to come first, because the
// command itself carries only its number.
class OrganCommandTableTest : public PanelFixture {
protected:
    // The right click that chooses `node`, its menu closed unchosen.
    void RightClickNode(const std::string& id) {
        std::vector<std::string> seen;
        // The timer is set before the notice because the open menu runs an event loop of its own.
        // The timer fires inside that loop and closes the menu; set afterwards, it would come too
        // late to let TreeNotice return.
        QTimer::singleShot(0, [] {
            if (QWidget* menu = QApplication::activePopupWidget()) menu->close();
        });
        TreeNotice(kNodeTreeRightClick, Node(id));
    }
    void RightClickFavourite(const FavoriteItem& item) {
        // Set before the notice for the same reason as in RightClickNode.
        QTimer::singleShot(0, [] {
            if (QWidget* menu = QApplication::activePopupWidget()) menu->close();
        });
        FavoriteNotice(kFavoriteRightClick, item);
    }
    // Runs the command; a sheet it opens is noted ("device sheet", "video sheet"...) and closed,
    // a trigger dialog is noted and sent as it opens.
    std::string Run(UINT id) {
        // Stays empty when none of the five known windows opens, which is what the tests expect of
        // plays, settings and refused commands.
        std::string sheet;
        QTimer watcher;
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            // A tick that comes before the window is visible is passed over; the next one follows
            // 20 ms later.
            if (!modal || !modal->isVisible()) return;
            if (auto* device = dynamic_cast<CDevParamSheet*>(modal)) {
                sheet = "device sheet";
                device->CloseSheet();
            } else if (auto* screen = dynamic_cast<CScreenParamSheet*>(modal)) {
                sheet = "screen sheet";
                screen->CloseSheet();
            } else if (auto* video = dynamic_cast<CVideoParamSheetEx*>(modal)) {
                sheet = "video sheet";
                video->CloseSheet();
            } else if (auto* alarm = dynamic_cast<CAlarmIOParamSheet*>(modal)) {
                sheet = "alarm sheet";
                alarm->CloseSheet();
            } else if (auto* trigger = dynamic_cast<CAlarmTriggerDlg*>(modal)) {
                sheet = "trigger dialog";
                trigger->SendTrigger();
            }
        });
        watcher.start(20);
        // A modal window keeps this call from returning, so only the timer, running inside that
        // window's event loop, can close it. The timer is stopped straight afterwards so that it
        // can't act on a later window.
        SendMessage(WindowHandle(panel), WM_COMMAND, id, 0);
        watcher.stop();
        // Pending work is finished before the caller looks at the outcome.
        WaitIdle();
        return sheet;
    }
    // Returns the item as the favourites hold it, not the one passed in. FavouriteLevel reads
    // number 2 as well, so a test can have just one favourite made this way.
    FavoriteItem FavouriteChannel() {
        FavoriteItem item{};
        item.type = kFavoriteChannel;
        std::strcpy(item.typeID, ChannelId(kHall, 1).c_str());
        std::strcpy(item.domainID, kDomain);
        favorites->AddItem(&item);
        FavoriteItem stored{};
        EXPECT_EQ(favorites->GetItemInfo(2, &stored), 1);
        return stored;
    }
    // -1 means that the favourite is gone, which the case for the remove command relies on.
    int FavouriteLevel() {
        FavoriteItem item{};
        return favorites->GetItemInfo(2, &item) ? item.streamLevel : -1;
    }
};

TEST_F(OrganCommandTableTest, EveryTreeMenuCommandDoesWhatItSays) {
    cmssim::StoreDeviceDefaults(*state, kGate, 1);
    // The P2P play must carry this id in p2pId, so it is stored before any command runs.
    cmssim::SimElement p2p;
    p2p.Add("id", "P2P-HALL");
    state->Store("P2PID", kHall, p2p);
    Login("1;3;5;7");
    // Plays go to the selected window, which is why both play cases expect index 2.
    playWnd.selected = 2;
    const std::string channel = ChannelId(kHall, 2);
    // The cases run in order on one panel, and later ones build on earlier ones: the P2P play is
    // the second play, and the 5 favourites added include the 3 from the device. Moving a case
    // means changing those numbers. Each outcome is a function because it must be read after the
    // command has run.
    const struct Case {
        const char* what;
        UINT command;
        std::string node;
        std::function<std::string()> outcome;
        std::string expected;
    } cases[] = {
        {"transport UDP", IDM_RTP_UDP, channel, [&] { return std::to_string(Node(channel).transport); }, "1"},
        {"transport RTSP", IDM_RTP_RTSP, channel, [&] { return std::to_string(Node(channel).transport); }, "0"},
        {"main stream", IDM_CODESTREAM_MAIN, channel, [&] { return std::to_string(Node(channel).streamLevel); }, "0"},
        {"first sub stream", IDM_CODESTREAM_SUB_FIRST, channel,
         [&] { return std::to_string(Node(channel).streamLevel); }, "1"},
        {"second sub stream", IDM_CODESTREAM_SUB_SECOND, channel,
         [&] { return std::to_string(Node(channel).streamLevel); }, "2"},
        {"adaptive", IDM_CODESTREAM_ADAPTIVE, channel, [&] { return std::to_string(Node(channel).streamLevel); }, "8"},
        {"direct play", IDM_PLAY_VIDEO, ChannelId(kHall, 1),
         [&] {
             WaitForPlays(1);
             const auto plays = playWnd.CallsOf("play");
             return plays.empty() ? std::string("no play")
                                  : std::to_string(plays.back().index) + " connect " +
                                        std::to_string(plays.back().info.connectType);
         },
         "2 connect " + std::to_string(kConnectTypeDirect)},
        {"P2P play", IDM_PLAY_P2P, ChannelId(kHall, 1),
         [&] {
             // The count includes the direct play of the case before, so two plays are awaited and
             // the last one is checked.
             WaitForPlays(2);
             const auto plays = playWnd.CallsOf("play");
             return plays.size() < 2
                        ? std::string("no play")
                        : std::to_string(plays.back().index) + " connect " +
                              std::to_string(plays.back().info.connectType) + " " + plays.back().info.p2pId;
         },
         "2 connect " + std::to_string(kConnectTypeP2P) + " P2P-HALL"},
        {"add device to favourites", IDM_FAVORITE_DEV, kHall,
         [&] { return std::to_string(favorites->added.size()) + " added"; }, "3 added"},
        {"add channel to favourites", IDM_FAVORITE_AV, channel,
         [&] { return std::to_string(favorites->added.size()) + " added, last " + favorites->added.back().typeID; },
         "5 added, last " + channel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RightClickNode(c.node);
        // None of these commands may open a window that Run knows.
        EXPECT_EQ(Run(c.command), "");
        EXPECT_EQ(c.outcome(), c.expected);
    }
    const struct Opens {
        const char* what;
        UINT command;
        std::string opened;
        const char* request;  // the first request of what opened
    } opens[] = {
        {"video parameters", IDM_VIDEO_PARAM, "video sheet", "GetEncodeParameter"},
        {"alarm parameters", IDM_ALARM_PARAM, "alarm sheet", "GetIoAlarmParameter"},
        {"alarm output trigger", IDM_TRIGGER_IO, "trigger dialog", "AlarmLinkIO"},
    };
    for (const Opens& c : opens) {
        SCOPED_TRACE(c.what);
        RightClickNode(channel);
        EXPECT_EQ(Run(c.command), c.opened);
        const auto requests = sim.RequestsOfType(c.request);
        // The table must hold exactly one request of this type, so a sheet that asks twice fails,
        // and so does a command sent earlier by mistake. Stopping here also protects the element
        // access below.
        ASSERT_EQ(requests.size(), 1u);
        // The stream cases left this node on adaptive, yet the GU id asked for is still the
        // channel's own.
        EXPECT_EQ(requests[0].message.Field("guId"), channel);
        EXPECT_EQ(requests[0].message.Field("domainId"), kDomain);
    }
    EXPECT_EQ(sim.RequestsOfType("AlarmLinkIO")[0].message.Field("timeLen"), "5") << "the dialog's first time";
    RightClickNode(kGate);
    EXPECT_EQ(Run(IDM_DEV_PARAM), "device sheet");
    EXPECT_EQ(sim.RequestsOfType("GetDeviceInfo").back().message.Field("puId"), kGate);
    // The resolution has to be in the simulated CMS before the sheet opens and asks for it.
    cmssim::SimElement resolution;
    resolution.Add("resolution", 3);
    state->Store("ResolutionInfo", channel, resolution);
    RightClickNode(channel);
    EXPECT_EQ(Run(IDM_SCREEN_PARAM), "screen sheet");
    EXPECT_EQ(sim.RequestsOfType("GetResolutionInfo").back().message.Field("guId"), channel);
    // Not one message may have been shown to the user during the whole run; if there was one, its
    // text is printed.
    EXPECT_EQ(owner.messages.size(), 0u) << (owner.messages.empty() ? "" : owner.messages[0].second);
}

TEST_F(OrganCommandTableTest, VideoAndAlarmParametersReadTheStreamTheOperatorChose) {
    Login("1;3;5;7");
    const std::string channel = ChannelId(kHall, 2);
    // Adaptive comes after the second sub stream, so a level left over from the case before would
    // read the wrong GU id. Main and adaptive both read level 0.
    const struct {
        UINT level;
        std::string read;  // the GU id the sheet reads
    } cases[] = {{IDM_CODESTREAM_SUB_FIRST, ChannelId(kHall, 2, 1)},
                 {IDM_CODESTREAM_SUB_SECOND, ChannelId(kHall, 2, 2)},
                 {IDM_CODESTREAM_ADAPTIVE, ChannelId(kHall, 2, 0)},
                 {IDM_CODESTREAM_MAIN, ChannelId(kHall, 2, 0)}};
    const struct {
        UINT command;
        const char* opened;
        const char* request;  // the sheet's first read
    } sheets[] = {{IDM_VIDEO_PARAM, "video sheet", "GetEncodeParameter"},
                  {IDM_ALARM_PARAM, "alarm sheet", "GetIoAlarmParameter"}};
    for (const auto& sheet : sheets) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(sheet.opened) + " " + c.read);
            RightClickNode(channel);
            Run(c.level);
            // Each command gets a right click of its own, as it would from the menu, so the sheet
            // opens on a freshly chosen node.
            RightClickNode(channel);
            EXPECT_EQ(Run(sheet.command), sheet.opened);
            const auto reads = sim.RequestsOfType(sheet.request);
            ASSERT_FALSE(reads.empty());
            // Requests pile up over the cases, so only the last one belongs to this case.
            EXPECT_EQ(reads.back().message.Field("guId"), c.read);
        }
    }
    const FavoriteItem item = FavouriteChannel();
    RightClickFavourite(item);
    Run(IDM_CODESTREAM_SUB_SECOND);
    FavoriteItem chosen{};
    ASSERT_EQ(favorites->GetItemInfo(2, &chosen), 1);
    ASSERT_EQ(chosen.streamLevel, 2);
    // The right click hands over a copy of the favourite. item was copied before the level
    // changed, so the one read back with level 2 is used instead.
    RightClickFavourite(chosen);
    EXPECT_EQ(Run(IDM_VIDEO_PARAM), "video sheet");
    EXPECT_EQ(sim.RequestsOfType("GetEncodeParameter").back().message.Field("guId"), ChannelId(kHall, 1, 2));
    // The number matches the video sheets opened, four from the tree and one from the favourite;
    // the four alarm sheets aren't in it.
    EXPECT_EQ(owner.closedPictureDialogs, 5) << "the live view's picture dialog closes before each sheet opens";
}

TEST_F(OrganCommandTableTest, AlarmSheetAndTriggerNeedTheirRights) {
    // Each set of rights lacks just the one its command needs: 3 for the alarm sheet, 7 for the
    // trigger.
    const struct {
        const char* rights;
        UINT command;
        const char* request;
    } cases[] = {{"1;5;7", IDM_ALARM_PARAM, "GetIoAlarmParameter"}, {"1;3;5", IDM_TRIGGER_IO, "AlarmLinkIO"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        Login(c.rights);
        // Messages pile up over the two cases, so the number before the command is kept to see
        // that exactly one was added.
        const size_t told = owner.messages.size();
        RightClickNode(ChannelId(kHall, 2));
        EXPECT_EQ(Run(c.command), "");
        ASSERT_EQ(owner.messages.size(), told + 1);
        EXPECT_EQ(owner.messages.back().second, "You do not have the right to do this.");
        // The refusal must come before anything is sent, not as an answer from the CMS.
        EXPECT_TRUE(sim.RequestsOfType(c.request).empty());
    }
}

TEST_F(OrganCommandTableTest, EveryFavouritesMenuCommandWorksOnTheFavourite) {
    Login("1;3;5;7");
    playWnd.selected = 3;
    const FavoriteItem item = FavouriteChannel();
    // The order matters: the tree node case sets the favourite to 1 and checks that the node stays
    // at 0, and removal stands last because the other cases need the favourite.
    const struct Case {
        const char* what;
        UINT command;
        std::function<std::string()> outcome;
        std::string expected;
    } cases[] = {
        {"first sub stream", IDM_CODESTREAM_SUB_FIRST, [&] { return std::to_string(FavouriteLevel()); }, "1"},
        {"second sub stream", IDM_CODESTREAM_SUB_SECOND, [&] { return std::to_string(FavouriteLevel()); }, "2"},
        {"adaptive", IDM_CODESTREAM_ADAPTIVE, [&] { return std::to_string(FavouriteLevel()); }, "8"},
        {"main stream", IDM_CODESTREAM_MAIN, [&] { return std::to_string(FavouriteLevel()); }, "0"},
        {"the tree node keeps its level", IDM_CODESTREAM_SUB_FIRST,
         [&] { return std::to_string(Node(ChannelId(kHall, 1)).streamLevel); }, "0"},
        {"direct play", IDM_PLAY_VIDEO,
         [&] {
             WaitForPlays(1);
             const auto plays = playWnd.CallsOf("play");
             return plays.empty()
                        ? std::string("no play")
                        : std::string(plays.back().info.channelId) + " in " + std::to_string(plays.back().index);
         },
         ChannelId(kHall, 1) + " in 3"},
        {"remove", IDM_FAVORITE_DEL, [&] { return std::to_string(FavouriteLevel()); }, "-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The same copy is passed each time, although the stored level changes from case to case.
        // FavouriteLevel reads the stored item, so the outcome shows that the command reached it
        // and not just the copy.
        RightClickFavourite(item);
        EXPECT_EQ(Run(c.command), "");
        EXPECT_EQ(c.outcome(), c.expected);
    }
}

}  // namespace
