// The plug-in kit's table: the login data reaches a view made before or after
// it, Control codes reach only a view that exists, records of a worker thread
// reach the view on the user-interface thread as copies, and Close takes the
// view with it wherever the host put it.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>

#include "platform/ui/WindowHandle.h"
#include "platform/ui/testing/QtTestEnvironment.h"
#include "plugins/api/ClientRecords.h"
#include "plugins/kit/CClientTableBase.h"

namespace {

// What a SampleTable was told. It lives outside the table because the tests still read it after
// Close.
struct TableLog {
    int sessions = 0;
    std::string lastRights;
    int shutdowns = 0;
    int visibility = 0;
    std::vector<std::string> posted;
    // Only ever ANDed, so one record on another thread makes it false for good. It is also true
    // when no record came, so a test must check the count of posted as well.
    bool postedOnUiThread = true;
};

class SampleTable : public CClientTableBase {
public:
    explicit SampleTable(TableLog& log) : m_log(log) {}
    // Turns null by itself when the widget is deleted, which the last test uses to see that the
    // view is gone.
    QPointer<QWidget> view;
    // Chooses the alarm's way: true sends it through OnPostedNotice, false straight into OnNotify
    // on the thread that called Notify.
    bool postsAlarms = true;

protected:
    QWidget* MakeView(CToolTipCtrl*) override {
        view = new QWidget(this);
        return view;
    }
    void OnSession(const TableSession& session) override {
        ++m_log.sessions;
        m_log.lastRights = session.rights;
    }
    void OnShutdown() override { ++m_log.shutdowns; }
    int OnVisibility(intptr_t state) override {
        m_log.visibility = static_cast<int>(state);
        // Differs from the 0 that Control gives without a view, so a test can tell that this
        // result was passed on.
        return 7;
    }
    bool IsPostedNotice(int type) const override { return postsAlarms && type == TableNotifyAlarm; }
    int OnNotify(int type, void* data, int length, int) override {
        // The explicit length keeps zero bytes, so a whole binary record is stored and not just
        // its leading text.
        if (type == TableNotifyAlarm && data) m_log.posted.push_back(std::string(static_cast<char*>(data), length));
        return 1;
    }
    void OnPostedNotice(int, const std::string& record) override {
        m_log.postedOnUiThread = m_log.postedOnUiThread && QThread::currentThread() == qApp->thread();
        m_log.posted.push_back(record);
    }

private:
    TableLog& m_log;
};

// Several passes also give a turn to calls that are queued while others are handled. No pass waits
// for events still to come, so a worker must be joined first.
void DispatchPosted() {
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
}

const RECT kRect{0, 0, 640, 480};

}  // namespace

// Runs Init before Create and then after it. Either way the view must hear of the login exactly
// once, and only when it exists.
TEST(ClientTableBase, TheLoginReachesTheViewWhicheverComesFirst) {
    struct Case {
        bool initFirst;
    } cases[] = {{true}, {false}};
    for (const Case& c : cases) {
        TableLog log;
        auto* table = new SampleTable(log);
        EXPECT_EQ(table->GetHwnd(), nullptr);
        if (c.initFirst) {
            EXPECT_EQ(table->Init(nullptr, "s", "d", "D", "r", "R", "1;"), 0);
        }
        // With Init first the login is held back here, as there is no view yet to receive it.
        EXPECT_EQ(log.sessions, 0);
        ASSERT_EQ(table->Create(nullptr, &kRect, 1), 0);
        EXPECT_EQ(table->GetHwnd(), WindowHandle(table));
        EXPECT_EQ(table->view->parentWidget(), table);
        EXPECT_EQ(table->view->size(), QSize(640, 480));
        if (!c.initFirst) {
            EXPECT_EQ(table->Init(nullptr, "s", "d", "D", "r", "R", "1;"), 0);
        }
        EXPECT_EQ(log.sessions, 1) << c.initFirst;
        EXPECT_EQ(log.lastRights, "1;");
        table->show();  // a hidden frame hears of its size only when it shows
        table->resize(800, 600);
        EXPECT_EQ(table->view->size(), QSize(800, 600));
        table->Close();
        EXPECT_EQ(log.shutdowns, 1);
    }
}

