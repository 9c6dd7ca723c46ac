// The device-status tab headless with the shipped English texts, against the
// simulated CMS serving its sample organisation: the table through its
// interface, the region tree and device icons, online notices (coalesced
// into one summary per tick), child-domain notices, a failed device load,
// tree levels and device lists read on the worker (held answers, a CMS that
// over-announces), the region information dialog, and closing while notices
// are under way.
// Screenshots go to the test artifacts.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTimer>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "command/IZevoCommand.h"
#include "platform/ProfileFile.h"
#include "platform/ui/DialogItems.h"
#include "platform/ui/WaitHold.h"
#include "platform/ui/WindowMessage.h"
#include "platform/ui/testing/QtTestEnvironment.h"
#include "plugins/api/ClientRecords.h"
#include "plugins/devstatus/CDevStatusTable.h"
#include "plugins/devstatus/dialogs/CRegionUnitsInfoDlg.h"
#include "plugins/devstatus/view/CDevStatusWnd.h"
#include "tests/support/PluginTestSupport.h"
#include "tests/support/cms/CmsSimulator.h"
#include "tests/support/cms/ConnectedChannel.h"
#include "tests/support/cms/HeldAnswer.h"
#include "tests/support/cms/SimConfigFile.h"
#include "tests/support/cms/SimDevStatusStore.h"
#include "tests/support/cms/SimEndlessList.h"
#include "tests/support/cms/SimTreeHandlers.h"

namespace {

void Save(QWidget* widget, const char* name) {
    widget->grab().save(QString::fromStdString(std::string(ZEVO_ARTIFACT_DIR) + "/" + name));
}

cmssim::SimConfigFile SampleSite() {
    std::string error;
    auto config =
        cmssim::SimConfigFile::Load(std::string(ZEVO_SOURCE_DIR) + "/tests/support/cms/cms_simulator.xml", error);
    EXPECT_TRUE(config.has_value()) << error;
    return config ? *config : cmssim::SimConfigFile();
}

QTreeWidgetItem* ChildNamed(QTreeWidgetItem* parent, const char* name) {
    for (int i = 0; parent && i < parent->childCount(); ++i)
        if (parent->child(i)->text(0) == name) return parent->child(i);
    return nullptr;
}

PuOnlineState OnlineRecord(const char* puId, int state) {
    PuOnlineState record;
    std::memset(&record, 0, sizeof record);
    std::strcpy(record.puid, puId);
    std::strcpy(record.domainId, "1000");
    record.puState = state;
    return record;
}

ChildDomainState DomainRecord(const char* domainId, int state) {
    ChildDomainState record;
    std::memset(&record, 0, sizeof record);
    record.kind = kDomainNodeKind;
    std::strcpy(record.nodeId, domainId);
    std::strcpy(record.domainId, domainId);
    record.childState = state;
    return record;
}

std::string RowName(QListWidget* list, int row) {
    return list->item(row)->data(Qt::AccessibleTextRole).toString().toStdString();
}

}  // namespace

class DevStatusWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        LoadEnglishTexts();
        site.ApplyTo(sim);
        ASSERT_TRUE(sim.Start()) << sim.LastError();
        ASSERT_NO_FATAL_FAILURE(ConnectChannel(sim, channel));
        ASSERT_TRUE(ProfileFile(DefaultProfilePath()).SetString("CU_LOGIN", "LOGIN_USER", "watcher"));
    }
    void TearDown() override {
        if (table) table->Close();
        if (channel) channel->Release();
    }
    // Creates and logs in the tab; waits for the tree's first display.
    void OpenTab() {
        table = new CDevStatusTable();
        const RECT rect{0, 0, 900, 500};
        ASSERT_EQ(table->Create(nullptr, &rect, 0), 0);
        ASSERT_EQ(table->Init(channel, "session-1", "1000", "Simulated domain", "1", "Root area", "0;8;"), 0);
        view = static_cast<CDevStatusTable*>(table)->View();
        wnd = view->Wnd();
        ASSERT_TRUE(WaitForTree());
        root = wnd->RegionTree()->topLevelItem(0);
    }
    // The root shown and no level of the tree on its way.
    bool WaitForTree() {
        return DispatchUntil([this] { return wnd->RegionTree()->topLevelItemCount() == 1 && !wnd->TreeLoading(); }, 10);
    }
    QTreeWidgetItem* Item(std::initializer_list<const char*> path) {
        QTreeWidgetItem* item = root;
        for (const char* name : path) item = ChildNamed(item, name);
        return item;
    }
    // Clicks the item and waits until its children are read and its devices (if an area) listed.
    void Choose(std::initializer_list<const char*> path) { Click(Item(path)); }
    void Click(QTreeWidgetItem* item) {
        ASSERT_NE(item, nullptr);
        wnd->ClickItem(item, false);
        ASSERT_TRUE(DispatchUntil([this] { return !wnd->DevicesLoading() && !wnd->TreeLoading(); }, 10));
    }
    std::string Summary() const { return QString::fromStdWString(view->SummaryTextShown()).toStdString(); }

    cmssim::SimConfigFile site = SampleSite();
    cmssim::CmsSimulator sim;
    cmssim::SimDevStatusStore store{sim, site.organisation};
    IZevoCommand* channel = nullptr;
    IZClientTable* table = nullptr;
    CDevStatusView* view = nullptr;
    CDevStatusWnd* wnd = nullptr;
    QTreeWidgetItem* root = nullptr;
};

