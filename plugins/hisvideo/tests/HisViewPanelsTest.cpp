// The search panel, the device tree window and the settings sheet inside the
// recorded-video view, against the simulated CMS: the session handed to the
// panel and the tree, the tree window shown beside the panel, a channel picked
// and searched, and the download settings loaded at creation and changed
// through the sheet of command 4332.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QTimer>
#include <filesystem>

#include "command/IZevoCommand.h"
#include "common/StringUtil.h"
#include "controls/CZEdit.h"
#include "controls/CZPathEdit.h"
#include "controls/SheetMessages.h"
#include "nodetree/IZNodeTree.h"
#include "platform/ui/DialogItems.h"
#include "platform/ui/WindowConstants.h"
#include "platform/ui/WindowHandle.h"
#include "platform/ui/WindowMessage.h"
#include "platform/ui/testing/QtTestEnvironment.h"
#include "playwnd/IVideoPlayWnd.h"
#include "plugins/hisvideo/CHisFrameWnd.h"
#include "plugins/hisvideo/dialogs/IRecordSearchTarget.h"
#include "plugins/hisvideo/pages/CDownloadCfgPage.h"
#include "plugins/hisvideo/pages/CHisConfigSheet.h"
#include "plugins/hisvideo/tests/GateSite.h"
#include "plugins/hisvideo/tests/HisViewTestSupport.h"
#include "tests/support/NodeTreeTestSupport.h"
#include "tests/support/cms/CmsSimulator.h"
#include "tests/support/cms/SimDeviceHandlers.h"
#include "tests/support/cms/SimOrganisation.h"
#include "tests/support/cms/SimTreeHandlers.h"
#include "tests/support/cms/SteppedClock.h"

// Named, not anonymous: the fixtures share unity batches with other tests.
namespace his_view_panels_tests {

namespace fs = std::filesystem;

using gate_site::kDomain;
using gate_site::kGate;

// Takes the place of the list the panel sends its query to. StartQuery appends to both vectors
// together, so entry i of queries and entry i of channels belong to the same query, and their size
// counts the queries sent.
class SearchTargetFake : public IRecordSearchTarget {
public:
    void StartQuery(const ZStoreLogQuery& query, const ZPlayChannelInfo& channel) override {
        queries.push_back(query);
        channels.push_back(channel);
    }
    std::vector<ZStoreLogQuery> queries;
    std::vector<ZPlayChannelInfo> channels;
};

// Puts a simulated CMS with one gate and one channel behind the table that HisTableTest creates.
// Tests log in themselves through table->Init; SetUp leaves the table created but without a
// session.
class HisViewPanelsTest : public HisTableTest {
protected:
    void SetUp() override {
        LoadEnglishTexts();
        UseDefaultDownloadFolder();
        // Stored before CreateTable because the view reads its download settings at creation; the
        // settings test expects this 4 both in the view and in the sheet.
        SharedTestSettings().Config()->SetValue("history", "download_count", "4");

        cmssim::SimDeviceSettings device;
        device.mss = {{"MSS-1", "North", {"HD-A"}}};
        gate_site::Serve(sim, organisation, {{std::string(kGate) + "-AV-0-01", "Gate 1", 0, 0, 1}}, device, command);
        // A fatal assertion inside a helper ends only the helper, so SetUp has to look for it and
        // return before it builds a table without a server.
        if (HasFatalFailure()) return;

        plugin = std::make_unique<HisTempFolder>("his panels");
        CreateTable(plugin->Path() + "/");
        if (HasFatalFailure()) return;
        host.resize(1000, 600);
        // The host must really be shown: Qt reports a child widget as not visible while its parent
        // is hidden. Processing the events lets pending show and resize work finish before a test
        // compares geometry.
        host.show();
        QApplication::processEvents();
    }
    // The order matters: the table goes first because it may still use the command channel, then
    // the channel is released, and the simulator stops last.
    void TearDown() override {
        HisTableTest::TearDown();
        if (command) command->Release();
        sim.Stop();
    }

