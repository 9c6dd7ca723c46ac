// The device tree window over the simulated CMS's organisation: a selected
// video channel reaches the search panel with its device, other nodes and a
// missing right do not, the refresh button waits for the session, and the
// window is opened, moved by its caption and sized by its edges (headless).
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <memory>

#include "command/IZevoCommand.h"
#include "common/StringUtil.h"
#include "controls/CZEdit.h"
#include "nodetree/IZNodeTree.h"
#include "platform/ui/DialogItems.h"
#include "platform/ui/WindowConstants.h"
#include "platform/ui/WindowHandle.h"
#include "platform/ui/WindowMessage.h"
#include "platform/ui/testing/QtTestEnvironment.h"
#include "plugins/hisvideo/dialogs/CDevTreeDlg.h"
#include "plugins/hisvideo/dialogs/CVideoDevDlg.h"
#include "plugins/hisvideo/tests/GateSite.h"
#include "plugins/hisvideo/tests/SearchViewFake.h"
#include "tests/support/NodeTreeTestSupport.h"
#include "tests/support/cms/CmsSimulator.h"
#include "tests/support/cms/SimDeviceHandlers.h"
#include "tests/support/cms/SimOrganisation.h"
#include "tests/support/cms/SimTreeHandlers.h"

// Named, not anonymous: the fixtures share unity batches with other tests.
namespace dev_tree_tests {

using gate_site::kDomain;
using gate_site::kGate;

// Gives each test a simulated CMS, a search panel and a device tree window that share one view.
// The window is handed the panel, so a selection in the tree can be read back from the panel.
class DevTreeDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The device has one video channel, "Gate 1", and one channel of another kind, "Gate
        // door", so the tests can tell a refused kind from an accepted one. The command is still
        // null here; TearDown releases it if it was set.
        gate_site::Serve(sim, organisation,
                         {{std::string(kGate) + "-AV-0-01", "Gate 1", 0, 0, 1},
                          {std::string(kGate) + "-AI-0-01", "Gate door", 1, 0, 1}},
                         cmssim::SimDeviceSettings{}, command);
        // A fatal assertion inside a helper ends only that helper, so SetUp has to look for it and
        // stop before it uses the command.
        if (HasFatalFailure()) return;

        panel = std::make_unique<CVideoDevDlg>(view, nullptr);
        panel->SetSession(command, "session-1");
        // The window gets a raw pointer to the panel, so the panel must exist first and outlive
        // it.
        window = std::make_unique<CDevTreeDlg>(view, nullptr, panel.get());
        ASSERT_NE(window->Tree(), nullptr);
        window->resize(260, 420);
    }
    void TearDown() override {
        // Order matters: the window goes before the panel it points to, the command is released
        // after both, and the simulator stops last.
        window.reset();
        panel.reset();
        if (command) command->Release();
        sim.Stop();
    }

    // What the view does when it gets the session; then every level is opened.
    void Initialise() {
        window->Tree()->SetShowOptions(1, 1);
        window->Tree()->Init(command, "session-1", "1", "Root area");
        // Set by hand, since the fake view stands in for the one that would track the session. The
        // refresh button looks at this flag, not at the tree.
        view.initialised = true;
        ASSERT_TRUE(ExpandAllNodes(window->Tree()));
    }

    NodeInfo Node(const std::string& id) {
        const NodeInfo found = FindNodeById(window->Tree(), id);
        // ASSERT macros need a void function, so a missing node is reported here and the record
        // with id 0 is still returned.
        EXPECT_NE(found.nodeId, 0) << "no node " << id;
        return found;
    }

    // Sends the notice as the tree would. The record lives in this frame, which is enough because
    // SendMessage returns with the handler's answer. A caller presets `result` to see whether the
    // handler changes it.
    LRESULT Notice(int event, const NodeInfo& node, int result = 0) {
        NodeTreeNotify notify{};
        notify.event = event;
        notify.node = node;
        notify.result = result;
        return SendMessage(WindowHandle(window.get()), WM_NODETREE_NOTIFY, reinterpret_cast<WPARAM>(&notify),
                           reinterpret_cast<LPARAM>(window->Tree()));
    }
    QString PanelDevice() { return static_cast<CZEdit*>(GetDlgItem(panel.get(), IDC_SEARCH_DEVICE_NAME))->text(); }

    void Mouse(QEvent::Type type, const QPoint& at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(at), QPointF(window->mapToGlobal(at)), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(window.get(), &event);
    }
    // A press at `at`, a move by `by` with the button held, a release.
    void Drag(const QPoint& at, const QPoint& by) {
        // Taken once, before the press: the window can move during the drag, and mapping again
        // would then give another point. The move and the release both use this start plus `by`.
        const QPoint globalStart = window->mapToGlobal(at);
        Mouse(QEvent::MouseButtonPress, at, Qt::LeftButton);
        QMouseEvent move(QEvent::MouseMove, QPointF(at + by), QPointF(globalStart + by), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(window.get(), &move);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at + by), QPointF(globalStart + by), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(window.get(), &release);
        // Lets queued move, resize and layout events run before the test reads any geometry.
        QApplication::processEvents();
    }

    std::shared_ptr<cmssim::SimOrganisation> organisation = std::make_shared<cmssim::SimOrganisation>();
    cmssim::CmsSimulator sim;
    IZevoCommand* command = nullptr;
    SearchViewFake view;
    std::unique_ptr<CVideoDevDlg> panel;
    std::unique_ptr<CDevTreeDlg> window;
};

