// Tree windows offscreen over the simulated CMS: filling, expanding on demand,
// two windows sharing one model, locating, the mouse notices and a drag.
#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTreeWidgetItem>

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "common/StringUtil.h"
#include "controls/CZTreeCtrl.h"
#include "nodetree/CNodeTreeWnd.h"
#include "nodetree/tests/NodeTreeTestSupport.h"
#include "platform/ui/MessageHandler.h"
#include "platform/ui/WindowHandle.h"
#include "platform/ui/WindowMessage.h"
#include "platform/ui/testing/QtTestEnvironment.h"
#include "tests/support/cms/HeldAnswer.h"

namespace {

// The owner of the trees: records every notice and answers BeginDrag.
class Owner {
public:
    Owner() {
        widget.resize(400, 600);
        // The tree sends a pointer to its notice in wParam and itself in lParam. Messages of other
        // kinds are answered with 0 and leave no record.
        SetMessageHandler(&widget, [this](UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
            if (msg != WM_NODETREE_NOTIFY) return 0;
            auto* notify = reinterpret_cast<NodeTreeNotify*>(wParam);
            // The notice is copied because tests read it long after the message has returned. The
            // copy is taken before the answer is written below, so a recorded BeginDrag holds the
            // result as the tree sent it, not dragAnswer.
            notices.push_back(*notify);
            senders.push_back(reinterpret_cast<IZNodeTree*>(lParam));
            if (notify->event == kNodeTreeBeginDrag) notify->result = dragAnswer;
            return 0;
        });
    }
    std::vector<int32_t> Events() const {
        std::vector<int32_t> events;
        for (const NodeTreeNotify& notice : notices) events.push_back(notice.event);
        return events;
    }
    HWND Handle() { return WindowHandle(&widget); }

