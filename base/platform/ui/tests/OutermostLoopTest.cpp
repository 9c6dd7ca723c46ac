// Work for the outermost loop (closing a window that code under a nested loop
// still uses, unloading its library) waits for every nested loop to return:
// a modal dialog, a menu, a wait, a DispatchPending. The application's loop
// is stood in for by an event loop of the test's own (loop level 1, as the
// client's exec). Ending the modal windows lets that work come even when a
// dialog refuses its reject or has no title.
#include "platform/ui/OutermostLoop.h"
#include "platform/ui/WaitHold.h"
#include "platform/ui/WindowMessage.h"
#include "platform/ui/testing/QtTestEnvironment.h"

#include <QDialog>
#include <QEventLoop>
#include <QMenu>
#include <QTimer>

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

class CLog {
public:
    std::function<void()> Adder(const std::string& name) {
        return [this, name] { Add(name); };
    }
    void Add(const std::string& name) { m_entries.push_back(InsideNestedLoop() ? name + " (nested)" : name); }
    const std::vector<std::string>& Entries() const { return m_entries; }

private:
    std::vector<std::string> m_entries;
};

// A dialog whose own reject keeps it open (a dialog busy with something).
class CStubbornDialog : public QDialog {
public:
    void reject() override {}
};

// Runs `body` from the test's own event loop (level 1) and returns once
// `done` is true, or after 10 s.
void RunInOutermostLoop(const std::function<void()>& body, const std::function<bool()>& done) {
    QEventLoop outer;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (done()) outer.quit();
    });
    check.start(5);
    QTimer::singleShot(10000, &outer, &QEventLoop::quit);
    PostToUiThread(body);
    outer.exec();
}

}  // namespace

TEST(OutermostLoop, WorkForTheOutermostLoopWaitsUntilTheNestedLoopHasReturned) {
    struct Nested {
        const char* name;
        // Opens the nested loop, runs `inside` within it and returns once it has ended.
        std::function<void(const std::function<void()>& inside)> open;
    };
    const Nested cases[] = {
        {"a modal dialog",
         [](const std::function<void()>& inside) {
             QDialog dialog;
             PostToUiThread([&] {
                 inside();
                 dialog.reject();
             });
             dialog.exec();
         }},
        {"a menu",
         [](const std::function<void()>& inside) {
             QMenu menu;
             menu.addAction("item");
             PostToUiThread([&] {
                 inside();
                 menu.close();
             });
             menu.exec(QPoint(10, 10));
         }},
        {"a dialog inside a dialog",
         [](const std::function<void()>& inside) {
             QDialog outer;
             PostToUiThread([&] {
                 QDialog inner(nullptr);
                 PostToUiThread([&] {
                     inside();
                     inner.reject();
                     outer.reject();
                 });
                 inner.exec();
             });
             outer.exec();
         }},
        {"a DispatchPending",
         [](const std::function<void()>& inside) {
             PostToUiThread(inside);
             DispatchPending();
         }},
        {"a wait",
         [](const std::function<void()>& inside) {
             bool ran = false;
             // Only a call whose sender blocks runs inside a wait.
             std::thread sender([&] {
                 CallOnUiThread([&] {
                     inside();
                     ran = true;
                 });
             });
             WaitBusyDispatching([&] { return ran; });
             sender.join();
         }},
    };
    for (const Nested& nested : cases) {
        SCOPED_TRACE(nested.name);
        CLog log;
        bool ran = false;
        RunInOutermostLoop(
            [&] {
                log.Add("outermost");
                nested.open([&] {
                    log.Add("inside");
                    ASSERT_TRUE(PostToOutermostLoop([&] {
                        log.Add("work");
                        ran = true;
                    }));
                    PostToUiThread(log.Adder("posted after"));
                });
                log.Add("returned");
            },
            [&] { return ran; });
        EXPECT_TRUE(ran);
        const std::vector<std::string> expected{"outermost", "inside (nested)", "returned", "work"};
        std::vector<std::string> seen;
        for (const std::string& entry : log.Entries())
            if (entry.rfind("posted after", 0) != 0) seen.push_back(entry);
        EXPECT_EQ(seen, expected);
    }
}

TEST(OutermostLoop, WorkPostedFromTheOutermostLoopRunsInTurnAndKeepsItsOrder) {
    CLog log;
    int ran = 0;
    RunInOutermostLoop(
        [&] {
            PostToOutermostLoop(log.Adder("first"));
            PostToUiThread(log.Adder("posted"));
            PostToOutermostLoop(log.Adder("second"));
            PostToOutermostLoop([&] { ++ran; });
        },
        [&] { return ran == 1; });
    EXPECT_EQ(log.Entries(), (std::vector<std::string>{"first", "posted", "second"}));
}

// What a forced exit does from inside a menu over a modal dialog inside
// another: it ends the menus and dialogs (one refusing its reject, one without
// a title), and its work comes once all their loops have returned.
TEST(OutermostLoop, EndingTheModalWindowsLetsTheOutermostWorkCome) {
    CLog log;
    bool ran = false;
    RunInOutermostLoop(
        [&] {
            CStubbornDialog busy;
            busy.setWindowTitle("Busy");
            PostToUiThread([&] {
                QDialog untitled;
                PostToUiThread([&] {
                    QMenu menu;
                    menu.addAction("item");
                    PostToUiThread([&] {
                        EndModalWindows();
                        PostToOutermostLoop([&] {
                            log.Add("work");
                            ran = true;
                        });
                    });
                    menu.exec(QPoint(20, 20));
                    log.Add("menu returned");
                });
                untitled.exec();
                log.Add("untitled returned");
            });
            busy.exec();
            log.Add("busy returned");
        },
        [&] { return ran; });
    EXPECT_EQ(log.Entries(), (std::vector<std::string>{"menu returned (nested)", "untitled returned (nested)",
                                                       "busy returned", "work"}));
}
