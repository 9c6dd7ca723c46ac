// The ticker bar headless: alarms from a worker thread scroll on the
// user-interface thread, the period follows the backlog, the hand cursor and
// the click, the tip counts dropped alarms. Shipped English texts.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "language/IZLanguage.h"
#include "platform/ui/WindowMessage.h"
#include "platform/ui/testing/QtTestEnvironment.h"
#include "plugins/alarmtipbar/view/CTipbarView.h"
#include "tests/support/DispatchUntil.h"

namespace {

AlarmRecord Alarm(int number, int type) {
    AlarmRecord record{};
    std::snprintf(record.alarmId, sizeof record.alarmId, "A%d", number);
    std::snprintf(record.puName, sizeof record.puName, "Gate encoder");
    std::snprintf(record.guName, sizeof record.guName, "Gate camera %d", number);
    record.alarmType = type;
    return record;
}

void Pump(int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void Click(QWidget* widget) {
    const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

}  // namespace

class TipbarViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        language = ZevoCreateLanguage();
        ASSERT_EQ(language->Load((std::string(ZEVO_BIN_DIR) + "/tav/language/culanguage_en.xml").c_str(), TRUE), 0);
    }
    void TearDown() override { language->Release(); }
    IZLanguage* language = nullptr;
};

TEST_F(TipbarViewTest, WorkerAlarmsScrollAndSpeedUpOnTheUiThread) {
    CTipbarView bar;
    bar.resize(440, 18);
    bar.show();
    EXPECT_FALSE(bar.accessibleName().isEmpty());
    EXPECT_EQ(bar.Period(), 30);
    EXPECT_EQ(bar.cursor().shape(), Qt::ArrowCursor);

    std::thread worker([&bar] {
        for (int i = 0; i < 40; ++i) bar.AddAlarm(Alarm(i, i % 5));
    });
    worker.join();
    EXPECT_EQ(bar.Period(), 30);  // the period changes only on the user-interface thread
    // 39 waiting on a bar of 2 places; the hand comes with the next tick.
    DispatchUntil([&] { return bar.Period() == 10 && bar.cursor().shape() == Qt::PointingHandCursor; }, 5);
    EXPECT_EQ(bar.Period(), 10);
    EXPECT_EQ(bar.cursor().shape(), Qt::PointingHandCursor);
    for (int i = 0; i < 300; ++i) bar.Tick();
    bar.grab().save(QString::fromStdString(std::string(ZEVO_ARTIFACT_DIR) + "/alarm-ticker.png"));
    EXPECT_TRUE(bar.toolTip().contains("Click"));

    // A full queue drops the oldest and the tip says how many went.
    for (int i = 40; i < 60; ++i) bar.AddAlarm(Alarm(i, 0));
    // The tip follows at the next tick.
    DispatchUntil([&] { return bar.toolTip().contains("10 alarms were dropped"); }, 5);
    EXPECT_EQ(bar.Queued(), 50u);
    EXPECT_TRUE(bar.toolTip().contains("10 alarms were dropped")) << bar.toolTip().toStdString();
}

TEST_F(TipbarViewTest, ClickHandsTheQueueOverNewestFirst) {
    CTipbarView bar;
    bar.resize(440, 18);
    bar.show();
    int clicks = 0;
    std::vector<AlarmRecord> handed;
    bar.SetClickHandler([&] {
        ++clicks;
        handed = bar.TakeAlarms();
        return true;
    });
    Click(&bar);
    EXPECT_EQ(clicks, 0);  // nothing queued: a click does nothing
    for (int i = 0; i < 3; ++i) bar.AddAlarm(Alarm(i, i));
    Pump(20);
    Click(&bar);
    EXPECT_EQ(clicks, 1);
    ASSERT_EQ(handed.size(), 3u);
    EXPECT_STREQ(handed[0].alarmId, "A2");
    EXPECT_STREQ(handed[2].alarmId, "A0");
    EXPECT_EQ(bar.Queued(), 0u);
    EXPECT_EQ(bar.cursor().shape(), Qt::ArrowCursor);
    // The period stays where the last alarm put it until the next one arrives.
    const int period = bar.Period();
    Pump(20);
    EXPECT_EQ(bar.Period(), period);
}

TEST_F(TipbarViewTest, CloseDuringABurstFromTheWorker) {
    for (int round = 0; round < 200; ++round) {
        auto bar = std::make_unique<CTipbarView>();
        bar->resize(300, 18);
        bar->show();
        std::thread worker([&bar] {
            for (int i = 0; i < 20; ++i) bar->AddAlarm(Alarm(i, 1));
        });
        worker.join();  // the posted period changes are still pending
        if (round % 2) QApplication::processEvents();
        bar.reset();
        QApplication::processEvents();
    }
}