TEST_F(DevStatusWindowsTest, TreeDevicesAndSummaryFollowTheOperatorAndTheNotices) {
    OpenTab();
    EXPECT_EQ(Summary(), "Region:  On line:  Off line:  Online rate:  ");
    EXPECT_EQ(root->text(0), "Simulated domain");
    ASSERT_EQ(root->childCount(), 2);
    EXPECT_EQ(root->child(0)->text(0), "Root area");
    EXPECT_EQ(root->child(1)->text(0), "Branch office");
    EXPECT_EQ(sim.RequestsOfType("GetChildDomain").back().message.Field("username"), "watcher");

    Choose({"Root area"});
    EXPECT_EQ(wnd->DeviceList()->count(), 0);
    EXPECT_EQ(Summary(), "Region: Root area  On line: 0  Off line: 0  Online rate: 0%");
    Choose({"Root area", "Car park"});
    ASSERT_EQ(wnd->DeviceList()->count(), 1);
    EXPECT_EQ(RowName(wnd->DeviceList(), 0), "Car park NVR, on line");
    EXPECT_EQ(Summary(), "Region: Car park  On line: 1  Off line: 0  Online rate: 100%");
    EXPECT_TRUE(wnd->DeviceTip(1).size() > 0 &&
                wnd->DeviceTip(1).substr(wnd->DeviceTip(1).size() - 17) == L"Off line since: \n")
        << "an online device's tooltip ends with the label and no value";
    const size_t loads = sim.RequestsOfType("GetAreaDevice").size();
    wnd->ClickItem(Item({"Root area", "Car park"}), false);
    EXPECT_EQ(sim.RequestsOfType("GetAreaDevice").size(), loads) << "the item shown is not read again";

    Choose({"Root area", "Car park", "Level 2"});
    ASSERT_EQ(wnd->DeviceList()->count(), 1);
    EXPECT_EQ(RowName(wnd->DeviceList(), 0), "Level 2 camera, off line");
    EXPECT_NE(wnd->DeviceTip(1).find(L"Off line since: 2026-12-01 08:00:00"), std::wstring::npos);
    EXPECT_EQ(Summary(), "Region: Level 2  On line: 0  Off line: 1  Online rate: 0%");
    Save(view, "devstatus-level2.png");

    // Two notices before a tick: one summary. A notice of another area changes nothing.
    const int updates = view->SummaryUpdates();
    PuOnlineState back = OnlineRecord("PU00000000000003", 1);
    PuOnlineState other = OnlineRecord("PU00000000000001", 0);
    EXPECT_EQ(table->Notify(TableNotifyOnlineState, &other, sizeof other, -1), 1);
    EXPECT_EQ(table->Notify(TableNotifyOnlineState, &back, sizeof back, -1), 1);
    back.puState = 3;  // the table keeps its own copy
    EXPECT_EQ(table->Notify(TableNotifyOnlineState, &back, sizeof back, -1), 1);
    back.puState = 1;
    EXPECT_EQ(table->Notify(TableNotifyOnlineState, &back, sizeof back, -1), 1);
    EXPECT_EQ(RowName(wnd->DeviceList(), 0), "Level 2 camera, off line") << "posted, not run inside Notify";
    ASSERT_TRUE(DispatchUntil([&] { return view->SummaryUpdates() > updates; }, 5));
    EXPECT_FALSE(DispatchUntil([&] { return view->SummaryUpdates() > updates + 1; }, 1));
    EXPECT_EQ(RowName(wnd->DeviceList(), 0), "Level 2 camera, on line");
    EXPECT_EQ(Summary(), "Region: Level 2  On line: 1  Off line: 0  Online rate: 100%");
    for (int type : {0, 1, 2, 3, 5}) EXPECT_EQ(table->Notify(type, &other, sizeof other, 0), 1);
    EXPECT_EQ(table->Control(2, 0, 1), 0);
    Save(view, "devstatus-online.png");

    // A child domain goes off line (its children go) and comes back: opening
    // it shows the remembered children without asking again.
    QTreeWidgetItem* branch = Item({"Branch office"});
    Click(branch);
    ASSERT_EQ(branch->childCount(), 1);
    const size_t areaRequests = sim.RequestsOfType("GetAllArea").size();
    ChildDomainState offline = DomainRecord("2000", 0);
    table->Notify(TableNotifyDomainState, &offline, sizeof offline, -1);
    ASSERT_TRUE(DispatchUntil([&] { return branch->childCount() == 0; }, 5));
    EXPECT_EQ(branch->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicator);
    ChildDomainState online = DomainRecord("2000", 1);
    table->Notify(TableNotifyDomainState, &online, sizeof online, -1);
    ASSERT_TRUE(DispatchUntil([&] { return branch->childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator; }, 5));
    wnd->ClickItem(Item({"Root area"}), false);
    wnd->ClickItem(branch, false);
    EXPECT_EQ(branch->childCount(), 1);
    EXPECT_EQ(sim.RequestsOfType("GetAllArea").size(), areaRequests);
    char deleted[64] = "2000";
    table->Notify(TableNotifyDomainDeleted, deleted, sizeof deleted, 0);
    ASSERT_TRUE(DispatchUntil([&] { return branch->childCount() == 0; }, 5));

    // A new login replaces the tree: no item of the old one stays to be clicked.
    ASSERT_EQ(table->Init(channel, "session-2", "1000", "Simulated domain", "1", "Root area", "0;8;"), 0);
    EXPECT_EQ(wnd->RegionTree()->topLevelItemCount(), 0);
    EXPECT_EQ(wnd->CurrentItem(), nullptr);
    ASSERT_TRUE(WaitForTree());
    EXPECT_EQ(sim.RequestsOfType("GetChildDomain").back().message.Field("sessionId"), "session-2");

    // Refresh reads the tree again.
    static_cast<QAbstractButton*>(GetDlgItem(wnd, CDevStatusWnd::kRefreshId))->click();
    ASSERT_TRUE(WaitForTree());
    EXPECT_EQ(wnd->RegionTree()->topLevelItem(0)->childCount(), 2);
    for (QWidget* control : {static_cast<QWidget*>(wnd->DeviceList()), static_cast<QWidget*>(wnd->RegionTree()),
                             static_cast<QWidget*>(wnd->RefreshButton())})
        EXPECT_FALSE(control->accessibleName().isEmpty()) << control->metaObject()->className();
}

