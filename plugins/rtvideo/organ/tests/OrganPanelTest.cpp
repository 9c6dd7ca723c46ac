// The organisation panel over the simulated CMS: tabs, notifications, menus,
// rights and the online notices.
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>
#include <thread>

#include "platform/ui/testing/QtTestEnvironment.h"
#include "plugins/api/ClientRecords.h"
#include "plugins/rtvideo/organ/LastLogin.h"
#include "plugins/rtvideo/organ/tests/OrganTestSupport.h"
#include "xml/ICuConfig.h"
#include "xml/IZXmlParser.h"

namespace {

// Drives the organisation panel as its owner window and the CMS would: through window messages,
// tree and favourites notices, and direct calls for link loss and online states. Results are read
// back from the fixture's recorders: messages and notices at the owner, added items and clears at
// the favourites fake, calls at the play window, requests at the simulator. A test logs in before
// it looks up nodes, since the login fills the tree, and anything the simulated organisation needs
// beyond the defaults is added before that login.
class OrganPanelTest : public PanelFixture {};

TEST_F(OrganPanelTest, LoginFillsTheTreeAndTheTabsSwitchWindows) {
    Login();
    const NodeInfo gate = Node(kGate);
    EXPECT_EQ(gate.kind, kNodeDevice);
    EXPECT_EQ(Node(ChannelId(kGate, 5)).kind, kNodeVideoChannel);

    QWidget* tree = WidgetFromHandle(panel->GetNodeTree()->GetHwnd());
    QWidget* favorites = WidgetFromHandle(panel->GetCollectWnd()->GetHwnd());
    ASSERT_NE(tree, nullptr);
    ASSERT_NE(favorites, nullptr);
    EXPECT_EQ(panel->GetActiveTab(), IDC_ORGAN_DEVLIST_TAB);
    EXPECT_FALSE(tree->isHidden());
    EXPECT_TRUE(favorites->isHidden());
    // The sent command is handled before SendMessage returns, so the tab and both windows can be
    // checked at once without running the event loop.
    SendMessage(WindowHandle(panel), WM_COMMAND, IDC_ORGAN_FAVORITE_TAB, 0);
    EXPECT_EQ(panel->GetActiveTab(), IDC_ORGAN_FAVORITE_TAB);
    EXPECT_TRUE(tree->isHidden());
    EXPECT_FALSE(favorites->isHidden());
    // Both windows share the area below the buttons.
    EXPECT_EQ(tree->geometry(), favorites->geometry());
    EXPECT_GT(tree->geometry().top(), 0);
    // The strip behind the buttons is painted grey.
    const QImage picture = panel->grab().toImage();
    ASSERT_NE(GetDlgItem(panel, IDC_ORGAN_REFRESH), nullptr);
    // The point lies 10 pixels in from the right edge and 2 pixels down, beside the buttons, so
    // the colour read is the strip's own and not a button's.
    EXPECT_EQ(picture.pixelColor(QPoint(panel->width() - 10, 2)), QColor(100, 100, 100));
}

TEST_F(OrganPanelTest, OfflineDevicesAndMissingRecordsAnswerZero) {
    Login();
    const NodeInfo shed = Node(kShed);
    // Each of the five tree events must be answered with 0 for an offline device, so it can
    // neither open a menu nor start a play or a drag. The event number is printed to tell which
    // one failed.
    for (int event :
         {kNodeTreeRightClick, kNodeTreeDoubleClick, kNodeTreeBeginDrag, kNodeTreeDragMove, kNodeTreeDrop}) {
        EXPECT_EQ(TreeNotice(event, shed), 0) << event;
    }
    // A WPARAM of 0 means there is no notify record at all. Both handlers must answer 0 without
    // reading through the null pointer.
    EXPECT_EQ(SendMessage(WindowHandle(panel), WM_NODETREE_NOTIFY, 0, 0), 0);
    EXPECT_EQ(SendMessage(WindowHandle(panel), WM_FAVORITE_NOTIFY, 0, 0), 0);
    EXPECT_EQ(panel->BusyCount(), 0);
}

TEST_F(OrganPanelTest, DragAnswersWithThePlayWindow) {
    Login();
    const NodeInfo channel = Node(ChannelId(kGate, 1));
    // The record is built by hand because the test needs it after the call: the answer to a drag's
    // start comes back in its result field, while the message itself returns 0.
    NodeTreeNotify notify{};
    notify.event = kNodeTreeBeginDrag;
    notify.node = channel;
    EXPECT_EQ(SendMessage(WindowHandle(panel), WM_NODETREE_NOTIFY, reinterpret_cast<WPARAM>(&notify), 0), 0);
    EXPECT_EQ(reinterpret_cast<HWND>(static_cast<intptr_t>(notify.result)), WindowHandle(&playWnd.widget));
    EXPECT_EQ(TreeNotice(kNodeTreeDragMove, channel), 1);
}

TEST_F(OrganPanelTest, WithoutThePlayRightNothingStarts) {
    // The rights come as a list separated by semicolons. This one lacks "5", the right for live
    // video, so the double click below must be refused although window 2 is selected and the
    // device is online.
    Login("1;3");
    playWnd.selected = 2;
    TreeNotice(kNodeTreeDoubleClick, Node(ChannelId(kGate, 1)));
    ASSERT_EQ(owner.messages.size(), 1u);
    EXPECT_EQ(owner.messages[0].first, static_cast<UINT>(MB_ICONEXCLAMATION));
    EXPECT_EQ(owner.messages[0].second, "You do not have the right to do this.");
    EXPECT_EQ(panel->BusyCount(), 0);
    EXPECT_EQ(panel->CheckRight("3"), 1);
    // A right matches as a whole entry only. Asking for "33" must fail even though "3" is in the
    // list and begins it.
    EXPECT_EQ(panel->CheckRight("33"), 0);
}

TEST_F(OrganPanelTest, NoSelectedWindowMeansNoPlay) {
    Login();
    // An index of -1 stands for no selected window. The play must end before any worker starts or
    // any address is requested, which the two checks below tell apart.
    playWnd.selected = -1;
    TreeNotice(kNodeTreeDoubleClick, Node(ChannelId(kGate, 1)));
    EXPECT_EQ(panel->BusyCount(), 0);
    EXPECT_EQ(sim.RequestsOfType("GetMediaURL").size(), 0u);
}

TEST_F(OrganPanelTest, DeviceOnlineNoticeNamesTheDevice) {
    Login();
    PuOnlineState record{};
    std::strcpy(record.puid, kGate);
    std::strcpy(record.domainId, kDomain);
    // State 0 reads as offline and 1 as online. The record carries ids only, so the name "Gate" in
    // the text has to come from the tree node found by the PU id.
    record.puState = 0;
    panel->OnPuOnlineState(record);
    ASSERT_EQ(owner.notices.size(), 1u);
    EXPECT_EQ(owner.notices[0].title, "Device Status");
    EXPECT_EQ(owner.notices[0].text, "Device[1000:Gate]offline");
    record.puState = 1;
    panel->OnPuOnlineState(record);
    ASSERT_EQ(owner.notices.size(), 2u);
    EXPECT_EQ(owner.notices[1].text, "Device[1000:Gate]online");
    // A device the tree does not know gives no notice.
    std::strcpy(record.puid, "PU99999999999999");
    panel->OnPuOnlineState(record);
    EXPECT_EQ(owner.notices.size(), 2u);
}

TEST_F(OrganPanelTest, ChildDomainNoticeFromTheCommandWorkerIsShownOnTheUiThread) {
    // Added before the login, because the panel finds the name "Branch" in the tree that the login
    // loads.
    organisation->AddDomain({"2000", "Branch", kDomain, 1, 1}, "21", "Branch root");
    Login();
    ChildDomainState record{};
    record.kind = kDomainNodeKind;
    std::strcpy(record.nodeId, "2000");
    std::strcpy(record.domainId, "2000");
    record.childState = 0;
    std::thread worker([&] { panel->OnChildDomainState(record); });
    // The user-interface thread blocks here until the worker ends, so OnChildDomainState must hand
    // its notice over and return. If it waited for this thread, the two would lock each other; if
    // it showed the notice itself, onUiThread would be false.
    worker.join();
    ASSERT_TRUE(DispatchUntil([&] { return !owner.notices.empty(); }));
    EXPECT_TRUE(owner.notices[0].onUiThread);
    EXPECT_EQ(owner.notices[0].title, "Device state");
    EXPECT_EQ(owner.notices[0].text, "Child domain[2000:Branch]offline");
}

TEST_F(OrganPanelTest, RefreshEmptiesTheCachesOnlyWhileTheLinkIsUp) {
    Login();
    const size_t before = sim.RequestsOfType("GetAllArea").size();
    panel->OnLinkLost();
    EXPECT_TRUE(panel->IsStopped());
    SendMessage(WindowHandle(panel), WM_COMMAND, IDC_ORGAN_REFRESH, 0);
    EXPECT_EQ(sim.RequestsOfType("GetAllArea").size(), before) << "no reload while the link is down";
    Login();
    EXPECT_FALSE(panel->IsStopped());
    // Counted again after the second login, which may ask for the areas itself. Only requests
    // caused by the refresh command can then raise the number.
    const size_t afterLogin = sim.RequestsOfType("GetAllArea").size();
    SendMessage(WindowHandle(panel), WM_COMMAND, IDC_ORGAN_REFRESH, 0);
    EXPECT_GT(sim.RequestsOfType("GetAllArea").size(), afterLogin);
}

// Chooses the item `index` counted from the end of the pop-up menu once it shows.
void ChooseFromMenu(int fromEnd, std::vector<std::string>* seen) {
    // The menu runs its own event loop inside the notice that opens it, so the choice is queued
    // first and runs from that loop. Call this before sending the notice, and keep the vector
    // behind `seen` alive until the menu has closed.
    QTimer::singleShot(0, [fromEnd, seen] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        QList<QAction*> actions = menu->actions();
        for (QAction* action : actions) seen->push_back(action->isSeparator() ? "-" : action->text().toStdString());
        // A negative number closes the menu without choosing, after its items have been recorded.
        if (fromEnd < 0) {
            menu->close();
            return;
        }
        // Counting from the end: in a menu of 9 items, 0 gives index 8, the last one, and 7 gives
        // index 1. The number must be smaller than the item count, as at() does not accept an
        // index outside the list.
        QAction* chosen = actions.at(actions.size() - 1 - fromEnd);
        menu->setActiveAction(chosen);
        // Return triggers the active action just as an operator's key press would, which also ends
        // the menu's loop.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(menu, &press);
    });
}