    std::shared_ptr<cmssim::SimOrganisation> organisation = std::make_shared<cmssim::SimOrganisation>();
    cmssim::CmsSimulator sim;
    IZevoCommand* command = nullptr;
    std::unique_ptr<HisTempFolder> plugin;
};

TEST_F(HisViewPanelsTest, AChannelPickedInTheTreeWindowIsSearched) {
    CVideoDevDlg* panel = view->SearchPanel();
    CDevTreeDlg* tree = view->TreePopup();
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(panel->geometry(), view->CurrentLayout().search);
    EXPECT_FALSE(tree->isVisible());

    ASSERT_EQ(table->Init(command, "session-1", kDomain, "Head office", "1", "Root area", "0;2;"), 0);
    // The tree has content only after Init has passed it the session, and it is expanded before
    // the lookup because the channel sits below its gate.
    ASSERT_TRUE(ExpandAllNodes(tree->Tree()));
    const NodeInfo channel = FindNodeById(tree->Tree(), std::string(kGate) + "-AV-0-01");
    ASSERT_NE(channel.nodeId, 0) << "the view handed the tree its session";

    SendMessage(WindowHandle(panel), WM_COMMAND, IDC_SEARCH_SELECT, 0);
    QApplication::processEvents();
    EXPECT_TRUE(tree->isVisible()) << "the select button shows the tree window";
    EXPECT_EQ(tree->height(), view->PlayWnd()->GetWnd()->height());
    // Qt's right() is the last column inside a rectangle, so a window at x 100 with width 200
    // gives 299 and the 1 leads to 300, where the panel begins. The layout is in view coordinates
    // and the window in screen coordinates, hence mapToGlobal.
    EXPECT_EQ(tree->geometry().right() + 1, view->mapToGlobal(view->CurrentLayout().search.topLeft()).x())
        << "just left of the search panel";

    // The selection is sent as the tree would report it, without a mouse click. SendMessage
    // returns only after handling, so the local notify lives long enough and the results can be
    // checked at once.
    NodeTreeNotify notify{};
    notify.event = kNodeTreeSelect;
    notify.node = channel;
    SendMessage(WindowHandle(tree), WM_NODETREE_NOTIFY, reinterpret_cast<WPARAM>(&notify), 0);
    EXPECT_EQ(static_cast<CZEdit*>(GetDlgItem(panel, IDC_SEARCH_DEVICE_NAME))->text(), "Gate");
    const auto requests = sim.RequestsOfType("GetGuMss");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].message.Field("sessionId").value_or(""), "session-1") << "the panel has the session";

    SearchTargetFake list;
    panel->SetSearchTarget(&list);
    SendMessage(WindowHandle(panel), WM_COMMAND, IDC_SEARCH_QUERY, 0);
    ASSERT_EQ(list.queries.size(), 1u);
    EXPECT_STREQ(list.channels[0].channelId, (std::string(kGate) + "-AV-0-01").c_str());
    EXPECT_FALSE(tree->isVisible()) << "the query hides the tree window";
    EXPECT_TRUE(boxes.empty());
}