// The entries of the menu a right click on the item opens (none: no menu).
std::vector<std::string> MenuOfItem(CDevStatusWnd* wnd, QTreeWidgetItem* item) {
    std::vector<std::string> entries;
    QTimer poll;
    poll.setInterval(5);
    // It stands for the user, whose input a menu's nested loop takes while it holds timers.
    RunDuringWaits(&poll);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        for (QAction* action : menu->actions()) entries.push_back(action->text().toStdString());
        menu->close();
    });
    poll.start();
    QWidget* viewport = wnd->RegionTree()->viewport();
    const QPoint at = wnd->RegionTree()->visualItemRect(item).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, viewport->mapToGlobal(at), Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, viewport->mapToGlobal(at), Qt::RightButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(viewport, &press);
    QApplication::sendEvent(viewport, &release);
    return entries;
}

TEST_F(DevStatusWindowsTest, OnlyAnAreaHasTheRegionMenu) {
    OpenTab();
    table->Control(2, 0, 1);
    static_cast<CDevStatusTable*>(table)->show();
    EXPECT_EQ(MenuOfItem(wnd, Item({"Root area"})), std::vector<std::string>{"Region information"});
    EXPECT_EQ(MenuOfItem(wnd, Item({"Branch office"})), std::vector<std::string>{});
    EXPECT_EQ(MenuOfItem(wnd, root), std::vector<std::string>{});
}

