/*
 * Exercises the window layer with live widgets: handles, sent and posted messages, the queue of
 * posted calls, timers, dialog items, the wait cursor and the moving of frameless windows. The
 * message tests share a widget that answers one test message and records what it received. Tests
 * with queued work turn the event loop themselves, which lets them check the state before and
 * after delivery. Waits for queued or timed work have a time or pass limit where they poll the
 * loop, so lost work shows up as a failed check.
 */
#include "platform/ui/DialogItems.h"
#include "platform/ui/MessageHandler.h"
#include "platform/ui/SkinnedWindow.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/WindowHandle.h"
#include "platform/ui/WindowMessage.h"
#include "platform/ui/WindowMessages.h"
#include "platform/ui/WindowTimer.h"
#include "platform/ui/testing/QtTestEnvironment.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QThread>
#include <QTimer>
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
    // A tick is noted as 1000 plus its timer id, so timer 2 appears as 1002; other messages are
    // noted by their own number.
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        // Once one message has run on another thread the flag stays false, whatever follows.
        ranOnUiThread = ranOnUiThread && IsUiThread();
        received.push_back(msg == WM_TIMER ? static_cast<UINT>(1000 + wParam) : msg);
        if (msg == WM_TEST_ASK) {
            return static_cast<LRESULT>(wParam) + lParam;
        }
        return 0;
    }
    // Filled without a lock, which relies on the handler running on the user-interface thread,
    // where the tests read it.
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

    // From here the handle outlives its widget, and each use of it has to fail quietly instead of
    // reaching freed memory.
    first.reset();
    EXPECT_FALSE(IsWindow(handle));
    EXPECT_EQ(WidgetFromHandle(handle), nullptr);
    // A living target would answer 1 + 2 = 3, so 0 shows that no handler ran.
    EXPECT_EQ(SendMessage(handle, WM_TEST_ASK, 1, 2), 0);
    EXPECT_FALSE(PostMessage(handle, WM_TEST_ASK, 1, 2));
    // A new widget never gets the old handle back, wherever it is allocated.
    auto third = std::make_unique<QWidget>();
    EXPECT_NE(WindowHandle(third.get()), handle);
    // A number below the registry's starting value of 0x10000 stands for a handle that was never
    // given out.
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
    // An empty function takes the override away, and the class's own WindowProc answers again with
    // 1 + 1 = 2.
    SetMessageHandler(&target, nullptr);
    EXPECT_EQ(SendMessage(WindowHandle(&target), WM_TEST_ASK, 1, 1), 2);
}

TEST(WindowMessage, SendFromAWorkerWaitsForTheUiThreadsAnswer) {
    CAnsweringWidget target;
    HWND handle = WindowHandle(&target);
    // -1 means "no answer yet"; the expected 20 + 3 = 23 cannot be mistaken for it.
    std::atomic<LRESULT> answer{-1};
    std::thread worker([&] { answer = SendMessage(handle, WM_TEST_ASK, 20, 3); });
    // The event loop runs the queued send.
    EXPECT_TRUE(QTest::qWaitFor([&] { return answer.load() != -1; }, 5000));
    // Joining comes after the wait because the worker is blocked in SendMessage until this thread
    // runs the handler; joining first would leave each waiting for the other.
    worker.join();
    EXPECT_EQ(answer.load(), 23);
    EXPECT_TRUE(target.ranOnUiThread);
}

TEST(WindowMessage, UiThreadWaitingForAWorkerStillAnswersItsSends) {
    CAnsweringWidget target;
    HWND handle = WindowHandle(&target);
    std::atomic<bool> finished{false};
    // Needs no lock: the worker alone writes it, and it is read after the join.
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
    // Request i is answered with i + 1, so the 50 requests give 1 for i = 0 up to 50 for i = 49.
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
    // Posting succeeds because the window still exists at this moment; its end comes between the
    // post and the delivery.
    EXPECT_TRUE(PostMessage(doomedHandle, WM_USER + 9, 0, 0));
    std::thread worker([&] { PostMessage(handle, WM_USER + 2, 0, 0); });
    // The join places the worker's post between the two made here, which fixes the order expected
    // below.
    worker.join();
    EXPECT_TRUE(PostMessage(handle, WM_USER + 3, 0, 0));
    // A post never runs the handler directly, not even from the user-interface thread itself.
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
        // A filter on the application object also sees events meant for other objects, so the
        // receiver has to be compared.
        if (watched == QCoreApplication::instance() && event->type() == QEvent::MetaCall) ++wakes;
        // False lets the event go on; swallowing it would stop the very calls being counted.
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
        // All 2,000 calls are queued before the loop turns once, so the number of wakes does not
        // depend on how the two threads interleave.
        worker.join();
        for (int pass = 0; pass < 100 && ran < 2000; ++pass) QCoreApplication::processEvents();
        EXPECT_EQ(ran, 2000);
        // One wake per post would give a count near 2,000.
        EXPECT_LE(counter.wakes, 3);  // one, or a few on a slow machine
    }

    // Calls of a millisecond each: an event posted behind them runs after one
    // slice, not after all of them; the calls keep their order.
    std::vector<int> order;
    // The 60 calls keep the thread busy for at least 60 ms together, enough that running them in
    // one go would visibly hold up the loop.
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
    // This goes through Qt's own event queue, not PostToUiThread, so it competes with the run of
    // calls instead of joining it.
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
    // Above 0 shows that the calls posted first also started first; below 30 shows that the run
    // gave way before it was half done.
    EXPECT_LT(ranBeforeTheEvent, 60u / 2) << "the event waited for the whole run";
    ASSERT_EQ(order.size(), 60u);
    for (int i = 0; i < 60; ++i) EXPECT_EQ(order[static_cast<size_t>(i)], i);
}