// The simulator drops the link: the command channel reports it, the table is
// told as the client's host tells it, and the device tree empties; the next
// login fills it again.
TEST_F(HisViewPanelsTest, ALostLinkEmptiesTheDeviceTree) {
    // The channel reads its time from this clock, so the test moves time forward itself and need
    // not wait for a real timeout.
    SteppedClock clock;
    IZevoCommand* channel = ZevoCreateCommandWithClock(&clock);
    ASSERT_EQ(channel->Connect("127.0.0.1", sim.Port(), 3000), 0);
    struct LinkLost {
        CHisFrameWnd* table;
        int told = 0;
    } lost{table};
    channel->SetLinkLostCallback(
        [](IZevoCommand*, void* user) {
            auto* link = static_cast<LinkLost*>(user);
            // The callback does not touch the table directly but posts the work to the UI thread,
            // where widgets may be used. It runs while DispatchUntil below processes events, which
            // is also when told goes up.
            PostToUiThread([link] {
                ++link->told;
                EXPECT_EQ(link->table->Control(TableControlLinkLost, 0, 0), 0);
            });
            return 0;
        },
        &lost);
    ASSERT_EQ(table->Init(channel, "session-1", kDomain, "Head office", "1", "Root area", "0;2;"), 0);
    IZNodeTree* tree = view->TreePopup()->Tree();
    ASSERT_TRUE(ExpandAllNodes(tree));
    const std::string channelId = std::string(kGate) + "-AV-0-01";
    ASSERT_NE(FindNodeById(tree, channelId).nodeId, 0);

    sim.DropConnections();
    // Each round advances the clock once and then gives the posted notice a chance to run. At most
    // five rounds are made, so a channel that stays silent fails the check below instead of
    // looping forever.
    for (int step = 0; step < 5 && lost.told == 0; ++step) {
        clock.Advance(10001);
        DispatchUntil([&] { return lost.told > 0; }, 1);
    }
    ASSERT_EQ(lost.told, 1) << "the channel never noticed the dropped link";
    EXPECT_FALSE(view->IsInitialised());
    EXPECT_EQ(FindNodeById(tree, channelId).nodeId, 0) << "the tree still shows the CMS's devices";
    EXPECT_EQ(FindNodeById(tree, kGate).nodeId, 0);

    // The callback holds a pointer to lost, a local of this test, so it is removed before the
    // channel is released.
    channel->SetLinkLostCallback(nullptr, nullptr);
    channel->Release();
    IZevoCommand* again = ZevoCreateCommand();
    ASSERT_EQ(again->Connect("127.0.0.1", sim.Port(), 3000), 0);
    ASSERT_EQ(table->Init(again, "session-2", kDomain, "Head office", "1", "Root area", "0;2;"), 0);
    EXPECT_TRUE(ExpandAllNodes(tree));
    EXPECT_NE(FindNodeById(tree, channelId).nodeId, 0) << "the next login fills the tree again";
    // TearDown releases just the channel that command holds. The fixture's first one is therefore
    // released here and the new one put in its place, so that each is released once.
    command->Release();
    command = again;  // released after the table has closed
}

TEST_F(HisViewPanelsTest, DownloadSettingsAreLoadedAtCreationAndChangedInTheSheet) {
    const DownloadSettings& settings = view->Downloads();
    EXPECT_EQ(WideToUtf8(settings.savePath), plugin->Path() + "/download");
    EXPECT_TRUE(fs::is_directory(plugin->Path() + "/download"));
    EXPECT_EQ(settings.maxDownloads, 4);
    EXPECT_EQ(settings.fileFormat, 1);
    EXPECT_EQ(settings.promptOnCompletion, 1);

    // Command 4332 opens the sheet modally; while it runs, MKV is chosen and OK pressed.
    bool seen = false;
    // The timer is queued before the command because SendMessage does not return until the modal
    // sheet closes; the sheet's own event loop then fires it. A failed assertion in the lambda
    // leaves only the lambda, which is why seen is checked afterwards.
    QTimer::singleShot(0, [&] {
        auto* sheet = dynamic_cast<CHisConfigSheet*>(QApplication::activeModalWidget());
        ASSERT_NE(sheet, nullptr);
        seen = true;
        EXPECT_EQ(sheet->windowTitle(), "Playback settings");
        QWidget* page = sheet->DownloadPage();
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(static_cast<CZPathEdit*>(GetDlgItem(page, IDC_DLCFG_PATH))->Path().toStdString(),
                  plugin->Path() + "/download");
        EXPECT_EQ(static_cast<QComboBox*>(GetDlgItem(page, IDC_DLCFG_COUNT))->currentText(), "4");
        static_cast<QComboBox*>(GetDlgItem(page, IDC_DLCFG_FORMAT))->setCurrentIndex(1);
        SendMessage(WindowHandle(sheet), WM_COMMAND, ID_PROPSHEET_OK, 0);
    });
    SendMessage(WindowHandle(view), WM_COMMAND, kLocalSettingsButton, 0);
    EXPECT_TRUE(seen);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "OK closed the sheet";
    // The list index and the stored value differ: entry 1 of the format box is written as 0. The
    // running view keeps the 1 it loaded.
    EXPECT_STREQ(SharedTestSettings().Config()->GetValue("history", "download_format"), "0");
    EXPECT_EQ(view->Downloads().fileFormat, 1) << "the change takes effect at the next start";
}

}  // namespace his_view_panels_tests
