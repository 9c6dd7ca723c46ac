// The tour dialogs through their widgets over a small device tree: the four
// default tours, adding channels, devices and areas, order, removal,
// renaming, tour settings, OK and Cancel; the plan dialog starting a tour.
// The configuration dialog's pictures show it as the operator sees it: over
// its own device tree of the simulated CMS.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QTreeWidgetItemIterator>
#include <cstdlib>
#include <fstream>
#include <map>
#include <unistd.h>

#include "command/IZevoCommand.h"
#include "common/StringUtil.h"
#include "controls/CZCheckBox.h"
#include "controls/CZListCtrl.h"
#include "controls/CZTreeCtrl.h"
#include "language/IZLanguage.h"
#include "platform/Clock.h"
#include "platform/SimulatedClock.h"
#include "platform/ui/DialogItems.h"
#include "platform/ui/WindowConstants.h"
#include "platform/ui/WindowHandle.h"
#include "platform/ui/WindowMessage.h"
#include "platform/ui/testing/QtTestEnvironment.h"
#include "plugins/rtvideo/dialogs/CTourCfgDlg.h"
#include "plugins/rtvideo/dialogs/CTourPlanDlg.h"
#include "plugins/rtvideo/dialogs/ITourDialogOwner.h"
#include "plugins/rtvideo/models/CTourConfigFile.h"
#include "plugins/rtvideo/models/CTourRunner.h"
#include "plugins/rtvideo/models/TourEntryBuilder.h"
#include "plugins/rtvideo/models/TourKeyHash.h"
#include "tests/support/InstallFolder.h"
#include "tests/support/cms/CmsSimulator.h"
#include "tests/support/cms/SimOrganisation.h"
#include "tests/support/cms/SimTreeHandlers.h"