TEST_F(OrganPanelTest, ContextMenuDirectPlayPlaysIntoTheSelectedWindow) {
    Login();
    playWnd.selected = 4;
    std::vector<std::string> seen;
    ChooseFromMenu(0, &seen);  // the last item: direct play
    TreeNotice(kNodeTreeRightClick, Node(ChannelId(kGate, 2)));
    // The nine items of a channel menu, separators included, are what the counts from the end in
    // the other tests rely on. A new item near the end shifts those numbers.
    ASSERT_EQ(seen.size(), 9u);
    EXPECT_EQ(seen[1], "Add to favourites");
    EXPECT_EQ(seen[3], "Main stream");
    EXPECT_EQ(seen[7], "-");
    ASSERT_TRUE(WaitForPlays(1));
    const PlayWndCall play = playWnd.CallsOf("play").at(0);
    EXPECT_EQ(play.index, 4);
    EXPECT_EQ(play.info.connectType, kConnectTypeDirect);
    // A direct play reaches the CMS as connect mode "1"; a normal one sends "0".
    EXPECT_EQ(sim.RequestsOfType("GetMediaURL").at(0).message.Field("connectMode"), "1");
    EXPECT_EQ(owner.closedDialogs, 1);
}

TEST_F(OrganPanelTest, StreamLevelCommandChangesTheChosenNode) {
    Login();
    std::vector<std::string> seen;
    ChooseFromMenu(3, &seen);  // second sub stream: before adaptive, separator and direct play
    TreeNotice(kNodeTreeRightClick, Node(ChannelId(kHall, 1)));
    // The condition never holds, so this simply runs events for the whole time limit and lets the
    // chosen command finish.
    DispatchUntil([] { return false; }, 50);
    EXPECT_EQ(Node(ChannelId(kHall, 1)).streamLevel, 2);
    // The second channel of the same device keeps level 0: the command changes one node, not the
    // device.
    EXPECT_EQ(Node(ChannelId(kHall, 2)).streamLevel, 0);
}