// An area's devices load on a worker: the list says so, and an online notice
// that comes meanwhile is newer than the list the CMS read, so it stays.
TEST_F(DevStatusWindowsTest, ANoticeDuringTheDeviceLoadIsKeptOverTheList) {
    OpenTab();
    Choose({"Root area"});
    Choose({"Root area", "Car park"});
    QTreeWidgetItem* level2 = Item({"Root area", "Car park", "Level 2"});
    ASSERT_NE(level2, nullptr);
    sim.HoldAnswers("GetAreaDevice");
    const size_t asked = sim.RequestsOfType("GetAreaDevice").size();
    wnd->ClickItem(level2, false);
    ASSERT_TRUE(DispatchUntil([&] { return sim.RequestsOfType("GetAreaDevice").size() > asked; }, 10));
    ASSERT_EQ(wnd->DeviceList()->count(), 1);
    EXPECT_EQ(wnd->DeviceList()->item(0)->text(), "Loading...");
    PuOnlineState back = OnlineRecord("PU00000000000003", 1);
    table->Notify(TableNotifyOnlineState, &back, sizeof back, -1);
    DispatchUntil([] { return false; }, 1);
    sim.ReleaseAnswers("GetAreaDevice");
    ASSERT_TRUE(DispatchUntil([&] { return !wnd->DevicesLoading(); }, 10));
    ASSERT_EQ(wnd->DeviceList()->count(), 1);
    EXPECT_EQ(RowName(wnd->DeviceList(), 0), "Level 2 camera, on line");
    EXPECT_EQ(Summary(), "Region: Level 2  On line: 1  Off line: 0  Online rate: 100%");
}

TEST_F(DevStatusWindowsTest, AFailedDeviceLoadSaysSo) {
    OpenTab();
    sim.SetHandler("GetAreaDevice", [](cmssim::CmsSimulator&, const cmssim::SimRequest& r) {
        return cmssim::CmsSimulator::MakeAnswer(r, 5);
    });
    Choose({"Root area"});
    Choose({"Root area", "North gate"});
    EXPECT_EQ(wnd->DeviceList()->count(), 0);
    EXPECT_EQ(Summary(), "Region: North gate  The devices could not be read from the server.");
}