    QWidget widget;
    std::vector<NodeTreeNotify> notices;
    std::vector<IZNodeTree*> senders;
    // Zero refuses a drag; a test that wants the drag accepted puts a window handle here.
    int32_t dragAnswer = 0;
};

// Serves domain 1000 with root area 1. Area 10 holds the gate encoder; area 11 holds the NVR and
// sub-area 12, which has one online and one offline device. Domain 2000 is a branch with a root
// area and no devices. That makes 2 + 2 + 1 + 1 = 6 video channels and one alarm input, numbers
// the tests below rely on.
class NodeTreeWndTest : public OrganisationFixture {
protected:
    void SetUp() override {
        organisation->AddArea({"10", "North gate", kDomain, ""});
        organisation->AddArea({"11", "停车场", kDomain, ""});
        organisation->AddArea({"12", "Level 2 二层", kDomain, "11"});
        cmssim::SimDevice gate = Device("PU00000000000001", "10", 2);
        gate.name = "Gate encoder";
        // Differs from the channel's position, so a numbered label shows whether the number or the
        // position was used.
        gate.channels[0].number = 7;
        gate.channels.push_back({"PU00000000000001-AI-0-01", "门磁 sensor", 1, 0, 0});
        organisation->AddDevice(gate);
        cmssim::SimDevice park = Device("PU00000000000002", "11", 2);
        park.name = "停车场 NVR";
        organisation->AddDevice(park);
        organisation->AddDevice(Device("PU00000000000003", "12", 1));
        organisation->AddDevice(Device("PU00000000000004", "12", 1, 0));
        organisation->AddDomain({"2000", "分公司 Branch", kDomain, 1, 1}, "21", "Branch root");
        Serve();
    }
    void TearDown() override {
        trees.clear();  // windows go before the channel they use
        OrganisationFixture::TearDown();
    }
    // Creates a window that the trees vector owns, so callers keep a plain pointer that is good
    // until trees is cleared. Pass false to set options before calling Init yourself.
    CNodeTreeWnd* NewTree(bool init = true) {
        auto* tree = static_cast<CNodeTreeWnd*>(ZevoCreateNodeTree());
        RECT rect{0, 0, 300, 500};
        EXPECT_EQ(tree->Create(owner.Handle(), &rect, 3001), 0);
        trees.emplace_back(tree);
        tree->SetText("admin", 1);
        tree->SetText(kDomain, 2);
        // This text becomes the label of the top item.
        tree->SetText("总部 Head office", 3);
        if (init) tree->Init(command, "session-1", "1", "Root area");
        return tree;
    }
    // The node's id in the shared model, 0 when it has none.
    int NodeIdOf(const char* id, const char* domain = kDomain) {
        CManageNodeTreeWnd* model = CManageNodeTreeWnd::GetInstance();
        const ModelNode* node = model->FindNode(domain, id);
        // The id is copied out before Release, since the node belongs to the model.
        const int nodeId = node ? node->info.nodeId : 0;
        model->Release();
        return nodeId;
    }
    // Returns null both when the model has no such node and when this window has no item for it,
    // so a null result alone does not tell which of the two lost it.
    QTreeWidgetItem* ItemOf(CNodeTreeWnd* tree, const char* id, const char* domain = kDomain) {
        const int nodeId = NodeIdOf(id, domain);
        return nodeId ? tree->FindItem(nodeId) : nullptr;
    }
    // A null item gives an empty list, just like an item without children.
    std::vector<std::string> Labels(QTreeWidgetItem* item) {
        std::vector<std::string> labels;
        for (int i = 0; item && i < item->childCount(); ++i) labels.push_back(item->child(i)->text(0).toStdString());
        return labels;
    }
    // Delivers the event straight to the viewport, where Qt item views receive the mouse.
    // sendEvent returns after the handlers have run, so notices can be checked on the next line.
    // The argument button is the one that changed, and buttons are those held afterwards: a drag
    // move passes NoButton and LeftButton, a release LeftButton and NoButton.
    void Mouse(CNodeTreeWnd* tree, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QWidget* viewport = tree->Tree()->viewport();
        QMouseEvent event(type, pos, viewport->mapToGlobal(pos), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    }
    // The point is in viewport coordinates, as Mouse expects. The item must be on view, since Qt
    // gives an empty rectangle for one inside a collapsed parent.
    QPoint CentreOf(CNodeTreeWnd* tree, QTreeWidgetItem* item) { return tree->Tree()->visualItemRect(item).center(); }

    // Declared before trees: members are destroyed in reverse order, so windows still in the
    // vector would go before the widget they were created on.
    Owner owner;
    std::vector<std::unique_ptr<CNodeTreeWnd>> trees;
};

TEST_F(NodeTreeWndTest, FillsTopLevelAndExpandsOnDemand) {
    CNodeTreeWnd* tree = NewTree();
    QTreeWidgetItem* top = tree->Tree()->topLevelItem(0);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->text(0).toStdString(), "总部 Head office");
    EXPECT_TRUE(top->isExpanded());
    EXPECT_EQ(Labels(top), (std::vector<std::string>{"Root area", "分公司 Branch"}));
    EXPECT_EQ(Count("GetDeviceList"), 0u) << "areas load when first expanded";

