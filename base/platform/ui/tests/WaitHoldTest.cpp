// A wait on the user-interface thread runs nothing that can change a model or
// destroy a window: posted calls, messages, workers' posts and timer ticks
// wait for the outermost wait and then run in order; blocked senders, pictures
// and repaint timers run inside it. Such a change inside a wait fails loudly.
#include "platform/ui/MessageHandler.h"
#include "platform/ui/UiWorker.h"
#include "platform/ui/WaitHold.h"
#include "platform/ui/WindowHandle.h"
#include "platform/ui/WindowMessage.h"
#include "platform/ui/testing/QtTestEnvironment.h"

#include <QEventLoop>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr UINT WM_TEST_HELD = WM_USER + 51;

class CHeldWorkLog {
public:
    void Add(const std::string& name) { m_entries.push_back(IsInsideWait() ? name + " (inside)" : name); }
    std::function<void()> Adder(const std::string& name) {
        return [this, name] { Add(name); };
    }
    const std::vector<std::string>& Entries() const { return m_entries; }

private:
    std::vector<std::string> m_entries;
};

TEST(WaitHold, HeldWorkRunsInOrderOnceTheOutermostWaitHasReturned) {
    CHeldWorkLog log;
    QWidget window;
    HWND handle = WindowHandle(&window);
    SetMessageHandler(&window, [&](UINT msg, WPARAM, LPARAM) -> LRESULT {
        if (msg == WM_TEST_HELD) log.Add("message");
        return 0;
    });
    CUiWorker uiWorker;

    // A model timer, a repaint timer after it, and a model timer stopped inside the wait.
    QTimer modelTimer;
    modelTimer.setTimerType(Qt::PreciseTimer);
    modelTimer.setSingleShot(true);
    QObject::connect(&modelTimer, &QTimer::timeout, [&] { log.Add("model tick"); });
    QTimer stoppedTimer;
    stoppedTimer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&stoppedTimer, &QTimer::timeout, [&] { log.Add("stopped tick"); });
    QTimer paintTimer;
    paintTimer.setTimerType(Qt::PreciseTimer);
    paintTimer.setSingleShot(true);
    RunDuringWaits(&paintTimer);
    std::atomic<bool> painted{false};
    QObject::connect(&paintTimer, &QTimer::timeout, [&] {
        log.Add("paint tick");
        painted = true;
    });
    stoppedTimer.start(1);
    modelTimer.start(1);
    paintTimer.start(1);
    PostToUiThread(log.Adder("posted first"));

    std::atomic<bool> outerDone{false};
    std::thread worker([&] {
        while (!painted) std::this_thread::yield();
        PostToUiThread(log.Adder("worker post"));
        PostMessage(handle, WM_TEST_HELD, 0, 0);
        uiWorker.Post(log.Adder("ui worker post"));
        CallOnUiThread([&] {
            log.Add("send");
            stoppedTimer.stop();
            // A wait nested in the outer one: what comes meanwhile is held too.
            // It ends on the picture's own run, so the picture runs inside it
            // (a flag set after posting could end the wait before it ran).
            std::atomic<bool> innerDone{false};
            std::thread inner([&] {
                PostToUiThread(log.Adder("inner post"));
                PostToUiThreadDuringWaits([&] {
                    log.Add("inner picture");
                    innerDone = true;
                });
            });
            WaitBusyDispatching([&] { return innerDone.load(); });
            inner.join();
            log.Add("inner wait returned");
        });
        PostToUiThreadDuringWaits(log.Adder("picture"));
        PostToUiThread(log.Adder("last post"));
        outerDone = true;
    });
    WaitBusyDispatching([&] { return outerDone.load() && log.Entries().size() >= 5; });
    worker.join();
    const std::vector<std::string> inside = {"paint tick (inside)", "send (inside)", "inner picture (inside)",
                                             "inner wait returned (inside)", "picture (inside)"};
    EXPECT_EQ(log.Entries(), inside);
    EXPECT_FALSE(IsInsideWait());

    // The held work runs from the event loop, in the order it came.
    std::vector<std::string> all = inside;
    for (const char* held :
         {"posted first", "model tick", "worker post", "message", "ui worker post", "inner post", "last post"})
        all.push_back(held);
    EXPECT_TRUE(QTest::qWaitFor([&] { return log.Entries().size() >= all.size(); }, 5000));
    QTest::qWait(20);
    EXPECT_EQ(log.Entries(), all);
}

TEST(WaitHold, AMenusNestedLoopUnderAHoldKeepsPostedCallsForAfterIt) {
    CHeldWorkLog log;
    QEventLoop loop;
    QTimer closer;
    RunDuringWaits(&closer);
    closer.setSingleShot(true);
    QObject::connect(&closer, &QTimer::timeout, &loop, &QEventLoop::quit);
    {
        CWaitHold hold;
        PostToUiThread(log.Adder("posted"));
        closer.start(30);
        loop.exec();
        EXPECT_TRUE(log.Entries().empty());
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return !log.Entries().empty(); }, 5000));
    EXPECT_EQ(log.Entries(), std::vector<std::string>{"posted"});
}

TEST(WaitHold, ADeleteLaterFromBeforeAWaitGoesAfterIt) {
    QPointer<QWidget> doomed = new QWidget;
    WindowHandle(doomed);  // a window of ours: destroyed inside a wait it would be a fault
    doomed->deleteLater();
    bool aliveAfterTheWait = false;
    // The wait runs inside an event handler, as the application's waits do.
    QTimer trigger;
    trigger.setSingleShot(true);
    QObject::connect(&trigger, &QTimer::timeout, [&] {
        int turns = 0;
        WaitBusyDispatching([&] { return ++turns > 5; });
        aliveAfterTheWait = !doomed.isNull();
    });
    trigger.start(0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return doomed.isNull(); }, 5000));
    EXPECT_TRUE(aliveAfterTheWait);
}

using WaitHoldDeathTest = ::testing::Test;

TEST_F(WaitHoldDeathTest, AWindowDestroyedInsideAWaitFailsLoudly) {
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_DEATH(
        {
            auto* doomed = new QWidget;
            WindowHandle(doomed);
            std::atomic<bool> done{false};
            std::thread sender([&] {
                CallOnUiThread([&] { delete doomed; });
                done = true;
            });
            WaitBusyDispatching([&] { return done.load(); });
            sender.join();
        },
        "a window destroyed inside a wait");
}

}  // namespace