// A call that opens a nested loop (a dialog's, a menu's) and waits there for
// a call queued behind it: the nested loop runs it.
TEST(UiCallQueue, ACallQueuedBehindANestedLoopRunsInsideIt) {
    bool laterRan = false;
    bool loopEndedByIt = false;
    // This call does not return until its nested loop ends, so the flag can be set in time only if
    // the queue is served again from inside that loop.
    PostToUiThread([&] {
        QEventLoop loop;
        QTimer giveUp;
        giveUp.setSingleShot(true);
        // The exit code tells the two endings apart: 1 when the 5 s ran out, 0 when the later call
        // was seen.
        QObject::connect(&giveUp, &QTimer::timeout, &loop, [&loop] { loop.exit(1); });
        giveUp.start(5000);
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, &loop, [&] {
            if (laterRan) loop.exit(0);
        });
        look.start(5);
        loopEndedByIt = loop.exec() == 0;
    });
    PostToUiThread([&] { laterRan = true; });
    // Longer than the nested loop's own 5 s, so that loop gives up first and the locals its timers
    // refer to are still alive.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!loopEndedByIt && std::chrono::steady_clock::now() < deadline) QCoreApplication::processEvents();
    EXPECT_TRUE(laterRan);
    EXPECT_TRUE(loopEndedByIt) << "the nested loop waited out its time";
}

TEST(WindowTimer, TicksCarryTheirIdsUntilKilled) {
    CAnsweringWidget target;
    HWND handle = WindowHandle(&target);
    int ticksOfOne = 0;
    SetMessageHandler(&target, [&](UINT msg, WPARAM id, LPARAM) -> LRESULT {
        // The order of the conditions matters: the counter rises for ticks of timer 1 alone, and
        // the third one kills it.
        if (msg == WM_TIMER && id == 1 && ++ticksOfOne == 3) {
            KillTimer(handle, 1);  // killing a timer from its own tick
        }
        return 0;
    });
    EXPECT_TRUE(SetTimer(handle, 1, 5));
    // With a period of 5 s it is not expected to tick here; it shows that killing timer 1 leaves
    // its neighbour running.
    EXPECT_TRUE(SetTimer(handle, 2, 5000));
    EXPECT_TRUE(IsTimerRunning(handle, 2));
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticksOfOne >= 3; }, 3000));
    // About eight periods of 5 ms, time enough for a timer that had survived its kill to tick
    // again.
    QTest::qWait(40);
    EXPECT_EQ(ticksOfOne, 3);
    EXPECT_FALSE(IsTimerRunning(handle, 1));
    EXPECT_TRUE(KillTimer(handle, 2));
    // The first kill removed the id, so the second finds nothing.
    EXPECT_FALSE(KillTimer(handle, 2));
    EXPECT_FALSE(SetTimer(nullptr, 1, 10));
}

TEST(DialogItems, ControlsAreFoundByIdAndGroupsWrap) {
    QWidget dialog;
    auto* panel = new QWidget(&dialog);
    // The edit sits inside a panel, so the lookup by id has to go deeper than the dialog's direct
    // children.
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
    // The marks split the five children into the groups 0 to 2 and 3 to 4; a group ends where the
    // next mark stands or with the last child.
    SetGroupStart(c[3], true);
    EXPECT_EQ(GetNextDlgGroupItem(c[0]), c[1]);
    EXPECT_EQ(GetNextDlgGroupItem(c[2]), c[0]);  // wraps inside the first group
    // With true the step goes backwards, from the first member round to the last of the same
    // group.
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
    // The owner goes without being unset first, so the link has to notice its end and not return a
    // dangling pointer.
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
        // The end of the inner object must not hide the cursor while the outer one lives.
        EXPECT_TRUE(IsWaitCursorShown());
    }
    EXPECT_FALSE(IsWaitCursorShown());
}

// A frameless window whose face arms a move, with a child that takes its presses.
class CDraggedWindow : public QWidget {
public:
    // The child covers x 100 to 159 and y 50 to 89, so the press at (110, 60) in the cases below
    // falls on it.
    CDraggedWindow() : child(new CTakingChild(this)) { child->setGeometry(100, 50, 60, 40); }
    class CTakingChild : public QWidget {
    public:
        using QWidget::QWidget;