    QTreeWidgetItem* rootArea = top->child(0);
    rootArea->setExpanded(true);  // the operator's expand
    EXPECT_EQ(Labels(rootArea), (std::vector<std::string>{"North gate", "停车场"}));
    QTreeWidgetItem* gate = rootArea->child(0);
    gate->setExpanded(true);
    EXPECT_EQ(Labels(gate), std::vector<std::string>{"Gate encoder"});
    QTreeWidgetItem* device = gate->child(0);
    // The button has to show before the device has channel items, otherwise the operator could not
    // open it.
    EXPECT_EQ(device->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    device->setExpanded(true);
    EXPECT_EQ(Labels(device), (std::vector<std::string>{"Camera 1", "Camera 2", "门磁 sensor"}));
}

// An area opened by the operator waits for the CMS (its sub-areas, then its
// devices); a new login inside that wait rebuilds the tree and frees the
// item: the expand goes on with the item found again, and the new login's
// tree opens as ever.
TEST_F(NodeTreeWndTest, AnExpandWaitingForTheCmsOutlivesANewLogin) {
    // Each round holds back a different answer, so the login lands once in the wait for the
    // sub-areas and once in the wait for the devices.
    for (const char* type : {"GetAllArea", "GetDeviceList"}) {
        SCOPED_TRACE(type);
        CNodeTreeWnd* tree = NewTree();
        QTreeWidgetItem* rootArea = tree->Tree()->topLevelItem(0)->child(0);
        ASSERT_NE(rootArea, nullptr);
        // The first callback starts the expand and the second logs in again during the wait. The
        // login frees rootArea, so the pointer must not be used after this call; the checks start
        // again from the top item.
        EXPECT_TRUE(cmssim::RunInsideHeldAnswer(
            sim, type, [&] { rootArea->setExpanded(true); },
            [&] { tree->Init(command, "session-2", "1", "Root area"); }));
        DispatchPending();
        QTreeWidgetItem* top = tree->Tree()->topLevelItem(0);
        ASSERT_NE(top, nullptr);
        top->child(0)->setExpanded(true);
        EXPECT_EQ(Labels(top->child(0)), (std::vector<std::string>{"North gate", "停车场"}));
        // Leaves no window of this round sharing the model with the next one, whose expand has to
        // send its request for there to be an answer to hold.
        trees.clear();
    }
}

TEST_F(NodeTreeWndTest, ADeepNameShowsInFullWithTheViewScrollingSideways) {
    CNodeTreeWnd* tree = NewTree();
    tree->resize(120, 300);  // narrower than a camera's place four levels down
    owner.widget.show();
    QTreeWidgetItem* item = tree->Tree()->topLevelItem(0);
    for (int level = 0; level < 3; ++level) {  // root area, North gate, Gate encoder
        ASSERT_NE(item, nullptr);
        item = item->child(0);
        ASSERT_NE(item, nullptr);
        // Expanding fills the item, which is what gives the next pass, and the camera lookup after
        // the loop, a first child.
        item->setExpanded(true);
    }
    QTreeWidgetItem* camera = item->child(0);
    ASSERT_NE(camera, nullptr);
    // Qt postpones item layout and scroll bar ranges to the event loop, so the geometry below is
    // read only after the events have run.
    QCoreApplication::processEvents();
    const CZTreeCtrl& view = *tree->Tree();
    // A lower bound, with no margins counted, hence the comparison by "at least".
    const int needed = view.iconSize().width() + view.fontMetrics().horizontalAdvance(camera->text(0));
    EXPECT_GE(view.visualItemRect(camera).width(), needed) << camera->text(0).toStdString() << " is shortened";
    EXPECT_GT(view.horizontalScrollBar()->maximum(), 0) << "the view scrolls to the rest";
}

TEST_F(NodeTreeWndTest, OptionsShapeTheItems) {
    CNodeTreeWnd* tree = NewTree(false);
    // Both options are set before Init so that the first fill already follows them.
    tree->SetShowOptions(0, 1);
    tree->SetLabelMode(1, nullptr, 0);
    tree->Init(command, "session-1", "1", "Root area");
    QTreeWidgetItem* rootArea = tree->Tree()->topLevelItem(0)->child(0);
    tree->PopulateItem(rootArea, true);
    tree->PopulateItem(rootArea->child(0), true);
    QTreeWidgetItem* device = rootArea->child(0)->child(0);
    tree->PopulateItem(device, true);
    // The 7 given in SetUp is padded to 007, while the second channel keeps its own number 2. The
    // alarm input is missing because of the show options.
    EXPECT_EQ(Labels(device), (std::vector<std::string>{"[007] Camera 1", "[002] Camera 2"})) << "video only, numbered";

    // Offline devices show no expand button unless expandOffline is set.
    QTreeWidgetItem* park = rootArea->child(1);
    tree->PopulateItem(park, true);
    // Sub-areas come before devices, so the first child of area 11 is area 12 and not the NVR.
    QTreeWidgetItem* level2 = park->child(0);
    tree->PopulateItem(level2, true);
    ASSERT_EQ(level2->childCount(), 2);
    EXPECT_EQ(level2->child(0)->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    EXPECT_NE(level2->child(1)->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    // Filling the offline device directly, without its button, must add nothing either.
    tree->PopulateItem(level2->child(1), true);
    EXPECT_EQ(level2->child(1)->childCount(), 0);

    // A device going offline loses its items; coming back shows its button again.
    EXPECT_EQ(tree->SetNodeState("PU00000000000001", kDomain, 0, nullptr), 1);
    // The device pointer is still used here, so a change of state has to keep the item itself and
    // drop just its children.
    EXPECT_EQ(device->childCount(), 0);
    EXPECT_NE(device->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    EXPECT_EQ(tree->SetNodeState("PU00000000000001", kDomain, 1, nullptr), 1);
    EXPECT_EQ(device->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    EXPECT_EQ(device->text(0).toStdString(), "Gate encoder");
}

TEST_F(NodeTreeWndTest, TwoWindowsShareOneModel) {
    CNodeTreeWnd* first = NewTree();
    const size_t requests = sim.Requests().size();
    CNodeTreeWnd* second = NewTree();
    EXPECT_EQ(sim.Requests().size(), requests) << "the second window reuses the nodes";
    first->PopulateItem(first->Tree()->topLevelItem(0)->child(0), true);
    second->PopulateItem(second->Tree()->topLevelItem(0)->child(0), true);
    // The first window's fill put the areas and devices into the shared model, and the second was
    // filled from there without a request of its own.
    EXPECT_EQ(Count("GetDeviceList"), 1u);
    EXPECT_EQ(Labels(second->Tree()->topLevelItem(0)->child(0)), (std::vector<std::string>{"North gate", "停车场"}));

    // Removal reaches both windows.
    QTreeWidgetItem* inSecond = ItemOf(second, "10");
    ASSERT_NE(inSecond, nullptr);
    EXPECT_EQ(first->RemoveNode("10", kDomain, nullptr), 1);
    EXPECT_EQ(ItemOf(second, "10"), nullptr);
    // Needed besides the null check above: ItemOf returns null as soon as the model drops the
    // node, even if the window still showed the item. The labels prove that the item went too.
    EXPECT_EQ(Labels(second->Tree()->topLevelItem(0)->child(0)), std::vector<std::string>{"停车场"});

    // A removed domain stays, offline and empty, in every window.
    QTreeWidgetItem* branch = ItemOf(second, "2000", "2000");
    ASSERT_NE(branch, nullptr);
    second->PopulateItem(branch, true);
    EXPECT_EQ(branch->childCount(), 1);
    EXPECT_EQ(first->RemoveNode("2000", "2000", nullptr), 1);
    // Comparing pointers shows that the item was kept rather than made anew, so branch may still
    // be read below.
    EXPECT_EQ(ItemOf(second, "2000", "2000"), branch);
    EXPECT_EQ(branch->childCount(), 0);
    EXPECT_FALSE(branch->isExpanded());
    EXPECT_NE(branch->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);

    // Clear leaves the other window inactive until Reload rebuilds both.
    first->Clear();
    EXPECT_EQ(first->Tree()->topLevelItemCount(), 0);
    first->Reload();
    EXPECT_EQ(first->Tree()->topLevelItemCount(), 1);
    EXPECT_EQ(second->Tree()->topLevelItemCount(), 1);
}

TEST_F(NodeTreeWndTest, LocateFetchesEachLevelAndSelects) {
    CNodeTreeWnd* tree = NewTree();
    // The mouse rests over the tree: locating still selects the located node.
    QWidget* viewport = tree->Tree()->viewport();
    const QPoint onTop = tree->Tree()->visualItemRect(tree->Tree()->topLevelItem(0)).center();
    QMouseEvent move(QEvent::MouseMove, onTop, viewport->mapToGlobal(onTop), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    // The path lists ids from the domain down, separated by backslashes: domain 1000, root area 1,
    // areas 11 and 12, the device, then its channel. Nothing below the root area has been opened
    // yet, so each area on the way must be loaded first.
    tree->LocateNode(kDomain, "", 0, L"1000\\1\\11\\12\\PU00000000000003\\PU00000000000003-AV-0-01");
    NodeInfo selected{};
    ASSERT_EQ(tree->GetSelectedNode(&selected), 1);
    EXPECT_STREQ(selected.id, "PU00000000000003-AV-0-01");
    EXPECT_EQ(Count("GetDeviceList"), 3u);  // root area, 11, 12
    EXPECT_TRUE(owner.notices.empty()) << "a selection not made by the mouse is not reported";

    // The path is good as far as area 10 and fails at its last step, so a partial match must not
    // move the selection either.
    tree->LocateNode(kDomain, "", 0, L"1000\\1\\10\\nowhere");
    EXPECT_EQ(tree->GetSelectedNode(&selected), 1);
    EXPECT_STREQ(selected.id, "PU00000000000003-AV-0-01") << "an unknown target changes nothing";
}

TEST_F(NodeTreeWndTest, MouseNoticesAndDrag) {
    CNodeTreeWnd* tree = NewTree();
    tree->Tree()->resize(300, 500);
    QTreeWidgetItem* top = tree->Tree()->topLevelItem(0);
    QTreeWidgetItem* rootArea = top->child(0);
    const QPoint at = CentreOf(tree, rootArea);

    Mouse(tree, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    Mouse(tree, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(owner.Events(), std::vector<int32_t>{kNodeTreeSelect});
    EXPECT_TRUE(rootArea->isExpanded()) << "selecting fills and expands";
    EXPECT_STREQ(owner.notices[0].node.name, "Root area");
    // The cast gives the interface pointer, the form in which the owner recorded the sender.
    EXPECT_EQ(owner.senders[0], static_cast<IZNodeTree*>(tree));

    // Clicking the selected item reports it again.
    Mouse(tree, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    Mouse(tree, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(owner.Events(), (std::vector<int32_t>{kNodeTreeSelect, kNodeTreeSelect}));

    // A refused drag captures nothing.
    owner.notices.clear();
    QTreeWidgetItem* gate = rootArea->child(0);
    // Taken after the click has expanded the root area; before that the gate had no item to
    // measure. The point is reused below, which works while the rows above it stay as they are.
    const QPoint from = CentreOf(tree, gate);
    Mouse(tree, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    // The left button stays held during the move, and 20 pixels is beyond Qt's default drag start
    // distance of 10.
    Mouse(tree, QEvent::MouseMove, from + QPoint(0, 20), Qt::NoButton, Qt::LeftButton);
    EXPECT_FALSE(tree->IsDragging());
    Mouse(tree, QEvent::MouseButtonRelease, from + QPoint(0, 20), Qt::LeftButton, Qt::NoButton);
    ASSERT_FALSE(owner.notices.empty());
    // BeginDrag being the last notice proves that the refused drag sent no move or drop, even on
    // release.
    EXPECT_EQ(owner.notices.back().event, kNodeTreeBeginDrag);

    // An accepted drag reports its moves and the drop with the dragged node.
    owner.notices.clear();
    QWidget target;
    owner.dragAnswer = static_cast<int32_t>(reinterpret_cast<intptr_t>(WindowHandle(&target)));
    Mouse(tree, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    Mouse(tree, QEvent::MouseMove, from + QPoint(0, 20), Qt::NoButton, Qt::LeftButton);
    EXPECT_TRUE(tree->IsDragging());
    Mouse(tree, QEvent::MouseMove, from + QPoint(40, 60), Qt::NoButton, Qt::LeftButton);
    Mouse(tree, QEvent::MouseButtonRelease, from + QPoint(40, 60), Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(tree->IsDragging());
    std::vector<int32_t> events = owner.Events();
    // Guards the index below: size() is unsigned, so size() - 3 would wrap round on a shorter
    // list. Counting from the end leaves room for a selection notice sent by the press.
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events[events.size() - 3], kNodeTreeBeginDrag);
    EXPECT_EQ(events[events.size() - 2], kNodeTreeDragMove);
    EXPECT_EQ(events.back(), kNodeTreeDrop);
    const NodeTreeNotify& drop = owner.notices.back();
    // The notice carries the node picked up at the press, not whatever lies under the drop point.
    EXPECT_STREQ(drop.node.name, "North gate");
    const QPoint screen = tree->Tree()->viewport()->mapToGlobal(from + QPoint(40, 60));
    // The unary plus passes a temporary value, so the macro binds no reference to the field
    // itself, which a packed struct would not allow.
    EXPECT_EQ(+drop.point.x, screen.x());
    EXPECT_EQ(+drop.point.y, screen.y());
    EXPECT_EQ(+drop.result, 0);

    // Right click selects and reports the screen position; double click reports the selection.
    owner.notices.clear();
    Mouse(tree, QEvent::MouseButtonPress, from, Qt::RightButton, Qt::RightButton);
    ASSERT_FALSE(owner.notices.empty());
    EXPECT_EQ(owner.notices.back().event, kNodeTreeRightClick);
    Mouse(tree, QEvent::MouseButtonDblClick, from, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(owner.notices.back().event, kNodeTreeDoubleClick);
    EXPECT_STREQ(owner.notices.back().node.name, "North gate");
}

TEST_F(NodeTreeWndTest, WorkerThreadCallsRunOnTheUserInterfaceThread) {
    CNodeTreeWnd* tree = NewTree();
    tree->PopulateItem(tree->Tree()->topLevelItem(0)->child(0), true);
    // The device needs an item in this window, or the last check would go through a null pointer.
    tree->PopulateItem(ItemOf(tree, "10"), true);
    // Starts at -1, so a call that never stored its result cannot be taken for one that returned 0
    // or 1.
    std::atomic<int> result{-1};
    std::atomic<bool> done{false};
    std::thread worker([&] {
        NodeInfo out{};
        result = tree->SetNodeState("PU00000000000001", kDomain, 0, &out);
        // Set after result, so once the pump below sees it the result is final.
        done = true;
    });
    // The worker's call needs this thread to handle its messages, so joining first would leave
    // both threads waiting for each other.
    PumpUntil([&] { return done.load(); });
    worker.join();
    EXPECT_EQ(result, 1);
    EXPECT_EQ(ItemOf(tree, "PU00000000000001")->childCount(), 0);
}

TEST_F(NodeTreeWndTest, EnumerationFillsTheBranchAndScreenshot) {
    CNodeTreeWnd* tree = NewTree();
    NodeInfo root{};
    tree->GetRootNode(&root);
    // Static, because the callback is a lambda without captures and can reach no local variable.
    // The reset on the next line matters when the test is repeated in one process.
    static int channels = 0;
    channels = 0;
    tree->EnumChannels(
        &root, [](const NodeInfo*, const char*, const char*, int, int) { ++channels; }, 0, 0);
    // 2 + 2 + 1 + 1: the offline device's channel counts, the alarm input does not. No area was
    // expanded beforehand, so the enumeration has to load the levels itself.
    EXPECT_EQ(channels, 6) << "every video channel of our domain and the branch";
    static int children = 0;
    children = 0;
    // The device has a node id by now because the enumeration above loaded it into the model; no
    // window item is needed.
    const int listed = tree->EnumChildren(
        NodeIdOf("PU00000000000001"), 1, [](const NodeInfo*, const char*, const char*, int, int) { ++children; }, 0, 0);
    EXPECT_EQ(listed, 3);
    EXPECT_EQ(children, 2) << "the alarm input is skipped but counted";

    owner.widget.show();
    tree->Tree()->expandAll();
    // Saving an image does not create missing folders, so the folder is made first.
    QDir().mkpath(ZEVO_ARTIFACT_DIR);
    EXPECT_TRUE(owner.widget.grab().save(QString(ZEVO_ARTIFACT_DIR) + "/node_tree.png"));
}

}  // namespace
