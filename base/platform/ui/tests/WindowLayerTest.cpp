#include "platform/ui/DialogItems.h"
#include "platform/ui/MessageHandler.h"
#include "platform/ui/SkinnedWindow.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/WindowHandle.h"
#include "platform/ui/WindowMessage.h"
#include "platform/ui/WindowMessages.h"
#include "platform/ui/WindowTimer.h"
#include "platform/ui/testing/QtTestEnvironment.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QThread>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr UINT WM_TEST_ASK = WM_USER + 77;

// A window class of the system: answers WM_TEST_ASK with wParam + lParam and
// notes the thread each message ran on.
class CAnsweringWidget : public QWidget, public IMessageHandler {
public:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        ranOnUiThread = ranOnUiThread && IsUiThread();
        received.push_back(msg == WM_TIMER ? static_cast<UINT>(1000 + wParam) : msg);
        if (msg == WM_TEST_ASK) {
            return static_cast<LRESULT>(wParam) + lParam;
        }
        return 0;
    }
    std::vector<UINT> received;
    bool ranOnUiThread = true;
};

TEST(WindowHandle, NamesItsWidgetAndDetectsAStaleOne) {
    auto first = std::make_unique<CAnsweringWidget>();
    QWidget second;
    HWND handle = WindowHandle(first.get());
    EXPECT_EQ(WindowHandle(first.get()), handle);
    EXPECT_NE(WindowHandle(&second), handle);
    EXPECT_EQ(WidgetFromHandle(handle), first.get());
    EXPECT_TRUE(IsWindow(handle));
    EXPECT_EQ(WindowHandle(nullptr), nullptr);

    first.reset();
    EXPECT_FALSE(IsWindow(handle));
    EXPECT_EQ(WidgetFromHandle(handle), nullptr);
    EXPECT_EQ(SendMessage(handle, WM_TEST_ASK, 1, 2), 0);
    EXPECT_FALSE(PostMessage(handle, WM_TEST_ASK, 1, 2));
    // A new widget never gets the old handle back, wherever it is allocated.
    auto third = std::make_unique<QWidget>();
    EXPECT_NE(WindowHandle(third.get()), handle);
    EXPECT_FALSE(IsWindow(reinterpret_cast<HWND>(0x1234)));
}

TEST(WindowMessage, SendRunsTheHandlerAndReturnsItsAnswer) {
    CAnsweringWidget target;
    EXPECT_EQ(SendMessage(WindowHandle(&target), WM_TEST_ASK, 40, 2), 42);

    QWidget plain;
    EXPECT_EQ(SendMessage(WindowHandle(&plain), WM_TEST_ASK, 1, 1), 0);  // nobody answers
    SetMessageHandler(&plain, [](UINT msg, WPARAM, LPARAM) -> LRESULT { return msg == WM_TEST_ASK ? 300 : 0; });
    EXPECT_EQ(SendMessage(WindowHandle(&plain), WM_TEST_ASK, 0, 0), 300);
    // The handler function goes before the class's own handling.
    SetMessageHandler(&target, [](UINT, WPARAM, LPARAM) -> LRESULT { return 7; });
    EXPECT_EQ(SendMessage(WindowHandle(&target), WM_TEST_ASK, 1, 1), 7);
    SetMessageHandler(&target, nullptr);
    EXPECT_EQ(SendMessage(WindowHandle(&target), WM_TEST_ASK, 1, 1), 2);
}

TEST(WindowMessage, SendFromAWorkerWaitsForTheUiThreadsAnswer) {
    CAnsweringWidget target;
    HWND handle = WindowHandle(&target);
    std::atomic<LRESULT> answer{-1};
    std::thread worker([&] { answer = SendMessage(handle, WM_TEST_ASK, 20, 3); });
    // The event loop runs the queued send.
    EXPECT_TRUE(QTest::qWaitFor([&] { return answer.load() != -1; }, 5000));
    worker.join();
    EXPECT_EQ(answer.load(), 23);
    EXPECT_TRUE(target.ranOnUiThread);
}

