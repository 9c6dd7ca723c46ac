// The search panel against the simulated CMS: a channel's storage servers and
// hard-disk groups, the device's online state, the messages of refused
// searches, the search handed to the record list, and a screenshot in
// $ZEVO_ARTIFACT_DIR/.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QTimeEdit>
#include <memory>

#include "command/IZevoCommand.h"
#include "common/StringUtil.h"
#include "controls/CZEdit.h"
#include "controls/ControlMessages.h"
#include "platform/ui/DialogItems.h"
#include "platform/ui/WindowConstants.h"
#include "platform/ui/WindowHandle.h"
#include "platform/ui/WindowMessage.h"
#include "platform/ui/testing/QtTestEnvironment.h"
#include "plugins/hisvideo/dialogs/CVideoDevDlg.h"
#include "plugins/hisvideo/dialogs/IRecordSearchTarget.h"
#include "plugins/hisvideo/tests/SearchViewFake.h"
#include "tests/support/cms/CmsSimulator.h"
#include "tests/support/cms/HeldAnswer.h"
#include "tests/support/cms/SimDeviceHandlers.h"

// Named, not anonymous: the fixtures share unity batches with other tests.
namespace search_panel_tests {

// Holds the query and the channel by value, so a test can check them after StartQuery has
// returned.
struct HandedSearch {
    ZStoreLogQuery query;
    ZPlayChannelInfo channel;
};

// Takes the record list's place behind the panel: a search that passes the panel's checks ends up
// here, and an empty `searches` means it was refused.
class RecordListFake : public IRecordSearchTarget {
public:
    void StartQuery(const ZStoreLogQuery& query, const ZPlayChannelInfo& channel) override {
        searches.push_back({query, channel});
    }
    std::vector<HandedSearch> searches;
};

constexpr const char* kDevice = "PU00000000000001";
constexpr const char* kChannel = "PU00000000000001-AV-0-01";

// Each test gets its own simulator, connected command, view, list and panel. The tests act on the
// panel through its controls, then read the results from three places: the requests the simulator
// received, the searches in `list`, and the messages and tree requests in `view`.
class SearchPanelTest : public ::testing::Test {
protected:
    // The simulator must be running before Connect, which needs its port. A failed ASSERT leaves
    // SetUp early, yet TearDown still runs, so the later members may be unset there.
    void SetUp() override {
        // One server with two groups and one with none, so both ways of filling the group list can
        // be reached.
        settings.mss = {{"MSS-1", "North", {"HD-A", "HD-B"}}, {"MSS-2", "South", {}}};
        cmssim::InstallDeviceHandlers(sim, settings);
        ASSERT_TRUE(sim.Start()) << sim.LastError();
        command = ZevoCreateCommand();
        ASSERT_NE(command, nullptr);
        ASSERT_EQ(command->Connect("127.0.0.1", sim.Port(), 3000), 0);
        MakePanel();
    }
    // The panel goes first because it was handed the command and refers to the view; the command
    // is released before the simulator it is connected to stops. The null check covers a SetUp
    // that ended before the command was created.
    void TearDown() override {
        panel.reset();
        if (command) command->Release();
        sim.Stop();
    }
    // Also called in the middle of a test to get a panel that sees changed view settings. The
    // reset comes first so that the old panel is gone before the new one is constructed; assigning
    // alone would have both alive for a moment.
    void MakePanel() {
        panel.reset();
        panel = std::make_unique<CVideoDevDlg>(view, &host, &list);
        panel->SetSession(command, "session-1");
        host.resize(CVideoDevDlg::kWidth, 600);
        panel->setGeometry(0, 0, CVideoDevDlg::kWidth, 600);
        panel->show();
        // The tests ask isVisible(), which in Qt is true only when the ancestors are shown too, so
        // the host has to be shown as well as the panel.
        host.show();
        QApplication::processEvents();
    }