TEST_F(OrganPanelTest, AddingAChannelToTheFavouritesAddsItsDeviceFirst) {
    Login();
    std::vector<std::string> seen;
    ChooseFromMenu(7, &seen);  // "Add to favourites" of a channel menu of 9 items
    TreeNotice(kNodeTreeRightClick, Node(ChannelId(kHall, 2)));
    DispatchUntil([] { return false; }, 50);
    ASSERT_EQ(favorites->added.size(), 2u);
    const FavoriteItem& device = favorites->added[0];
    EXPECT_EQ(device.type, kFavoriteDevice);
    EXPECT_STREQ(device.typeID, kHall);
    EXPECT_STREQ(device.domainID, kDomain);
    // The index id is the type id with a prefix, "DEVI" for a device and "GAVI" for a channel.
    EXPECT_STREQ(device.indexID, (std::string("DEVI") + kHall).c_str());
    EXPECT_STREQ(device.videoPathName, "Head office\\Root area\\East\\Hall");
    EXPECT_STREQ(device.videoPathID, (std::string("1000\\1\\10\\") + kHall).c_str());
    const FavoriteItem& channel = favorites->added[1];
    EXPECT_EQ(channel.type, kFavoriteChannel);
    EXPECT_EQ(std::string(channel.typeID), ChannelId(kHall, 2));
    EXPECT_EQ(std::string(channel.indexID), "GAVI" + ChannelId(kHall, 2));
    // A channel's name path is its device's path with a backslash and its own name added.
    EXPECT_EQ(std::string(channel.videoPathName), std::string(device.videoPathName) + "\\Hall 2");
    EXPECT_EQ(channel.streamLevel, 0);
}