// Named, not anonymous: the fixtures share unity batches with other tests.
namespace tour_dialog_tests {

// The record starts zeroed and the texts are copied with the size of each field. All nodes share
// the domain id "1000", which is also part of an entry's key in the tour file.
NodeInfo Node(int id, NodeKind kind, const char* textId, const char* name) {
    NodeInfo node{};
    node.nodeId = id;
    node.kind = kind;
    CopyTextToField(node.id, sizeof node.id, textId);
    CopyTextToField(node.domainId, sizeof node.domainId, "1000");
    CopyTextToField(node.name, sizeof node.name, name);
    node.state = 1;
    return node;
}

// Root domain 1 > area 2 > device 3 > channels 4 (video), 5 (alarm input), 6 (video).
class SmallTree : public ITourNodeSource {
public:
    SmallTree() {
        nodes[1] = Node(1, kNodeDomain, "1000", "Head office");
        nodes[2] = Node(2, kNodeArea, "20", "East");
        nodes[3] = Node(3, kNodeDevice, "1000000000000001", "Gate");
        nodes[4] = Node(4, kNodeVideoChannel, "1000000000000001-AV-0-01", "Gate camera");
        nodes[5] = Node(5, kNodeAlarmInput, "1000000000000001-AI-0-01", "Gate contact");
        nodes[6] = Node(6, kNodeVideoChannel, "1000000000000001-AV-0-02", "Gate yard");
        // Maps child to parent. The root has no entry, which is how ParentOf comes to answer -1
        // for it.
        parents = {{2, 1}, {3, 2}, {4, 3}, {5, 3}, {6, 3}};
    }
    bool NodeOf(int id, NodeInfo& node) override {
        // Checked first because indexing the map with an unknown id would insert an empty node. On
        // false the caller's node is left as it was.
        if (!nodes.count(id)) return false;
        node = nodes[id];
        return true;
    }
    int ParentOf(int id) override { return parents.count(id) ? parents[id] : -1; }
    // Only the device lists its children, as the chain 4, 5, 6, and 0 ends it. The alarm input is
    // in the chain on purpose: leaving it out of a tour is the dialog's job.
    int FirstChildOf(int id) override { return id == 3 ? 4 : 0; }
    int NextSiblingOf(int id) override { return id == 4 ? 5 : id == 5 ? 6 : 0; }
    // The node asked about is ignored, because both video channels lie below the device, the area
    // and the root alike. TreePaths climbs through ParentOf to build the id and name paths handed
    // to the callback.
    void ChannelsBelow(const NodeInfo&, const ChannelCallback& callback) override {
        for (int id : {4, 6}) {
            std::string ids, names;
            TreePaths(*this, nodes[id], ids, names);
            callback(nodes[id], ids, names);
        }
    }
    std::map<int, NodeInfo> nodes;
    std::map<int, int> parents;
};

// Stands in for the video windows: shown maps a window index to the name of the entry last played
// there, and closing a window removes its entry.
class RecordingTourView : public ITourView {
public:
    void PlayTourNode(const TourEntry& entry, int window, int) override {
        shown[window] = TextFromField(entry.record.name, sizeof entry.record.name);
    }
    void CloseTourWindows(int window) override {
        // A negative index closes every window.
        if (window < 0)
            shown.clear();
        else
            shown.erase(window);
    }
    int TourWindowCount() override { return 4; }
    std::map<int, std::string> shown;
};

// Gives the dialogs what the video panel would: texts, view, runner and selected window. Texts
// come from the installed English language file, so the tests need that file in the install
// folder.
class EnglishTourOwner : public ITourDialogOwner {
public:
    EnglishTourOwner() : runner(clock) {
        language = ZevoCreateLanguage();
        language->Load((InstallFolder() + "tav/language/culanguage_en.xml").c_str(), TRUE);
    }
    ~EnglishTourOwner() override { language->Release(); }
    std::wstring TourText(const char* section, const char* key) override {
        return language->GetText(Utf8ToWide(section).c_str(), Utf8ToWide(key).c_str());
    }
    ITourView& TourView() override { return view; }
    CTourRunner& TourRunner() override { return runner; }
    int SelectedWindow() override { return selected; }
    CToolTipCtrl* TourToolTips() override { return nullptr; }
    IZevoCommand* TourCommand() override { return command; }
    std::string TourSessionId() override { return "session-1"; }
    std::string TourRootAreaId() override { return "1"; }
    std::string TourRootAreaName() override { return "Root area"; }

    IZLanguage* language = nullptr;
    IZevoCommand* command = nullptr;  // none: the dialog gets its nodes from the test
    // Declared before runner, which is constructed with it; members are built in this order and
    // destroyed in reverse, so the clock outlives the runner.
    SimulatedClock clock{1000};
    RecordingTourView view;
    CTourRunner runner;
    // The plan dialog starts its tour in this window, which is why the checks there look at window
    // 2.
    int selected = 2;
};

struct TourDialogFixture : ::testing::Test {
    EnglishTourOwner owner;
    std::string folder, path;
    // Borrowed from the dialog that OpenConfig returns, which owns the source. It is valid only
    // while that dialog lives.
    SmallTree* tree = nullptr;

    void SetUp() override {
        // mkdtemp writes the final name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char name[] = "/tmp/zevo-tours-XXXXXX";
        folder = ::mkdtemp(name);
        path = folder + "/cu_tourconfig.xml";
    }
    void TearDown() override { std::system(("rm -rf '" + folder + "'").c_str()); }