    // A node of the tree as the tree window hands it over.
    static NodeInfo Node(int nodeId, int kind, const char* id, const char* domainId, const char* name) {
        // Zeroed, so the fields a test does not set, such as state and routeCount, are 0.
        NodeInfo node{};
        node.nodeId = nodeId;
        node.kind = kind;
        CopyTextToField(node.id, sizeof node.id, id);
        CopyTextToField(node.domainId, sizeof node.domainId, domainId);
        CopyTextToField(node.name, sizeof node.name, name);
        return node;
    }
    // `online` goes into the node's state: 1 makes the panel treat the device as online, 0 as
    // offline.
    static NodeInfo Device(int online) {
        NodeInfo device = Node(5, kNodeDevice, kDevice, "1000", "Gate");
        device.state = online;
        return device;
    }
    // The channel lies in domain 2000 while its device lies in 1000, so a test can tell which of
    // the two domains the panel passes on.
    static NodeInfo Channel() {
        NodeInfo channel = Node(6, kNodeVideoChannel, kChannel, "2000", "Gate 1");
        channel.routeCount = 1;
        CopyTextToField(channel.route[0], sizeof channel.route[0], "2000");
        return channel;
    }

    template <class Control>
    Control* Item(int id) {
        // The cast gives null for a missing control and for one of another class, and both fail
        // the test. EXPECT is used because ASSERT returns without a value and cannot stand in a
        // function that returns one.
        auto* control = dynamic_cast<Control*>(GetDlgItem(panel.get(), id));
        EXPECT_NE(control, nullptr) << id;
        return control;
    }
    // Text and data of each entry in list order, so one comparison checks the content, the order
    // and the count.
    std::vector<std::pair<QString, QVariant>> Items(int id) {
        std::vector<std::pair<QString, QVariant>> items;
        auto* combo = Item<QComboBox>(id);
        for (int i = 0; i < combo->count(); ++i) items.emplace_back(combo->itemText(i), combo->itemData(i));
        return items;
    }
    // Sends what a button press sends, so the test goes through the panel's own command handling
    // rather than calling a method directly.
    void Command(int id) { SendMessage(WindowHandle(panel.get()), WM_COMMAND, static_cast<WPARAM>(id), 0); }
    // 0 is the device itself, 1 a storage server. Qt reports a changed index only when it really
    // differs, so choosing the current place again triggers nothing.
    void Place(int place) { Item<QComboBox>(IDC_SEARCH_PLACE)->setCurrentIndex(place); }
    // The text of a key of section "history" as the panel shows it.
    std::wstring History(const char* key) { return view.Text("history", key); }