// A CMS that over-announces with new ids on every page (INT_MAX areas below
// North gate, INT_MAX devices in it): the click returns while the level is
// held, the tree shows a loading item meanwhile, a newer click drops the
// load, and the level and the device list stop at their caps and say so with the count.
TEST_F(DevStatusWindowsTest, ALevelLoadsOnTheWorkerAndACutListSaysSoWithItsCount) {
    OpenTab();
    Choose({"Root area"});
    const auto organisation = site.organisation;
    sim.SetHandler("GetAllArea", [organisation](cmssim::CmsSimulator&, const cmssim::SimRequest& r) {
        if (r.message.Field("areaId") != "10") return cmssim::AnswerAreaList(*organisation, r, "", 50);
        return cmssim::EndlessPage(r, {"count", "areaList", "area"}, [](cmssim::SimElement& row, long long id) {
            row.Add("id", id);
            row.Add("name", "Gate " + std::to_string(id));
        });
    });
    QTreeWidgetItem* gate = Item({"Root area", "North gate"});
    ASSERT_NE(gate, nullptr);

    // The answer is held: the click has returned, the item says it loads, and a
    // newer click (on the domain, whose children are known) drops the load.
    sim.HoldAnswers("GetAllArea");
    const size_t asked = sim.RequestsOfType("GetAllArea").size();
    wnd->ClickItem(gate, false);
    EXPECT_TRUE(wnd->TreeLoading());
    ASSERT_EQ(gate->childCount(), 1);
    EXPECT_EQ(gate->child(0)->text(0), "Loading...");
    ASSERT_TRUE(DispatchUntil([&] { return sim.RequestsOfType("GetAllArea").size() > asked; }, 10));
    wnd->ClickItem(root, false);  // its devices' request waits behind the held one
    EXPECT_FALSE(wnd->TreeLoading());
    EXPECT_EQ(gate->childCount(), 0);
    EXPECT_EQ(gate->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator) << "the next click asks again";
    sim.ReleaseAnswers("GetAllArea");
    ASSERT_TRUE(DispatchUntil([&] { return !wnd->DevicesLoading(); }, 10));
    DispatchUntil([] { return false; }, 1);
    EXPECT_EQ(gate->childCount(), 0) << "the dropped level is not shown";
    EXPECT_LE(sim.RequestsOfType("GetAllArea").size(), asked + 2) << "the dropped load stops between pages";

    // The level stops at its cap and says so under its items; the device list likewise in the summary.
    sim.SetHandler("GetAreaDevice", [](cmssim::CmsSimulator&, const cmssim::SimRequest& r) {
        return cmssim::EndlessPage(r, {"puCount", "deviceList", "device"}, [](cmssim::SimElement& row, long long id) {
            for (const char* field : {"puName", "puId"}) row.Add(field, "PU-" + std::to_string(id));
            row.Add("domainId", "1000");
            row.Add("puType", 1);
            row.Add("puState", id % 2);
            row.Add("puIp", "10.1.0.1");
            row.Add("puLastAliveTime", "2026-12-01 08:00:00");
        });
    });
    sim.ClearRequests();
    Click(gate);
    ASSERT_EQ(gate->childCount(), kRegionLevelCap + 1);
    EXPECT_EQ(gate->child(0)->text(0), "Gate 100000");
    EXPECT_EQ(gate->child(kRegionLevelCap)->text(0), "List incomplete: 2000 of 2147483647 shown.");
    EXPECT_EQ(sim.RequestsOfType("GetAllArea").size(), static_cast<size_t>(kRegionLevelCap / 50));
    EXPECT_EQ(wnd->DeviceList()->count(), kAreaDeviceCap);
    EXPECT_EQ(Summary(), "Region: North gate  On line: 10000  Off line: 10000  Online rate: 50%  "
                         "List incomplete: 20000 of 2147483647 shown.");
    // A click on the note is nothing.
    const size_t requests = sim.Requests().size();
    wnd->ClickItem(gate->child(kRegionLevelCap), false);
    EXPECT_EQ(sim.Requests().size(), requests);
    EXPECT_EQ(wnd->CurrentItem(), gate);
    Save(view, "devstatus-list-incomplete.png");
}