    std::unique_ptr<CTourCfgDlg> OpenConfig() {
        auto source = std::make_unique<SmallTree>();
        // The plain pointer is taken before the move, since source is empty afterwards.
        tree = source.get();
        auto dialog = std::make_unique<CTourCfgDlg>(owner, path, nullptr, std::move(source));
        dialog->show();
        QApplication::processEvents();
        return dialog;
    }
    // Acts like a press of the button with this id, so the dialog's command handling runs as it
    // does for the operator.
    void Command(QWidget* dialog, int id) { SendMessage(WindowHandle(dialog), WM_COMMAND, static_cast<WPARAM>(id), 0); }
    static std::vector<std::string> Children(QTreeWidgetItem* item) {
        std::vector<std::string> names;
        for (int i = 0; i < item->childCount(); ++i) names.push_back(item->child(i)->text(0).toStdString());
        return names;
    }
};


TEST_F(TourDialogFixture, WithoutAFileFourDefaultToursAndOkWritesThem) {
    auto dialog = OpenConfig();
    for (int tour = 1; tour <= 4; ++tour) {
        ASSERT_NE(dialog->TourItem(tour), nullptr);
        EXPECT_EQ(dialog->TourItem(tour)->text(0).toStdString(), "Tour" + std::to_string(tour));
    }
    EXPECT_NE(::access(path.c_str(), F_OK), 0) << "nothing reaches the disk before OK";
    Command(dialog.get(), CTourCfgDlg::kOk);
    ASSERT_EQ(::access(path.c_str(), F_OK), 0);
    // Needs the xmllint tool on the machine; exit code 0 means the written file is well-formed
    // XML.
    EXPECT_EQ(std::system(("xmllint --noout '" + path + "'").c_str()), 0);
    CTourConfigFile file(path);
    TourNodeRecord header;
    std::string ids, names;
    // A tour's own settings are stored under the header key, next to its entries. Tour 4 was never
    // touched, so its dwell of 10 is the default.
    ASSERT_EQ(file.ReadRecord(ids, names, 4, kTourHeaderKey, header), 1);
    EXPECT_EQ(+header.time, 10);
}

// Works through one dialog, so each step builds on the tree left by the one before. Before each
// change the current item is set, because it decides which tour or entry is meant.
TEST_F(TourDialogFixture, AddingOrderingRemovingAndCancel) {
    auto dialog = OpenConfig();
    CZTreeCtrl* tours = dialog->TourTree();
    tours->setCurrentItem(tours->topLevelItem(0));  // the root: entries go to tour 1
    dialog->AddNode(tree->nodes[4]);
    dialog->AddNode(tree->nodes[4]);  // twice: listed once
    EXPECT_EQ(Children(dialog->TourItem(1)), (std::vector<std::string>{"Gate camera"}));
    tours->setCurrentItem(dialog->TourItem(2));
    dialog->AddNode(tree->nodes[3]);  // a device: its video channels only, in order
    EXPECT_EQ(Children(dialog->TourItem(2)), (std::vector<std::string>{"Gate camera", "Gate yard"}));
    tours->setCurrentItem(dialog->TourItem(3));
    dialog->AddNode(tree->nodes[2]);  // an area
    EXPECT_EQ(Children(dialog->TourItem(3)).size(), 2u);

    // The first entry cannot move up; moving it down keeps it selected.
    tours->setCurrentItem(dialog->TourItem(2)->child(0));
    dialog->MoveSelected(true);
    EXPECT_EQ(Children(dialog->TourItem(2)), (std::vector<std::string>{"Gate camera", "Gate yard"}));
    dialog->MoveSelected(false);
    EXPECT_EQ(Children(dialog->TourItem(2)), (std::vector<std::string>{"Gate yard", "Gate camera"}));
    EXPECT_EQ(tours->currentItem()->text(0), "Gate camera");
    // Read from the dialog's unsaved file model, not from the disk, to show that a move changes
    // both the tree and the data behind it.
    std::vector<std::string> order;
    dialog->File().EnumEntries(2, [&](const TourNodeRecord& r, const std::string&, const std::string&) {
        order.push_back(TextFromField(r.name, sizeof r.name));
    });
    EXPECT_EQ(order, (std::vector<std::string>{"Gate yard", "Gate camera"})) << "the file follows the tree";

    // The moved "Gate camera" is still the current item, so that entry goes and "Gate yard" stays.
    dialog->RemoveSelected();
    EXPECT_EQ(Children(dialog->TourItem(2)), (std::vector<std::string>{"Gate yard"}));
    // With a tour selected instead of an entry, removal empties the tour but keeps the tour
    // itself.
    tours->setCurrentItem(dialog->TourItem(3));
    dialog->RemoveSelected();
    EXPECT_TRUE(Children(dialog->TourItem(3)).empty());

    Command(dialog.get(), CTourCfgDlg::kCancel);
    EXPECT_NE(::access(path.c_str(), F_OK), 0) << "Cancel leaves the disk untouched";
}

TEST_F(TourDialogFixture, NamesSettingsAndSave) {
    {
        auto dialog = OpenConfig();
        // Typing a name: at most 21 characters are taken.
        QTreeWidgetItem* item = dialog->TourItem(1);
        // Setting the item's text stands for the operator's edit. This name has 28 characters, and
        // the stored one ends after the 21st, at "ea".
        item->setText(0, "Night round of the east gate");
        dialog->SetTourParams(1, 3, 2);  // a dwell of 3 is stored as 5
        dialog->TourTree()->setCurrentItem(item);
        dialog->AddNode(tree->nodes[6]);
        Command(dialog.get(), CTourCfgDlg::kOk);
    }
    CTourConfigFile file(path);
    TourNodeRecord header;
    std::string ids, names;
    ASSERT_EQ(file.ReadRecord(ids, names, 1, kTourHeaderKey, header), 1);
    EXPECT_EQ(TextFromField(header.name, sizeof header.name), "Night round of the ea");
    EXPECT_EQ(+header.time, 5);
    EXPECT_EQ(header.streamLevel, 2);
    TourNodeRecord entry;
    // An entry's key is the hash of its channel id followed directly by its domain id, here
    // "...-AV-0-02" and "1000". Any change to that order would make entries in existing files
    // impossible to find.
    const uint32_t key = TourKeyHash("1000000000000001-AV-0-021000");
    ASSERT_EQ(file.ReadRecord(ids, names, 1, key, entry), 1);
    // The paths run from the root domain through area and device to the channel, joined by
    // backslashes.
    EXPECT_EQ(ids, "1000\\20\\1000000000000001\\1000000000000001-AV-0-02");
    EXPECT_EQ(names, "Head office\\East\\Gate\\Gate yard");
    // A new entry starts with its own dwell of 10, although the tour's was set to 5 before the
    // entry was added.
    EXPECT_EQ(+entry.time, 10);
}

TEST_F(TourDialogFixture, PlanDialogStartsTheChosenTour) {
    {
        auto dialog = OpenConfig();
        dialog->TourTree()->setCurrentItem(dialog->TourItem(2));
        dialog->AddNode(tree->nodes[3]);
        Command(dialog.get(), CTourCfgDlg::kOk);
    }
    // The plan dialog gets its tours from the file at this path, so the configuration had to be
    // saved with OK first.
    CTourPlanDlg plan(owner, path, nullptr);
    plan.show();
    QApplication::processEvents();
    auto* tours = static_cast<QComboBox*>(GetDlgItem(&plan, CTourPlanDlg::kTours));
    ASSERT_EQ(tours->count(), 4);
    // The box counts from 0, so index 1 is tour 2, the one filled above.
    tours->setCurrentIndex(1);
    auto* list = static_cast<CZListCtrl*>(GetDlgItem(&plan, CTourPlanDlg::kEntries));
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(1)->text(0), "2");
    EXPECT_EQ(list->topLevelItem(1)->text(1), "Gate yard");
    plan.grab().save(QString::fromStdString(std::string(ZEVO_ARTIFACT_DIR) + "/tour-plan.png"));