    cmssim::CmsSimulator sim;
    cmssim::SimDeviceSettings settings;
    IZevoCommand* command = nullptr;
    SearchViewFake view;
    RecordListFake list;
    QWidget host;
    // Declared last and so destroyed first, before the host, list and view it was constructed
    // with, even if TearDown has not reset it.
    std::unique_ptr<CVideoDevDlg> panel;
};

// Checks the state of an untouched panel for both values of cmsVersionType, then the accessible
// names of its controls.
TEST_F(SearchPanelTest, StartsWithTodayAndThePlaceTheCmsSuggests) {
    EXPECT_EQ(Item<QComboBox>(IDC_SEARCH_PLACE)->currentIndex(), 0) << "cmsVerType 1: the device";
    EXPECT_FALSE(Item<QComboBox>(IDC_SEARCH_SERVER)->isEnabled());
    EXPECT_FALSE(Item<QComboBox>(IDC_SEARCH_GROUP)->isEnabled());
    EXPECT_TRUE(Item<QComboBox>(IDC_SEARCH_DEVICE_TYPES)->isVisible());
    EXPECT_FALSE(Item<QComboBox>(IDC_SEARCH_SERVER_TYPES)->isVisible());
    EXPECT_EQ(Item<QComboBox>(IDC_SEARCH_DEVICE_TYPES)->count(), 9);
    // Index 8 is the last of the nine entries; the number a search uses is kept as item data,
    // apart from the displayed text.
    EXPECT_EQ(Item<QComboBox>(IDC_SEARCH_DEVICE_TYPES)->itemData(8).toInt(), 272);
    EXPECT_EQ(Item<QComboBox>(IDC_SEARCH_SERVER_TYPES)->count(), 3);
    EXPECT_EQ(Item<QDateEdit>(IDC_SEARCH_BEGIN_DATE)->date(), QDate::currentDate());
    EXPECT_EQ(Item<QTimeEdit>(IDC_SEARCH_BEGIN_TIME)->time(), QTime(0, 0, 0));
    EXPECT_EQ(Item<QTimeEdit>(IDC_SEARCH_END_TIME)->time(), QTime(23, 59, 59));
    EXPECT_TRUE(Item<CZEdit>(IDC_SEARCH_DEVICE_NAME)->isReadOnly());
    EXPECT_EQ(SendMessage(WindowHandle(panel.get()), WM_CHECKBOX_CLICKED, 0, 0), 1);
    EXPECT_EQ(SendMessage(WindowHandle(panel.get()), WM_CHECKBOX_CLICKED, 0, 1), 0);

    Command(IDC_SEARCH_SELECT);
    EXPECT_EQ(view.treePopups, std::vector<bool>{true}) << "the select button asks for the tree window";

    // The place is chosen while a panel is being set up, so the changed version type shows only in
    // a new panel.
    view.cmsVersionType = 0;
    MakePanel();
    EXPECT_EQ(Item<QComboBox>(IDC_SEARCH_PLACE)->currentIndex(), 1) << "cmsVerType 0: a storage server";
    EXPECT_TRUE(Item<QComboBox>(IDC_SEARCH_SERVER)->isEnabled());
    EXPECT_FALSE(Item<QComboBox>(IDC_SEARCH_DEVICE_TYPES)->isVisible());
    EXPECT_TRUE(Item<QComboBox>(IDC_SEARCH_SERVER_TYPES)->isVisible());

    // Every control a user can act on carries a name.
    for (QWidget* child : panel->findChildren<QWidget*>()) {
        // Hidden and disabled controls are skipped. The panel here starts on a storage server, so
        // the server's type list is covered and the device's hidden one is not.
        if (child->focusPolicy() != Qt::NoFocus && child->isVisible() && child->isEnabled()) {
            EXPECT_FALSE(child->accessibleName().isEmpty()) << "control " << GetDlgCtrlID(child);
        }
    }
}

// Follows one channel from the tree to the record list: the request for its servers, the two lists
// filled from the answer, and the query built from what is selected.
TEST_F(SearchPanelTest, ChannelBringsItsServersAndGroups) {
    panel->SetChannel(Device(1), Channel());
    EXPECT_EQ(Item<CZEdit>(IDC_SEARCH_DEVICE_NAME)->text(), "Gate");
    EXPECT_EQ(Item<CZEdit>(IDC_SEARCH_CHANNEL_NAME)->text(), "Gate 1");
    EXPECT_EQ(Item<CZEdit>(IDC_SEARCH_DEVICE_ID)->text(), kDevice);
    // Exactly one request is expected, and it must carry the channel's id and domain 2000, not the
    // device's 1000.
    const auto requests = sim.RequestsOfType("GetGuMss");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].message.Field("guId").value_or(""), kChannel);
    EXPECT_EQ(requests[0].message.Field("domainId").value_or(""), "2000");
    EXPECT_EQ(requests[0].message.Field("sessionId").value_or(""), "session-1");
    EXPECT_TRUE(view.messages.empty());

    const QString group = QString::fromStdWString(History("hdgroup"));
    // A server entry carries its index in the answer, a group entry its id. Entry 1 therefore has
    // to lead to "MSS-2" in the query below.
    EXPECT_EQ(Items(IDC_SEARCH_SERVER), (std::vector<std::pair<QString, QVariant>>{{"North", 0}, {"South", 1}}));
    // The group texts are numbered from 1 after the translated word, while the ids "HD-A" and
    // "HD-B" stay in the item data.
    EXPECT_EQ(Items(IDC_SEARCH_GROUP),
              (std::vector<std::pair<QString, QVariant>>{{group + "-1", "HD-A"}, {group + "-2", "HD-B"}}));
    Item<QComboBox>(IDC_SEARCH_SERVER)->setCurrentIndex(1);
    EXPECT_EQ(Items(IDC_SEARCH_GROUP),
              (std::vector<std::pair<QString, QVariant>>{{QString::fromStdWString(History("defaulthd")), "-1"}}))
        << "a server without groups offers the default group";

    Place(1);
    // The third server type stands for record type 16, and place 1 becomes store type 1 in the
    // query.
    Item<QComboBox>(IDC_SEARCH_SERVER_TYPES)->setCurrentIndex(2);
    Command(IDC_SEARCH_QUERY);
    ASSERT_EQ(list.searches.size(), 1u);
    const HandedSearch& search = list.searches[0];
    EXPECT_EQ(search.query.storeType, 1);
    EXPECT_EQ(search.query.recType, 16);
    EXPECT_STREQ(search.query.mssId, "MSS-2");
    EXPECT_STREQ(search.query.hdGroupId, "-1");
    EXPECT_STREQ(search.query.puName, "Gate");
    EXPECT_STREQ(search.query.guName, "Gate 1");
    EXPECT_EQ(search.query.endNode, 39);
    EXPECT_EQ(search.query.sessId, -1);
    const QString today = QDate::currentDate().toString("yyyy-MM-dd");
    // The dates and times were not touched, so the query spans the whole of today: the panel's
    // defaults joined as date, space and time.
    EXPECT_EQ(QString(search.query.begTime), today + " 00:00:00");
    EXPECT_EQ(QString(search.query.endTime), today + " 23:59:59");
    EXPECT_EQ(search.channel.connectMode, 2u);
    EXPECT_STREQ(search.channel.deviceId, kDevice);
    EXPECT_STREQ(search.channel.channelId, kChannel);
    EXPECT_STREQ(search.channel.domainId, "2000");
    EXPECT_STREQ(search.channel.domainRoute, "2000");
    EXPECT_EQ(view.treePopups, std::vector<bool>{false}) << "a query hides the tree window";

    // Lets pending layout and paint events finish, so the picture shows the lists as they were
    // last filled.
    QApplication::processEvents();
    panel->grab().save(QString(ZEVO_ARTIFACT_DIR) + "/hisvideo-search-panel.png");
}

