// The ticker's client table through IZClientTable, headless: alarms the host
// pushes from the command channel's side reach the bar, a click asks the
// host through the first peer callback, the hand-over to the alarm table
// (clear, newest first, show), and Close while alarms are still on their way.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "device/config/AlarmRecord.h"
#include "platform/ui/testing/QtTestEnvironment.h"
#include "plugins/alarmtipbar/CAlarmTipbarTable.h"
#include "tests/support/ClientTableStub.h"
#include "tests/support/PluginTestSupport.h"

namespace {

AlarmRecord Alarm(int number) {
    AlarmRecord record{};
    std::snprintf(record.alarmId, sizeof record.alarmId, "A%d", number);
    std::snprintf(record.guName, sizeof record.guName, "Gate camera %d", number);
    record.alarmType = number % 4;
    return record;
}

// The alarm table's side of the hand-over: each Notify as "id/flag", "-" for no record.
class RecordingTable : public ClientTableStub {
public:
    int Notify(int type, void* data, int length, int flag) override {
        const std::string id = data ? static_cast<AlarmRecord*>(data)->alarmId : "-";
        calls.push_back(std::to_string(type) + ":" + id + "/" + std::to_string(length) + "/" + std::to_string(flag));
        return 1;
    }
    std::vector<std::string> calls;
};

// The host's side of a click: what the client does for the ticker (Notify 1 with the alarm table).
struct Host {
    RecordingTable alarmTable;
    int asked = 0;
    static int Callback(int type, IZClientTable* sender, void* user) {
        auto* host = static_cast<Host*>(user);
        ++host->asked;
        if (type != 1) return 0;
        return sender->Notify(1, &host->alarmTable, 4, 2);
    }
};

int Unused(int, IZClientTable*, void*) {
    ADD_FAILURE() << "a later peer callback was used";
    return 0;
}

}  // namespace

TEST(AlarmTipbarTable, WorkerAlarmsReachTheBarAndAClickHandsThemOverNewestFirst) {
    auto* table = new CAlarmTipbarTable;
    const RECT rect{0, 0, 600, 20};
    ASSERT_EQ(table->Create(nullptr, &rect, 0), 0);
    CTipbarView* bar = table->View();
    ASSERT_NE(bar, nullptr);
    table->Init(nullptr, "s", "d", "n", "a", "r", "7;");

    // Without a peer callback a click does nothing.
    ASSERT_EQ(table->Notify(0, nullptr, 0, 0), 1);
    AlarmRecord first = Alarm(1);
    table->Notify(0, &first, sizeof first, 0);
    ASSERT_TRUE(DispatchUntil([&] { return bar->Queued() == 1; }, 20));
    ReleaseClickOn(bar);
    EXPECT_EQ(bar->Queued(), 1u);

    Host host;
    table->Control(0, reinterpret_cast<intptr_t>(&Unused), 0);  // the host callback: not the peer one
    table->Control(1, reinterpret_cast<intptr_t>(&Host::Callback), reinterpret_cast<intptr_t>(&host));
    table->Control(1, reinterpret_cast<intptr_t>(&Unused), 0);
    std::thread worker([table] {
        for (int number = 2; number <= 3; ++number) {
            AlarmRecord record = Alarm(number);
            table->Notify(0, &record, sizeof record, 0);
        }
    });
    worker.join();
    ASSERT_TRUE(DispatchUntil([&] { return bar->Queued() == 3; }, 20));
    EXPECT_EQ(table->Notify(9, nullptr, 0, 0), 1);  // other types are ignored

    ReleaseClickOn(bar);
    EXPECT_EQ(host.asked, 1);
    EXPECT_EQ(bar->Queued(), 0u);
    const int size = static_cast<int>(sizeof(AlarmRecord));
    const std::string record = "/" + std::to_string(size) + "/0";
    EXPECT_EQ(host.alarmTable.calls,
              (std::vector<std::string>{"0:-/0/0", "0:A3" + record, "0:A2" + record, "0:A1" + record, "0:-/0/-1"}));
    // An empty bar asks nobody.
    ReleaseClickOn(bar);
    EXPECT_EQ(host.asked, 1);
    table->Close();
}

TEST(AlarmTipbarTable, ClosesWhileAlarmsAreOnTheirWay) {
    for (int round = 0; round < 200; ++round) {
        auto* table = new CAlarmTipbarTable;
        const RECT rect{0, 0, 300, 20};
        ASSERT_EQ(table->Create(nullptr, &rect, 0), 0);
        std::thread worker([table] {
            for (int number = 0; number < 30; ++number) {
                AlarmRecord record = Alarm(number);
                table->Notify(0, &record, sizeof record, 0);
            }
        });
        // Some arrive and scroll, the rest are still posted when the table goes.
        for (int step = 0; step < round % 4; ++step) QApplication::processEvents();
        worker.join();
        if (round % 2) table->View()->Tick();
        table->Close();
    }
    QApplication::processEvents();
}