TEST_F(DevTreeDlgTest, OnlyAVideoChannelReachesTheSearchPanel) {
    Initialise();
    const NodeInfo channel = Node(std::string(kGate) + "-AV-0-01");
    EXPECT_EQ(channel.kind, kNodeVideoChannel);

    // An upper node, the device itself and its non-video channel. The 7 put into the record must
    // come back untouched, so these selections leave the result alone.
    for (const std::string& id : {std::string("10"), std::string(kGate), std::string(kGate) + "-AI-0-01"}) {
        EXPECT_EQ(Notice(kNodeTreeSelect, Node(id), 7), 7) << id << ": the record's result comes back";
    }
    // Here the same preset 7 turns into 0, so the handler does write the result to refuse a drag,
    // even for a video channel.
    EXPECT_EQ(Notice(kNodeTreeBeginDrag, channel, 7), 0) << "no drags from this tree";
    // A notice without a record answers 0.
    EXPECT_EQ(SendMessage(WindowHandle(window.get()), WM_NODETREE_NOTIFY, 0, 0), 0);
    EXPECT_TRUE(PanelDevice().isEmpty());
    // None of the notices so far has sent a request, so the single one counted below belongs to
    // the channel's selection.
    EXPECT_TRUE(sim.RequestsOfType("GetGuMss").empty());

    Notice(kNodeTreeSelect, channel);
    // The panel shows the parent's name "Gate", not the channel's own "Gate 1", while the play
    // request carries both ids.
    EXPECT_EQ(PanelDevice(), "Gate") << "the channel's parent is its device";
    EXPECT_STREQ(panel->PlayRequest().channelId, (std::string(kGate) + "-AV-0-01").c_str());
    EXPECT_STREQ(panel->PlayRequest().deviceId, kGate);
    EXPECT_EQ(sim.RequestsOfType("GetGuMss").size(), 1u);
    EXPECT_TRUE(view.messages.empty());
}

TEST_F(DevTreeDlgTest, WithoutThePlaybackRightTheChannelStaysOut) {
    // Changed before the selection. The tree still loads and the channel can still be found, so
    // the right is asked for on selection and not while the tree is built.
    view.rights = "0;1;";
    Initialise();
    Notice(kNodeTreeSelect, Node(std::string(kGate) + "-AV-0-01"));
    EXPECT_TRUE(PanelDevice().isEmpty());
    ASSERT_EQ(view.messages.size(), 1u);
    EXPECT_EQ(view.messages[0].text, view.Text("public", "p_right_control"));
    // The count stays at 1 although the right is still missing, so the node's kind is decided
    // before the right is checked.
    Notice(kNodeTreeSelect, Node(kGate));
    EXPECT_EQ(view.messages.size(), 1u) << "only a channel asks for the right";
}

