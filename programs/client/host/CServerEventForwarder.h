#pragma once
// Turns the CMS pushes SubmitAlarm, NotifyMessage, ChangePuOnlineState and
// ChangeChildOnlineState into records for the client tables and notices for
// the operator. The handlers run on the command channel's worker; they only
// read the message there and hand the record to the user-interface thread,
// which calls the tables. Alarms that arrive while one hand-over waits join
// it, so a burst is one call there, and each table gets them in runs
// (TableNotifyAlarms). Online-state changes are batched: the worker
// appends them to a queue, and one tick of a 100 ms timer on the
// user-interface thread hands out everything that has arrived.
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "client/models/EventRecords.h"
#include "common/WinTypes.h"
#include "platform/ui/UiWorker.h"

class CTableHost;
class INoticeWindow;
class IZLanguage;
class IZXmlDocument;
class IZevoCommand;

class CServerEventForwarder {
public:
    // How the forwarder reaches the user-interface thread: run a call there
    // later, and start or stop the delivery timer (100 ms, repeating).
    struct UiAccess {
        std::function<void(std::function<void()>)> post;
        std::function<void()> startTimer;
        std::function<void()> stopTimer;
    };

    CServerEventForwarder(CTableHost& tables, IZLanguage* language, UiAccess ui);
    ~CServerEventForwarder();

    // The seam to the toast window; null shows nothing.
    void SetNoticeWindow(INoticeWindow* window) { m_notice = window; }

    // Subscribes the four pushes once; later calls keep the subscriptions.
    void Subscribe(IZevoCommand* command);
    // Cancels the subscriptions (before the tables are closed).
    void Unsubscribe();
    bool IsSubscribed() const { return m_subscriptions[0] != -1; }

    // The most alarms one call hands a table.
    static constexpr size_t kAlarmsPerCall = 64;

    // The handlers, as the channel calls them (also called directly by tests).
    static int OnSubmitAlarm(IZevoCommand* channel, int sequence, IZXmlDocument* message, void* user);
    static int OnNotifyMessage(IZevoCommand* channel, int sequence, IZXmlDocument* message, void* user);
    static int OnChangePuOnlineState(IZevoCommand* channel, int sequence, IZXmlDocument* message, void* user);
    static int OnChangeChildOnlineState(IZevoCommand* channel, int sequence, IZXmlDocument* message, void* user);

    // The delivery timer's tick (user-interface thread).
    void DeliverQueued();
    bool TimerRunning();
    size_t QueuedCount();
    // Frees what was not delivered (window destruction).
    void DropQueued();

    // Builds the notice text of a NotifyMessage (empty: no notice), and its colour.
    std::wstring NoticeText(const NoticeFields& fields, COLORREF& colour);

private:
    void SubmitAlarm(IZXmlDocument* message);
    void DeliverAlarms();
    void NotifyMessage(IZXmlDocument* message);
    void ChangePuOnlineState(IZXmlDocument* message);
    void ChangeChildOnlineState(IZXmlDocument* message);
    // Runs the call on the user-interface thread while this forwarder lives.
    void OnUi(std::function<void()> call);
    std::wstring Text(const wchar_t* section, const wchar_t* key);

    CTableHost& m_tables;
    IZLanguage* m_language;
    UiAccess m_ui;
    INoticeWindow* m_notice = nullptr;
    IZevoCommand* m_command = nullptr;
    int m_subscriptions[4] = {-1, -1, -1, -1};
    CUiWorker m_lifetime;  // calls queued for the user-interface thread run only while this forwarder lives

    // Queue bound: none needed beyond the burst between two ticks; every record
    // is delivered at the next tick and nothing is dropped.
    // Alarms waiting for the hand-over posted with the first of them; as
    // bounded as the burst before that call runs.
    std::mutex m_alarmMutex;
    std::vector<AlarmRecord> m_alarms;

    std::mutex m_queueMutex;
    std::deque<PuOnlineState> m_queue;
    bool m_timerRunning = false;
};