TEST_F(DevStatusWindowsTest, RegionInformationShowsTheAreasContactOrSaysItCouldNotBeRead) {
    OpenTab();
    cmssim::SimAreaContact contact;
    contact.description = "Line one\nLine two";
    store.SetContact("10", contact);
    Choose({"Root area"});
    QTreeWidgetItem* gate = Item({"Root area", "North gate"});
    ASSERT_NE(gate, nullptr);
    struct Seen {
        std::string name, cameras, user, description;
        bool failureShown = false;
    };
    auto openAndRead = [&](Seen& seen) {
        QTimer timer;
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto* dialog = dynamic_cast<CRegionUnitsInfoDlg*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible()) return;
            timer.stop();
            auto text = [dialog](int id) {
                return static_cast<QLineEdit*>(GetDlgItem(dialog, id))->text().toStdString();
            };
            seen.name = text(CRegionUnitsInfoDlg::kNameEditId);
            seen.cameras = text(CRegionUnitsInfoDlg::kCameraEditId);
            seen.user = text(CRegionUnitsInfoDlg::kUserEditId);
            seen.description = static_cast<QPlainTextEdit*>(GetDlgItem(dialog, CRegionUnitsInfoDlg::kDescriptionEditId))
                                   ->toPlainText()
                                   .toStdString();
            seen.failureShown = GetDlgItem(dialog, CRegionUnitsInfoDlg::kFailureLabelId) != nullptr;
            EXPECT_FALSE(dialog->OkButton().isVisible());
            EXPECT_FALSE(dialog->CancelButton().isVisible());
            Save(dialog, seen.failureShown ? "devstatus-region-info-failed.png" : "devstatus-region-info.png");
            dialog->OnCancel();
        });
        timer.start();
        wnd->OpenRegionInfo(gate);
    };
    Seen read;
    openAndRead(read);
    EXPECT_EQ(read.name, "North gate");
    EXPECT_EQ(read.cameras, "2");
    EXPECT_EQ(read.user, "Site keeper");
    EXPECT_EQ(read.description, "Line one\nLine two");
    EXPECT_FALSE(read.failureShown);

    sim.SetHandler("GetAreaInfo", [](cmssim::CmsSimulator&, const cmssim::SimRequest& r) {
        return cmssim::CmsSimulator::MakeAnswer(r, 3);
    });
    Seen refused;
    openAndRead(refused);
    EXPECT_EQ(refused.name, "");
    EXPECT_EQ(refused.cameras, "");
    EXPECT_TRUE(refused.failureShown);

    // The tab closes while the record is asked: no dialog opens on a window that is gone.
    EXPECT_TRUE(cmssim::RunInsideHeldAnswer(
        sim, "GetAreaInfo", [&] { wnd->OpenRegionInfo(gate); },
        [&] {
            table->Close();
            table = nullptr;
        }));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(DevStatusWindowsTest, ClosingWhileNoticesAreUnderWayLeavesNothingBehind) {
    int closedInWaits = 0;
    for (int round = 0; round < 100; ++round) {
        IZClientTable* tab = new CDevStatusTable();
        const RECT rect{0, 0, 400, 300};
        ASSERT_EQ(tab->Create(nullptr, &rect, 0), 0);
        tab->Init(channel, "session-1", "1000", "Simulated domain", "1", "Root area", "0;8;");
        PuOnlineState record = OnlineRecord("PU00000000000002", round % 2);
        ChildDomainState domain = DomainRecord("2000", round % 2);
        for (int i = 0; i < 20; ++i) {
            tab->Notify(TableNotifyOnlineState, &record, sizeof record, -1);
            tab->Notify(TableNotifyDomainState, &domain, sizeof domain, -1);
        }
        if (round % 3 == 0) QCoreApplication::processEvents();
        if (round % 5 == 2) {
            // A request in flight: the tab closes while a refresh reads the root area on the worker.
            bool closed = false;
            CDevStatusWnd* refreshed = static_cast<CDevStatusTable*>(tab)->View()->Wnd();
            ASSERT_TRUE(cmssim::RunInsideHeldAnswer(
                sim, "GetAllArea",
                [&] {
                    refreshed->Refresh();
                    DispatchUntil([&] { return closed; }, 10);
                },
                [&] {
                    tab->Close();
                    closed = true;
                }))
                << "round " << round;
            ++closedInWaits;
        } else {
            tab->Close();  // the notices still posted go with it
        }
        store.SetState("PU00000000000002", round % 2);
    }
    DispatchUntil([] { return false; }, 1);
    EXPECT_EQ(closedInWaits, 20);
}

// A click on an area waits for the CMS (its children, its devices). Inside the
// wait its domain goes off line (notice 7 takes the area's item), the link
// drops, the operator logs in anew, or the tab closes: the click stops when its
// item is gone, leaves no chosen item behind, and later notices find nothing freed.
TEST_F(DevStatusWindowsTest, WhatAClickHoldsMayGoWhileItWaitsForTheCms) {
    enum Inside { kDomainOffLine, kLinkLost, kNewLogin, kClose };
    const std::pair<Inside, const char*> insides[] = {{kDomainOffLine, "its domain off line"},
                                                      {kLinkLost, "a lost link"},
                                                      {kNewLogin, "a new login"},
                                                      {kClose, "a close of the tab"}};
    for (const char* type : {"GetAllArea", "GetAreaDevice"}) {
        for (const auto& [inside, insideName] : insides) {
            SCOPED_TRACE(std::string(type) + " / " + insideName);
            OpenTab();
            QTreeWidgetItem* branch = Item({"Branch office"});
            Click(branch);
            QTreeWidgetItem* area = ChildNamed(branch, "Branch root");
            ASSERT_NE(area, nullptr);
            // The sub-areas and devices load on the worker: the click returns
            // at once and its loads meet what comes inside the held answer.
            bool insideDone = false;
            const bool ran = cmssim::RunInsideHeldAnswer(
                sim, type,
                [&] {
                    wnd->ClickItem(area, false);
                    DispatchUntil([&] { return insideDone; }, 10);
                },
                [&, inside = inside] {
                    insideDone = true;
                    if (inside == kDomainOffLine) {
                        ChildDomainState offline = DomainRecord("2000", 0);
                        table->Notify(TableNotifyDomainState, &offline, sizeof offline, -1);
                    }
                    if (inside == kLinkLost) table->Control(TableControlLinkLost, 0, 0);
                    if (inside == kNewLogin)
                        table->Init(channel, "session-2", "1000", "Simulated domain", "1", "Root area", "0;8;");
                    if (inside == kClose) {
                        table->Close();
                        table = nullptr;
                    }
                });
            EXPECT_TRUE(ran);
            if (inside == kDomainOffLine) {
                // The notice is held while the click waits and takes the area after it.
                EXPECT_TRUE(DispatchUntil([&] { return branch->childCount() == 0; }, 5));
                const QTreeWidgetItem* current = wnd->CurrentItem();  // the domain itself, not a freed area
                EXPECT_TRUE(current == nullptr || current == branch);
                // The next notices walk the tree and the chosen item: nothing freed is met.
                ChildDomainState online = DomainRecord("2000", 1);
                table->Notify(TableNotifyDomainState, &online, sizeof online, -1);
                ChildDomainState offline = DomainRecord("2000", 0);
                table->Notify(TableNotifyDomainState, &offline, sizeof offline, -1);
                PuOnlineState lobby = OnlineRecord("PU00000000000004", 0);
                table->Notify(TableNotifyOnlineState, &lobby, sizeof lobby, -1);
                DispatchUntil([] { return false; }, 1);
                EXPECT_EQ(branch->childCount(), 0);
            }
            if (inside == kLinkLost) EXPECT_EQ(wnd->CurrentItem(), area);
            if (inside == kNewLogin) {
                // The old session's answer lands nowhere: the new tree is shown as read anew.
                EXPECT_EQ(wnd->CurrentItem(), nullptr);
                EXPECT_EQ(wnd->DeviceList()->count(), 0);
                ASSERT_TRUE(WaitForTree());
                QTreeWidgetItem* newBranch = ChildNamed(wnd->RegionTree()->topLevelItem(0), "Branch office");
                ASSERT_NE(newBranch, nullptr);
                EXPECT_EQ(newBranch->childCount(), 0);  // not opened in the new session
            }
            if (table) table->Close();
            table = nullptr;
        }
    }
}