TEST_F(DevTreeDlgTest, RefreshWaitsForTheSession) {
    const auto treeRequests = [this] { return sim.RequestsOfType("GetAllArea").size(); };
    SendMessage(WindowHandle(window.get()), WM_COMMAND, IDC_DEVTREE_REFRESH, 0);
    EXPECT_EQ(treeRequests(), 0u) << "not initialised: nothing is asked";

    Initialise();
    const size_t before = treeRequests();
    // Loading the tree already asks for the areas, so a refresh can be recognised only as one
    // request more than this count.
    ASSERT_GT(before, 0u);
    SendMessage(WindowHandle(window.get()), WM_COMMAND, IDC_DEVTREE_REFRESH, 0);
    EXPECT_TRUE(sim.WaitForRequests("GetAllArea", before + 1, 5000)) << "the tree is fetched again";

    // Only the view's flag is cleared. The tree keeps its command and session, so it is the flag,
    // read again at this press, that holds the request back.
    view.initialised = false;  // the CMS link is lost
    const size_t after = treeRequests();
    SendMessage(WindowHandle(window.get()), WM_COMMAND, IDC_DEVTREE_REFRESH, 0);
    QApplication::processEvents();
    EXPECT_EQ(treeRequests(), after);
}

TEST_F(DevTreeDlgTest, OpenedMovedAndSizedByItsEdges) {
    // A fixed start makes the positions expected after the drags absolute.
    window->move(100, 100);
    window->show();
    QApplication::processEvents();
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::FramelessWindowHint)) << "no system frame";
    EXPECT_EQ(window->GetCaptionText(), "Device list");
    EXPECT_FALSE(window->OkButton().isVisible());
    EXPECT_FALSE(window->CancelButton().isVisible());
    QWidget* tree = WidgetFromHandle(window->Tree()->GetHwnd());
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(GetDlgCtrlID(tree), IDC_DEVTREE_TREE);
    QWidget* refresh = GetDlgItem(window.get(), IDC_DEVTREE_REFRESH);
    ASSERT_NE(refresh, nullptr);
    EXPECT_EQ(refresh->geometry().topLeft(), window->GetClientArea().topLeft());
    EXPECT_FALSE(refresh->accessibleName().isEmpty());
    EXPECT_EQ(tree->geometry(), window->TreeRect());
    EXPECT_GT(tree->geometry().top(), refresh->geometry().bottom());
    EXPECT_TRUE(window->GetClientArea().contains(tree->geometry()));
    const QImage face = window->grab().toImage();
    // Five pixels right of the button and two below its top lies the strip beside it, which must
    // be painted in this grey.
    EXPECT_EQ(face.pixelColor(refresh->geometry().right() + 5, refresh->geometry().top() + 2), QColor(179, 179, 179));
    face.save(QString(ZEVO_ARTIFACT_DIR) + "/hisvideo-device-tree.png");

    // By the caption.
    Drag(QPoint(60, 8), QPoint(30, 40));
    // (100, 100) moved by (30, 40) gives (130, 140). The unchanged size shows that a press at y =
    // 8 takes the caption and not the top edge.
    EXPECT_EQ(window->pos(), QPoint(130, 140));
    EXPECT_EQ(window->size(), QSize(260, 420));

    // By the lower right corner: the tree grows with the window.
    Drag(QPoint(259, 419), QPoint(40, 30));
    EXPECT_EQ(window->pos(), QPoint(130, 140));
    // The press was on the last pixel of a 260 by 420 window; adding (40, 30) gives 300 by 450
    // while the upper left corner stays.
    EXPECT_EQ(window->size(), QSize(300, 450));
    EXPECT_EQ(tree->geometry(), window->TreeRect());
    EXPECT_EQ(tree->width(), window->TreeRect().width());

    // By the left edge: the right edge stays.
    Drag(QPoint(0, 200), QPoint(20, 0));
    // x goes from 130 to 150 and the width from 300 to 280, so the right side stays at 430, as 130
    // + 300 = 150 + 280.
    EXPECT_EQ(window->geometry(), QRect(150, 140, 280, 450));
    EXPECT_EQ(tree->geometry(), window->TreeRect());
}

}  // namespace dev_tree_tests