TEST(WindowMessage, UiThreadWaitingForAWorkerStillAnswersItsSends) {
    CAnsweringWidget target;
    HWND handle = WindowHandle(&target);
    std::atomic<bool> finished{false};
    std::vector<LRESULT> answers;
    std::thread worker([&] {
        for (int i = 0; i < 50; ++i) {
            answers.push_back(SendMessage(handle, WM_TEST_ASK, i, 1));
        }
        finished = true;
    });
    // No event loop here: only the wait runs the worker's sends.
    WaitDispatching([&] { return finished.load(); });
    worker.join();
    ASSERT_EQ(answers.size(), 50u);
    EXPECT_EQ(answers.front(), 1);
    EXPECT_EQ(answers.back(), 50);
    EXPECT_TRUE(target.ranOnUiThread);
}

TEST(WindowMessage, PostedMessagesArriveLaterInOrderAndSkipGoneWindows) {
    CAnsweringWidget target;
    HWND handle = WindowHandle(&target);
    auto doomed = std::make_unique<CAnsweringWidget>();
    HWND doomedHandle = WindowHandle(doomed.get());

    EXPECT_TRUE(PostMessage(handle, WM_USER + 1, 0, 0));
    EXPECT_TRUE(PostMessage(doomedHandle, WM_USER + 9, 0, 0));
    std::thread worker([&] { PostMessage(handle, WM_USER + 2, 0, 0); });
    worker.join();
    EXPECT_TRUE(PostMessage(handle, WM_USER + 3, 0, 0));
    EXPECT_TRUE(target.received.empty());
    doomed.reset();  // its message is still queued and must be dropped safely

    QCoreApplication::processEvents();
    EXPECT_EQ(target.received, (std::vector<UINT>{WM_USER + 1, WM_USER + 2, WM_USER + 3}));
}

// Counts the wakes (queued calls) the application receives.
class CWakeCounter : public QObject {
public:
    CWakeCounter() { QCoreApplication::instance()->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == QCoreApplication::instance() && event->type() == QEvent::MetaCall) ++wakes;
        return false;
    }
    int wakes = 0;
};

TEST(UiCallQueue, ARunOfPostsWakesTheLoopOnceAndASliceLetsTheLoopIn) {
    // 2,000 posts from a worker while the loop is busy: one wake runs them all.
    {
        CWakeCounter counter;
        int ran = 0;
        std::thread worker([&] {
            for (int i = 0; i < 2000; ++i) PostToUiThread([&ran] { ++ran; });
        });
        worker.join();
        for (int pass = 0; pass < 100 && ran < 2000; ++pass) QCoreApplication::processEvents();
        EXPECT_EQ(ran, 2000);
        EXPECT_LE(counter.wakes, 3);  // one, or a few on a slow machine
    }

    // Calls of a millisecond each: an event posted behind them runs after one
    // slice, not after all of them; the calls keep their order.
    std::vector<int> order;
    for (int i = 0; i < 60; ++i) {
        PostToUiThread([&order, i] {
            const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1);
            while (std::chrono::steady_clock::now() < end) {
            }
            order.push_back(i);
        });
    }
    size_t ranBeforeTheEvent = 0;
    bool eventRan = false;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [&] {
            ranBeforeTheEvent = order.size();
            eventRan = true;
        },
        Qt::QueuedConnection);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (order.size() < 60 && std::chrono::steady_clock::now() < deadline) QCoreApplication::processEvents();
    ASSERT_TRUE(eventRan);
    EXPECT_GT(ranBeforeTheEvent, 0u);
    EXPECT_LT(ranBeforeTheEvent, 60u / 2) << "the event waited for the whole run";
    ASSERT_EQ(order.size(), 60u);
    for (int i = 0; i < 60; ++i) EXPECT_EQ(order[static_cast<size_t>(i)], i);
}

