// The two alarm plug-ins as the client loads them (the host's table loader
// and its forwarder of CMS pushes, the modules from the installation): alarms
// the simulated CMS pushes reach the ticker, a click on it selects the alarm
// tab, which lists exactly the ticker's alarms, newest first.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTreeWidget>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "client/host/CServerEventForwarder.h"
#include "client/host/CTableHost.h"
#include "client/models/TableCatalog.h"
#include "command/IZevoCommand.h"
#include "language/IZLanguage.h"
#include "platform/ui/WindowHandle.h"
#include "platform/ui/WindowMessage.h"
#include "platform/ui/testing/QtTestEnvironment.h"
#include "plugins/alarmtipbar/view/CTipbarView.h"
#include "tests/support/InstallFolder.h"
#include "tests/support/PluginTestSupport.h"
#include "tests/support/cms/CmsSimulator.h"
#include "tests/support/cms/ConnectedChannel.h"
#include "tests/support/cms/SimAlarmStore.h"

namespace {

// Looks the list up by its accessible name, so it finds it only while the English texts are
// loaded; the null result lets the caller stop before using it.
QTreeWidget* AlarmList(QWidget* view) {
    for (QTreeWidget* list : view->findChildren<QTreeWidget*>())
        if (list->accessibleName() == "Alarm list") return list;  // the English text
    return nullptr;
}

}  // namespace

class AlarmTablesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sim.Start()) << sim.LastError();
        // In this test the pushed alarms lie a minute apart: three of them carry 08:00:00,
        // 08:01:00 and 08:02:00.
        alarms.SetFirstTime("2026-03-01 08:00:00");
        ASSERT_NO_FATAL_FAILURE(ConnectChannel(sim, channel));
        language = ZevoCreateLanguage();
        // The alarm view reads texts while it is built, so the language must be loaded before
        // LoadTable.
        ASSERT_EQ(language->Load((InstallFolder() + "tav/language/culanguage_en.xml").c_str(), TRUE), 0);
        CServerEventForwarder::UiAccess ui;
        // Forwarded events run on the UI thread, so the test sees them only after it has
        // dispatched events; hence the DispatchUntil waits below.
        ui.post = [](std::function<void()> call) { PostToUiThread(std::move(call)); };
        ui.startTimer = [] {};
        ui.stopTimer = [] {};
        forwarder = std::make_unique<CServerEventForwarder>(host, language, ui);
        parent.resize(1000, 700);
        host.SetSessionFacts("0;2;7;", 0x08, 0);
        for (int id : {kTableAlarmList, kTableAlarmTicker}) {
            ASSERT_TRUE(host.ShouldLoad(id)) << id;
            ASSERT_TRUE(host.LoadTable(id, L"tab", WindowHandle(&parent))) << host.LastLoadError();
        }
        // Both tables are loaded before the session reaches them, and the forwarder subscribes
        // only once they have it.
        host.InitTables(channel, L"session-7", L"D1", L"Domain", L"A1", L"Root", "0;2;7;");
        forwarder->Subscribe(channel);
        ticker = WidgetFromHandle(host.ContentWindow(kTableAlarmTicker));
        tab = WidgetFromHandle(host.ContentWindow(kTableAlarmList));
        ASSERT_NE(ticker, nullptr);
        ASSERT_NE(tab, nullptr);
        ticker->setGeometry(0, 670, 800, 30);
        tab->setGeometry(0, 0, 1000, 660);
        parent.show();
    }
    void TearDown() override {
        // TearDown also runs after a failed SetUp, so each pointer may still be null. The
        // forwarder was built on the host and the language and subscribed to the channel, so it
        // goes before any of them.
        if (forwarder) forwarder->Unsubscribe();
        forwarder.reset();
        host.CloseAll();
        if (channel) channel->Release();
        if (language) language->Release();
    }
    // A ticker of another class counts as an empty queue, so the wait for three alarms would then
    // fail instead of crashing.
    size_t Queued() const {
        auto* bar = dynamic_cast<CTipbarView*>(ticker);
        return bar ? bar->Queued() : 0;
    }

    cmssim::CmsSimulator sim;
    // Declared after the simulator it refers to, so it is destroyed first; likewise the host goes
    // before the parent window its tables were loaded into.
    cmssim::SimAlarmStore alarms{sim};
    IZevoCommand* channel = nullptr;
    IZLanguage* language = nullptr;
    QWidget parent;
    CTableHost host{InstallFolder()};
    std::unique_ptr<CServerEventForwarder> forwarder;
    QWidget* ticker = nullptr;
    QWidget* tab = nullptr;
};

TEST_F(AlarmTablesTest, PushedAlarmsScrollAndAClickListsThemInTheAlarmTab) {
    QTreeWidget* list = AlarmList(tab);
    ASSERT_NE(list, nullptr);
    // Nothing waits: a click changes nothing.
    ReleaseClickOn(ticker);
    // With an empty queue the click selects no tab, and the value stays at -1.
    EXPECT_EQ(host.CurrentTab(), -1);

    for (int i = 0; i < 3; ++i) ASSERT_EQ(alarms.PushNext(), 1);
    // The pushes arrive asynchronously, and the hand cursor may follow the queue count later. Both
    // are awaited, so the click falls on a ticker that is ready for it.
    ASSERT_TRUE(DispatchUntil([&] { return Queued() == 3; }, 20)) << Queued();
    ASSERT_TRUE(DispatchUntil([&] { return ticker->cursor().shape() == Qt::PointingHandCursor; }, 20));

    ReleaseClickOn(ticker);
    EXPECT_EQ(host.CurrentTab(), kTableAlarmList);
    EXPECT_TRUE(tab->isVisible());
    // The click hands the alarms over and empties the queue in one step.
    EXPECT_EQ(Queued(), 0u);
    ASSERT_EQ(list->topLevelItemCount(), 3);
    // Newest first, all untreated, as one page.
    const char* times[] = {"2026-03-01 08:02:00", "2026-03-01 08:01:00", "2026-03-01 08:00:00"};
    // The pushes came as md, lost, hide, so the newest, hide at 08:02:00, is row 0.
    const char* types[] = {"hide", "lost", "md"};
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(list->topLevelItem(row)->text(1).toStdString(), times[row]) << row;
        const std::string typeText = language->GetTextA("alarm", types[row]);
        EXPECT_EQ(list->topLevelItem(row)->text(4).toStdString(), typeText) << row;
        EXPECT_EQ(list->topLevelItem(row)->text(5).toStdString(), language->GetTextA("alarm", "untreated")) << row;
    }

    // The alarm table answers only its own hand-over records.
    IZClientTable* table = host.Table(kTableAlarmList);
    EXPECT_EQ(table->Notify(4, nullptr, 0, 0), 0);
    // A null record whose flag is neither 0 nor -1 is accepted but neither starts nor ends a
    // hand-over.
    EXPECT_EQ(table->Notify(0, nullptr, 0, 5), 1);
    char shortRecord[10] = {};
    // Ten bytes are fewer than one AlarmRecord, so nothing is copied from the buffer.
    EXPECT_EQ(table->Notify(0, shortRecord, sizeof shortRecord, 0), 0);
    EXPECT_EQ(list->topLevelItemCount(), 3);
}