    Command(&plan, CTourPlanDlg::kStart);
    EXPECT_FALSE(plan.isVisible());
    EXPECT_TRUE(owner.runner.IsWindowToured(2)) << "the selected window";
    // The first entry is shown at once on start, without a poll.
    EXPECT_EQ(owner.view.shown[2], "Gate camera");
    // The entries dwell for 10 seconds, and 10000 on the simulated clock passes that time without
    // waiting. The clock alone changes nothing: the runner moves on when it is polled.
    owner.clock.Advance(10000);
    owner.runner.Poll();
    EXPECT_EQ(owner.view.shown[2], "Gate yard");
}

// The dialog as the operator meets it: its own device tree over the
// simulated CMS beside the tours; a channel chosen in the tree and added with
// the arrow button. Its pictures, empty and filled, go to the test artifacts.
TEST_F(TourDialogFixture, TheDialogOverItsOwnDeviceTreeAsPictured) {
    auto organisation = std::make_shared<cmssim::SimOrganisation>();
    organisation->SetOwnDomain("1000", "Head office", "1", "Root area");
    organisation->AddArea({"20", "East", "1000", ""});
    cmssim::SimDevice gate;
    gate.id = "1000000000000001";
    gate.name = "Gate";
    gate.areaId = "20";
    gate.state = 1;
    gate.channels = {{"1000000000000001-AV-0-01", "Gate camera", 0, 0, 1},
                     {"1000000000000001-AV-0-02", "Gate yard", 0, 0, 2}};
    organisation->AddDevice(gate);
    cmssim::CmsSimulator sim;
    // The handlers are in place before the simulator starts, so the first request already finds
    // the tree.
    cmssim::InstallTreeHandlers(sim, organisation);
    ASSERT_TRUE(sim.Start()) << sim.LastError();
    // Set before the dialog is built. Without a node source passed in, the dialog makes its own
    // device tree from the owner's command.
    owner.command = ZevoCreateCommand();
    ASSERT_NE(owner.command, nullptr);
    ASSERT_EQ(owner.command->Connect("127.0.0.1", sim.Port(), 3000), 0);
    {
        CTourCfgDlg dialog(owner, path, nullptr);
        dialog.show();
        QApplication::processEvents();
        auto* devices = GetDlgItem(&dialog, CTourCfgDlg::kDeviceTree);
        ASSERT_NE(devices, nullptr) << "no device tree";
        // The control with this id wraps the actual tree widget, so the search goes to its
        // children.
        auto* items = devices->findChild<QTreeWidget*>();
        ASSERT_NE(items, nullptr);
        // Every level opened, as the operator opens them.
        for (bool grew = true; grew;) {
            grew = false;
            for (QTreeWidgetItemIterator it(items); *it; ++it)
                if (!(*it)->isExpanded()) {
                    (*it)->setExpanded(true);
                    grew = true;
                }
        }
        // Exactly one match also shows that opening the levels did not list the channel twice.
        const QList<QTreeWidgetItem*> found = items->findItems("Gate yard", Qt::MatchRecursive);
        ASSERT_EQ(found.size(), 1) << "the device tree shows no Gate yard";
        dialog.grab().save(QString::fromStdString(std::string(ZEVO_ARTIFACT_DIR) + "/tour-config-empty.png"));

        // Adding uses two selections, the tour here and the device tree's current item next; both
        // must be set before the button is pressed.
        dialog.TourTree()->setCurrentItem(dialog.TourItem(2));
        items->setCurrentItem(found[0]);
        Command(&dialog, CTourCfgDlg::kAdd);
        EXPECT_EQ(Children(dialog.TourItem(2)), (std::vector<std::string>{"Gate yard"}));
        dialog.grab().save(QString::fromStdString(std::string(ZEVO_ARTIFACT_DIR) + "/tour-config-filled.png"));
        Command(&dialog, CTourCfgDlg::kCancel);
    }
    // Released after the dialog's scope has ended, because the dialog uses the connection until
    // then. The pointer is cleared so the owner cannot hand out a released command, and the
    // simulator stops last.
    owner.command->Release();
    owner.command = nullptr;
    sim.Stop();
}

}  // namespace tour_dialog_tests