TEST_F(OrganPanelTest, AddingADeviceAddsItsVideoChannels) {
    Login();
    std::vector<std::string> seen;
    ChooseFromMenu(0, &seen);  // a device menu: parameters, add to favourites
    TreeNotice(kNodeTreeRightClick, Node(kGate));
    DispatchUntil([] { return false; }, 50);
    // One device entry followed by Gate's five video channels makes six, in channel order.
    ASSERT_EQ(favorites->added.size(), 6u);
    EXPECT_EQ(favorites->added[0].type, kFavoriteDevice);
    EXPECT_EQ(favorites->added[0].typeAttr, 0);
    EXPECT_EQ(favorites->added[1].typeAttr, 1) << "the first channel steers";
    EXPECT_EQ(std::string(favorites->added[5].typeID), ChannelId(kGate, 5));
}

}  // namespace

namespace {

TEST_F(OrganPanelTest, OnlyALoginKnownToDifferClearsTheFavourites) {
    // The shared settings of this run (in its temporary installation).
    IZXmlParser* parser = ZevoCreateParser();
    ICuConfig* config = parser->GetConfig();
    config->Load("organ_panel_test.xml");
    const LoginIdentity current = LastLogin::Current(command);
    // Replaces the panel and its favourites fake, so that each case starts with a panel that has
    // not logged in and with a clear count of 0.
    auto reopen = [&] {
        delete panel;
        favorites = new FakeCollectWnd();
        OrganPanelParts parts;
        parts.favorites = favorites;
        panel = new COrganDevDlg(owner, &host, parts);
    };
    const struct {
        bool recorded;
        std::string user;
        int clears;
    } cases[] = {{false, "", 0}, {true, current.user, 0}, {true, "someone else", 1}};
    // The order matters, because the settings stay loaded across the cases: the one with nothing
    // recorded has to run before the first Record.
    for (const auto& c : cases) {
        // Host and port are the current ones, so the user alone decides whether the logins differ.
        if (c.recorded) LastLogin(*config).Record({current.host, current.port, c.user});
        reopen();
        Login();
        EXPECT_EQ(favorites->clears, c.clears) << (c.recorded ? "recorded user " + c.user : "nothing recorded");
        panel->OnLinkLost();
        Login();
        EXPECT_EQ(favorites->clears, c.clears) << "only the first login compares";
    }
    config->Release();
    parser->Release();
}

TEST_F(OrganPanelTest, FavouriteStreamLevelChangesTheFavouriteNotTheNode) {
    Login();
    FavoriteItem item{};
    item.type = kFavoriteChannel;
    std::strcpy(item.typeID, ChannelId(kHall, 1).c_str());
    std::strcpy(item.domainID, kDomain);
    favorites->AddItem(&item);
    // The root has id 1, so the first item added gets id 2.
    ASSERT_EQ(favorites->GetItemInfo(2, &item), 1);
    std::vector<std::string> seen;
    ChooseFromMenu(2, &seen);  // adaptive: before the separator and direct play
    FavoriteNotice(kFavoriteRightClick, item);
    DispatchUntil([] { return false; }, 50);
    // Read again from the favourites, since the local copy does not show what the command stored.
    // Adaptive is kept as level 8.
    ASSERT_EQ(favorites->GetItemInfo(2, &item), 1);
    EXPECT_EQ(item.streamLevel, 8);
    EXPECT_EQ(Node(ChannelId(kHall, 1)).streamLevel, 0);
}

}  // namespace