    protected:
        // QWidget's own handler ignores a press, which would pass it on to the parent and arm the
        // move; an empty override leaves it accepted.
        void mousePressEvent(QMouseEvent*) override {}  // taken
    };
    CTakingChild* child;

protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) ArmWindowMove(this, event->globalPosition().toPoint());
    }
};

// What the pointer does: over the window (or its child) at a point of the
// window where it stood before the steps (the pointer's place on the screen).
struct PointerStep {
    enum Kind { Press, Move, MoveWithoutButton, Release } kind;
    QPoint at;
    bool onChild = false;
};

struct MoveCase {
    const char* name;
    std::vector<PointerStep> steps;
    QPoint moved;  // where the window ends, from where it was
};

// Steps are fixed points on the screen, mapped afresh into the target each time because the window
// may have moved. After a move by (40, 35), the step at (50, 45) is the local point (10, 10)
// again.
void Perform(CDraggedWindow& window, const QPoint& start, const PointerStep& step) {
    QWidget* target = step.onChild ? static_cast<QWidget*>(window.child) : &window;
    const QPoint at = target->mapFromGlobal(start + step.at);
    switch (step.kind) {
    case PointerStep::Press:
        QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, at);
        break;
    case PointerStep::Move:
        QTest::mouseMove(target, at);
        break;
    // QTest remembers the button of mousePress and reports it in its moves, so a move without a
    // button has to be built by hand.
    case PointerStep::MoveWithoutButton: {
        // The release went to another window (a menu took it).
        QMouseEvent move(QEvent::MouseMove, at, target->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(target, &move);
        break;
    }
    case PointerStep::Release:
        QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, at);
        break;
    }
}

TEST(SkinnedWindow, APressBecomesAMoveOnlyPastTheDragDistanceWithTheButtonHeld) {
    const int d = QApplication::startDragDistance();
    using S = PointerStep;
    // With a drag distance of 10, a press at x 10 moved to 19 leaves the window in place, while 20
    // moves it by 10. In the first case the last move before the release decides, (50, 45) - (10,
    // 10) = (40, 35), and the one to (90, 90) must add nothing.
    const std::vector<MoveCase> cases = {
        {"a drag of the face moves the window with the pointer until the release",
         {{S::Press, {10, 10}}, {S::Move, {40, 30}}, {S::Move, {50, 45}}, {S::Release, {50, 45}}, {S::Move, {90, 90}}},
         {40, 35}},
        {"a quick click, then the pointer moves",
         {{S::Press, {10, 10}}, {S::Release, {10, 10}}, {S::Move, {80, 60}}, {S::Move, {20, 90}}},
         {0, 0}},
        {"a press moved less than the drag distance, released",
         {{S::Press, {10, 10}}, {S::Move, {10 + d - 1, 10}}, {S::Release, {10 + d - 1, 10}}, {S::Move, {80, 80}}},
         {0, 0}},
        {"exactly the drag distance starts the move",
         {{S::Press, {10, 10}}, {S::Move, {10 + d, 10}}, {S::Release, {10 + d, 10}}},
         {d, 0}},
        {"the release went elsewhere: a later move with the button is no move",
         {{S::Press, {10, 10}}, {S::MoveWithoutButton, {12, 10}}, {S::Move, {60, 60}}, {S::Release, {60, 60}}},
         {0, 0}},
        {"a press the child takes never moves its window",
         {{S::Press, {110, 60}, true}, {S::Move, {150, 90}, true}, {S::Release, {150, 90}, true}},
         {0, 0}},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.name);
        CDraggedWindow window;
        MakeFrameless(&window);
        window.setGeometry(100, 100, 200, 100);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        const QPoint start = window.pos();
        // Taken once before the steps; reading it again after each one would make the pointer
        // drift along with the window.
        const QPoint origin = window.mapToGlobal(QPoint());
        for (const PointerStep& step : c.steps) Perform(window, origin, step);
        EXPECT_EQ(window.pos(), start + c.moved);
        // However the case ended, nothing may stay armed, or a later movement could start dragging
        // the window.
        EXPECT_FALSE(IsWindowMoveArmed(&window));
    }
}

TEST(SkinnedWindow, KeyPreviewSwallowsReturnAndEscapeBeforeTheControl) {
    QWidget window;
    auto* edit = new QLineEdit(&window);
    int returns = 0;
    // Counts what reaches the edit itself: a Return that the preview swallows never becomes
    // returnPressed.
    QObject::connect(edit, &QLineEdit::returnPressed, [&] { ++returns; });
    SetKeyPreview(&window, SwallowReturnAndEscape);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Return);
    // Ordinary letters must still pass the preview, which the text "ab" proves.
    QTest::keyClicks(edit, "ab");
    EXPECT_EQ(returns, 0);
    EXPECT_EQ(edit->text(), "ab");
}

}  // namespace