// The region menu's loop holds back the host's notices: the domain that goes
// off line while the menu is open still has its area when the entry is
// chosen, and the notice takes the area away only after the menu.
TEST_F(DevStatusWindowsTest, ANoticeDuringTheRegionMenuWaitsForItsChoice) {
    OpenTab();
    table->Control(2, 0, 1);
    static_cast<CDevStatusTable*>(table)->show();
    QTreeWidgetItem* branch = Item({"Branch office"});
    Click(branch);
    QTreeWidgetItem* area = ChildNamed(branch, "Branch root");
    ASSERT_NE(area, nullptr);
    bool chosen = false;
    int childrenAtChoice = -1;
    int childrenInDialog = -1;
    QTimer poll;
    poll.setInterval(5);
    RunDuringWaits(&poll);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* dialog = dynamic_cast<CRegionUnitsInfoDlg*>(QApplication::activeModalWidget())) {
            childrenInDialog = branch->childCount();
            dialog->close();
            return;
        }
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || chosen || menu->actions().isEmpty()) return;
        chosen = true;
        // As the host hands a notice over: posted to this thread.
        PostToUiThread([this] {
            ChildDomainState offline = DomainRecord("2000", 0);
            table->Notify(TableNotifyDomainState, &offline, sizeof offline, -1);
        });
        DispatchUntil([] { return false; }, 0);
        childrenAtChoice = branch->childCount();
        menu->setActiveAction(menu->actions().first());
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(menu, &enter);
    });
    poll.start();
    QWidget* viewport = wnd->RegionTree()->viewport();
    const QPoint at = wnd->RegionTree()->visualItemRect(area).center();
    QMouseEvent release(QEvent::MouseButtonRelease, at, viewport->mapToGlobal(at), Qt::RightButton, Qt::NoButton,
                        Qt::NoModifier);
    const size_t asked = sim.RequestsOfType("GetAreaInfo").size();
    QApplication::sendEvent(viewport, &release);
    poll.stop();
    EXPECT_TRUE(chosen);
    EXPECT_GT(childrenAtChoice, 0) << "the notice ran inside the menu's loop";
    EXPECT_EQ(sim.RequestsOfType("GetAreaInfo").size(), asked + 1);  // the area was there when chosen
    EXPECT_EQ(childrenInDialog, 0) << "the held notice did not run once the menu and its wait were over";
    EXPECT_TRUE(DispatchUntil([&] { return branch->childCount() == 0; }, 5));
}