// The same offline channel is refused with place 0 and accepted with place 1, which shows that the
// online check belongs to the device search alone.
TEST_F(SearchPanelTest, OfflineDeviceIsSearchedOnlyOnAStorageServer) {
    panel->SetChannel(Device(0), Channel());
    EXPECT_FALSE(panel->IsDeviceOnline());
    Command(IDC_SEARCH_QUERY);
    EXPECT_TRUE(list.searches.empty());
    ASSERT_EQ(view.messages.size(), 1u);
    EXPECT_EQ(view.messages[0].text, History("query_param_err3"));
    EXPECT_EQ(view.messages[0].caption, view.Text("public", "p_prompt"));
    EXPECT_EQ(view.messages[0].type, static_cast<UINT>(MB_ICONASTERISK));
    EXPECT_EQ(view.messages[0].owner, panel.get());

    Place(1);
    Command(IDC_SEARCH_QUERY);
    ASSERT_EQ(list.searches.size(), 1u);
    // Nothing was selected by hand, so the first server and its first group are used.
    EXPECT_STREQ(list.searches[0].query.mssId, "MSS-1");
    EXPECT_STREQ(list.searches[0].query.hdGroupId, "HD-A");
    EXPECT_EQ(view.treePopups, (std::vector<bool>{false, false})) << "refused or not, the tree window goes";
}