TEST(WindowTimer, TicksCarryTheirIdsUntilKilled) {
    CAnsweringWidget target;
    HWND handle = WindowHandle(&target);
    int ticksOfOne = 0;
    SetMessageHandler(&target, [&](UINT msg, WPARAM id, LPARAM) -> LRESULT {
        if (msg == WM_TIMER && id == 1 && ++ticksOfOne == 3) {
            KillTimer(handle, 1);  // killing a timer from its own tick
        }
        return 0;
    });
    EXPECT_TRUE(SetTimer(handle, 1, 5));
    EXPECT_TRUE(SetTimer(handle, 2, 5000));
    EXPECT_TRUE(IsTimerRunning(handle, 2));
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticksOfOne >= 3; }, 3000));
    QTest::qWait(40);
    EXPECT_EQ(ticksOfOne, 3);
    EXPECT_FALSE(IsTimerRunning(handle, 1));
    EXPECT_TRUE(KillTimer(handle, 2));
    EXPECT_FALSE(KillTimer(handle, 2));
    EXPECT_FALSE(SetTimer(nullptr, 1, 10));
}

TEST(DialogItems, ControlsAreFoundByIdAndGroupsWrap) {
    QWidget dialog;
    auto* panel = new QWidget(&dialog);
    auto* edit = new QLineEdit(panel);
    SetDlgCtrlID(edit, 1001);
    EXPECT_EQ(GetDlgItem(&dialog, 1001), edit);
    EXPECT_EQ(GetDlgCtrlID(WindowHandle(edit)), 1001);
    EXPECT_EQ(GetDlgItem(WindowHandle(&dialog), 1001), WindowHandle(edit));
    EXPECT_EQ(GetDlgItem(&dialog, 1002), nullptr);

    QWidget parent;
    std::vector<QWidget*> c;
    for (int i = 0; i < 5; ++i) {
        c.push_back(new QWidget(&parent));
    }
    SetGroupStart(c[0], true);
    SetGroupStart(c[3], true);
    EXPECT_EQ(GetNextDlgGroupItem(c[0]), c[1]);
    EXPECT_EQ(GetNextDlgGroupItem(c[2]), c[0]);  // wraps inside the first group
    EXPECT_EQ(GetNextDlgGroupItem(c[0], true), c[2]);
    EXPECT_EQ(GetNextDlgGroupItem(c[4]), c[3]);
    EXPECT_EQ(GetNextDlgGroupItem(&parent), &parent);  // no parent: itself
}

TEST(DialogItems, OwnerFallsBackToTheParent) {
    QWidget parent;
    auto* child = new QWidget(&parent);
    EXPECT_EQ(GetWindowOwner(child), &parent);
    auto owner = std::make_unique<QWidget>();
    SetWindowOwner(child, owner.get());
    EXPECT_EQ(GetWindowOwner(child), owner.get());
    owner.reset();
    EXPECT_EQ(GetWindowOwner(child), &parent);
}

TEST(WaitCursor, ShownWhileAnyObjectLives) {
    EXPECT_FALSE(IsWaitCursorShown());
    {
        CWaitCursor outer;
        {
            CWaitCursor inner;
            EXPECT_TRUE(IsWaitCursorShown());
        }
        EXPECT_TRUE(IsWaitCursorShown());
    }
    EXPECT_FALSE(IsWaitCursorShown());
}

// A frameless window that moves when its face is dragged.
class CDraggedWindow : public QWidget {
protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) {
            StartWindowDrag(this, event->globalPosition().toPoint());
        }
    }
};

TEST(SkinnedWindow, FramelessWindowMovesWithTheMouse) {
    CDraggedWindow window;
    MakeFrameless(&window);
    window.setGeometry(100, 100, 200, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
    const QPoint start = window.pos();
    QTest::mousePress(&window, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QTest::mouseMove(&window, QPoint(40, 30));
    QTest::mouseRelease(&window, Qt::LeftButton, Qt::NoModifier, QPoint(40, 30));
    EXPECT_EQ(window.pos(), start + QPoint(30, 20));
    // After the release the window stays where it is.
    QTest::mouseMove(&window, QPoint(80, 80));
    EXPECT_EQ(window.pos(), start + QPoint(30, 20));
}

TEST(SkinnedWindow, KeyPreviewSwallowsReturnAndEscapeBeforeTheControl) {
    QWidget window;
    auto* edit = new QLineEdit(&window);
    int returns = 0;
    QObject::connect(edit, &QLineEdit::returnPressed, [&] { ++returns; });
    SetKeyPreview(&window, SwallowReturnAndEscape);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClicks(edit, "ab");
    EXPECT_EQ(returns, 0);
    EXPECT_EQ(edit->text(), "ab");
}

}  // namespace