// One Notify with three records side by side must arrive as three single alarms, both by the
// posted way and by the direct one.
TEST(ClientTableBase, ARunOfAlarmsIsOneHandOverAndReachesTheViewAlarmByAlarm) {
    AlarmRecord run[3] = {};
    for (int i = 0; i < 3; ++i) std::snprintf(run[i].alarmId, sizeof run[i].alarmId, "r%d", i + 1);
    for (bool posts : {true, false}) {
        SCOPED_TRACE(posts ? "posted alarms" : "alarms on the caller's thread");
        TableLog log;
        auto* table = new SampleTable(log);
        table->postsAlarms = posts;
        ASSERT_EQ(table->Create(nullptr, &kRect, 1), 0);
        std::thread worker([&] {
            EXPECT_EQ(table->Notify(TableNotifyAlarms, run, sizeof run, 0), 1);
            // One byte short of a record: the call still answers 1 but must add nothing, so the
            // count below stays at 3.
            EXPECT_EQ(table->Notify(TableNotifyAlarms, run, sizeof run[0] - 1, 0), 1);  // not one whole record
        });
        // In the direct case the worker itself writes to the log, so it has to end before the log
        // is read here.
        worker.join();
        DispatchPosted();
        ASSERT_EQ(log.posted.size(), 3u);
        for (int i = 0; i < 3; ++i) {
            // The size shows that the whole record came over; the text comparison below stops at
            // the first zero byte and covers only the id.
            EXPECT_EQ(log.posted[i].size(), sizeof(AlarmRecord));
            EXPECT_STREQ(log.posted[i].c_str(), run[i].alarmId);
        }
        table->Close();
    }
}

TEST(ClientTableBase, ControlCodesReachOnlyAViewThatExists) {
    TableLog log;
    auto* table = new SampleTable(log);
    EXPECT_EQ(table->Control(TableControlVisibility, 0, 1), 0);
    EXPECT_EQ(log.visibility, 0);
    ASSERT_EQ(table->Create(nullptr, &kRect, 1), 0);
    EXPECT_EQ(table->Control(TableControlVisibility, 0, 1), 7);
    EXPECT_EQ(log.visibility, 1);
    // SetUserData answers with the value it replaces: storing 4 gives the initial 0, then storing
    // 5 gives 4.
    EXPECT_EQ(table->SetUserData(4), 0);
    EXPECT_EQ(table->SetUserData(5), 4);
    table->Close();
}

TEST(ClientTableBase, WorkerRecordsReachTheViewOnTheUiThreadAsCopies) {
    TableLog log;
    auto* table = new SampleTable(log);
    ASSERT_EQ(table->Create(nullptr, &kRect, 1), 0);
    std::thread worker([table] {
        char record[8] = "alarm-1";
        EXPECT_EQ(table->Notify(TableNotifyAlarm, record, sizeof(record), 0), 1);
        std::memset(record, 'x', sizeof(record));                      // the sender's buffer is gone after the call
        EXPECT_EQ(table->Notify(TableNotifyAlarm, nullptr, 0, 0), 1);  // nothing to copy: dropped
    });
    worker.join();
    // The worker has ended but this thread has not run its event loop since, so a record found
    // here could only have been handled on the worker.
    EXPECT_TRUE(log.posted.empty()) << "handled on the worker";
    DispatchPosted();
    ASSERT_EQ(log.posted.size(), 1u);
    // Seven characters and the closing zero make the 8 bytes that were sent; without the length
    // the expected string would have only 7.
    EXPECT_EQ(log.posted[0], std::string("alarm-1", 8));
    EXPECT_TRUE(log.postedOnUiThread);

    // A record still on its way when the table closes is dropped.
    std::thread late([table] {
        char record[4] = "a2";
        table->Notify(TableNotifyAlarm, record, sizeof(record), 0);
    });
    late.join();
    // The record is queued by now, since the worker was joined, but not yet delivered. Close comes
    // before the next dispatch, so the count must stay at 1.
    table->Close();
    DispatchPosted();
    EXPECT_EQ(log.posted.size(), 1u);
}

TEST(ClientTableBase, CloseTakesTheViewTheHostMovedAway) {
    TableLog log;
    auto* table = new SampleTable(log);
    ASSERT_EQ(table->Create(nullptr, &kRect, 1), 0);
    QWidget hostArea;
    table->view->setParent(&hostArea);
    // A copy of the pointer, so that the check after Close does not have to go through the table.
    QPointer<QWidget> view = table->view;
    table->Close();
    // Checked while hostArea still lives: as the new parent it would delete the view itself at the
    // end of the test.
    EXPECT_TRUE(view.isNull());
    EXPECT_EQ(log.shutdowns, 1);
}