// Three refusals in a row on one panel. Messages accumulate in the view, so each step checks the
// next index, and at the end no search may have reached the list.
TEST_F(SearchPanelTest, RefusedSearchesShowTheirMessages) {
    Command(IDC_SEARCH_QUERY);
    ASSERT_EQ(view.messages.size(), 1u);
    EXPECT_EQ(view.messages[0].text, History("query_param_err1")) << "no channel yet";

    panel->SetChannel(Device(1), Channel());
    // From today 00:00:00 to 23:59:59 eight days later is almost nine days, over the limit of 7.
    Item<QDateEdit>(IDC_SEARCH_END_DATE)->setDate(QDate::currentDate().addDays(8));
    Command(IDC_SEARCH_QUERY);
    ASSERT_EQ(view.messages.size(), 2u);
    EXPECT_EQ(view.messages[1].text, L"A search may span at most 7 days.");

    // The date has to go back first, or the span would still be too long. With the end time at
    // 00:00:00 the end equals the begin, and that empty span is refused too.
    Item<QDateEdit>(IDC_SEARCH_END_DATE)->setDate(QDate::currentDate());
    Item<QTimeEdit>(IDC_SEARCH_END_TIME)->setTime(QTime(0, 0, 0));
    Command(IDC_SEARCH_QUERY);
    ASSERT_EQ(view.messages.size(), 3u);
    EXPECT_EQ(view.messages[2].text, History("msg_time"));
    EXPECT_TRUE(list.searches.empty());
}

// Replaces the simulator's answer by a bare result code, first one the language file names, then
// one it does not.
TEST_F(SearchPanelTest, FailedServerRequestLeavesTheListsEmpty) {
    sim.SetHandler("GetGuMss", [](cmssim::CmsSimulator&, const cmssim::SimRequest& request) {
        return std::optional<cmssim::SimMessage>(cmssim::CmsSimulator::MakeAnswer(request, 1));
    });
    panel->SetChannel(Device(1), Channel());
    ASSERT_EQ(view.messages.size(), 1u);
    // The code becomes the key of the text: result 1 is looked up as "Z1" in section "Zerrcode".
    EXPECT_EQ(view.messages[0].text, view.Text("Zerrcode", "Z1"));
    EXPECT_EQ(view.messages[0].type, static_cast<UINT>(MB_ICONHAND));
    EXPECT_EQ(Item<QComboBox>(IDC_SEARCH_SERVER)->count(), 0);
    EXPECT_EQ(Item<QComboBox>(IDC_SEARCH_GROUP)->count(), 0);

    Place(1);
    Command(IDC_SEARCH_QUERY);
    ASSERT_EQ(view.messages.size(), 2u);
    EXPECT_EQ(view.messages[1].text, History("query_param_err2"));
    // A device search needs no server, so the empty lists do not stop it.
    Place(0);
    Command(IDC_SEARCH_QUERY);
    EXPECT_EQ(list.searches.size(), 1u) << "the device itself can still be searched";

    // A code the language file does not name still reads as an error.
    sim.SetHandler("GetGuMss", [](cmssim::CmsSimulator&, const cmssim::SimRequest& request) {
        return std::optional<cmssim::SimMessage>(cmssim::CmsSimulator::MakeAnswer(request, 4711));
    });
    // Choosing the channel again sends a new request, which now gets 4711; with no text for that
    // code, the message shows the number itself.
    panel->SetChannel(Device(1), Channel());
    ASSERT_EQ(view.messages.size(), 3u);
    EXPECT_EQ(view.messages[2].text, L"Unknown error (4711).");
}

// The panel closes (the tab goes) while a chosen channel waits for its
// servers: the answer is not written into the panel that is gone.
TEST_F(SearchPanelTest, ClosingWhileAChannelWaitsForItsServers) {
    // The first function starts the request and the second destroys the panel while the answer is
    // held back, so SetChannel comes back to an object that no longer exists and must not touch
    // its members.
    EXPECT_TRUE(cmssim::RunInsideHeldAnswer(
        sim, "GetGuMss", [&] { panel->SetChannel(Device(1), Channel()); }, [&] { panel.reset(); }));
    EXPECT_TRUE(view.messages.empty());
    MakePanel();  // a new panel asks and fills as ever
    panel->SetChannel(Device(1), Channel());
    EXPECT_EQ(Items(IDC_SEARCH_SERVER).size(), 2u);
}

}  // namespace search_panel_tests
