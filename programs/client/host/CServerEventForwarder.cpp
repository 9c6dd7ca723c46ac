/*
 * Reads four kinds of server push into records and passes them on through OnUi, so the tables and
 * the notice window are reached only from posted calls or the timer's tick. Alarms and
 * online-state changes wait in two queues, each with its own mutex. The push that finds its queue
 * idle starts the hand-over; the delivering side swaps the queue out and calls the tables with no
 * lock held. Other records travel as copies inside the posted call.
 */
#include "client/host/CServerEventForwarder.h"

#include "client/host/CTableHost.h"
#include "client/host/INoticeWindow.h"
#include "client/models/LoginTexts.h"
#include "client/models/TableCatalog.h"
#include "command/CmsDebugCopy.h"
#include "command/IZevoCommand.h"
#include "common/StringUtil.h"
#include "language/IZLanguage.h"
#include "palette/Palette.h"
#include "xml/IZXmlDocument.h"

#include <algorithm>
#include <cstring>

namespace {

// The "message" element of a push; null when there is none. The wrapper
// belongs to the document.
IZXmlElement* MessageOf(IZXmlDocument* document) { return document ? document->FirstChildElement("message") : nullptr; }

constexpr COLORREF kBlack = Palette::kNoticeText;
constexpr COLORREF kRed = Palette::kNoticeAlarmText;

}  // namespace

CServerEventForwarder::CServerEventForwarder(CTableHost& tables, IZLanguage* language, UiAccess ui)
    : m_tables(tables), m_language(language), m_ui(std::move(ui)) {}

// The channel holds this object as the handlers' user pointer, so the subscriptions are cancelled
// before it goes.
CServerEventForwarder::~CServerEventForwarder() {
    Unsubscribe();
    DropQueued();
}

void CServerEventForwarder::Subscribe(IZevoCommand* command) {
    if (!command) return;
    m_command = command;
    static const char* const kTypes[4] = {"SubmitAlarm", "NotifyMessage", "ChangePuOnlineState",
                                          "ChangeChildOnlineState"};
    static const CommandMessageHandler kHandlers[4] = {&OnSubmitAlarm, &OnNotifyMessage, &OnChangePuOnlineState,
                                                       &OnChangeChildOnlineState};
    for (int i = 0; i < 4; ++i) {
        // -1 marks a free slot, so a repeated call fills only slots without a subscription.
        if (m_subscriptions[i] == -1) m_subscriptions[i] = command->Subscribe(kTypes[i], kHandlers[i], this);
    }
}

void CServerEventForwarder::Unsubscribe() {
    for (int& id : m_subscriptions) {
        // Only positive ids are cancelled, but each slot returns to -1, so Subscribe can be used
        // again afterwards.
        if (id > 0 && m_command) m_command->Unsubscribe(id);
        id = -1;
    }
}

void CServerEventForwarder::OnUi(std::function<void()> call) { m_ui.post(m_lifetime.Guard(std::move(call))); }

std::wstring CServerEventForwarder::Text(const wchar_t* section, const wchar_t* key) {
    return m_language ? m_language->GetText(section, key) : std::wstring();
}

// The four handlers share one form: the user pointer given to Subscribe leads back to the object,
// and the result is 1 even when the message is dropped.
int CServerEventForwarder::OnSubmitAlarm(IZevoCommand*, int, IZXmlDocument* message, void* user) {
    if (user) static_cast<CServerEventForwarder*>(user)->SubmitAlarm(message);
    return 1;
}

int CServerEventForwarder::OnNotifyMessage(IZevoCommand*, int, IZXmlDocument* message, void* user) {
    if (user) static_cast<CServerEventForwarder*>(user)->NotifyMessage(message);
    return 1;
}

int CServerEventForwarder::OnChangePuOnlineState(IZevoCommand*, int, IZXmlDocument* message, void* user) {
    if (user) static_cast<CServerEventForwarder*>(user)->ChangePuOnlineState(message);
    return 1;
}

int CServerEventForwarder::OnChangeChildOnlineState(IZevoCommand*, int, IZXmlDocument* message, void* user) {
    if (user) static_cast<CServerEventForwarder*>(user)->ChangeChildOnlineState(message);
    return 1;
}

void CServerEventForwarder::SubmitAlarm(IZXmlDocument* message) {
    AlarmRecord record;
    if (!ReadAlarmRecord(MessageOf(message), record)) return;
    bool first = false;
    {
        std::lock_guard<std::mutex> lock(m_alarmMutex);
        // DeliverAlarms empties the list under the same mutex, so an alarm either joins the batch
        // it takes or finds the list empty and posts the next call.
        first = m_alarms.empty();
        m_alarms.push_back(record);
    }
    // A burst is one call on the user-interface thread: the one posted for
    // the first alarm hands over all that arrived until it runs.
    if (first) OnUi([this] { DeliverAlarms(); });
}

void CServerEventForwarder::DeliverAlarms() {
    std::vector<AlarmRecord> batch;
    {
        std::lock_guard<std::mutex> lock(m_alarmMutex);
        batch.swap(m_alarms);
    }
    // Each table gets the run in a few calls, not a call per alarm: a table
    // copies and hands over each call once. A call holds at most
    // kAlarmsPerCall, so no table's share of a burst is one long call.
    for (size_t first = 0; first < batch.size(); first += kAlarmsPerCall) {
        // 150 alarms go out in runs of 64, 64 and 22, starting at 0, 64 and 128. The length passed
        // on is in bytes, not in alarms.
        const size_t count = std::min(kAlarmsPerCall, batch.size() - first);
        for (int id : {kTableLiveVideo, kTableAlarmTicker, kTableEMap, kTableCustomer}) {
            m_tables.NotifyTable(id, TableNotifyAlarms, &batch[first], static_cast<int>(count * sizeof(AlarmRecord)),
                                 0);
        }
    }
}

// Picks text and colour by messageId. An empty result, as for an unknown id, makes NotifyMessage
// show nothing.
std::wstring CServerEventForwarder::NoticeText(const NoticeFields& fields, COLORREF& colour) {
    colour = kBlack;
    const std::wstring p1 = Utf8ToWide(fields.parameter1);
    const std::wstring p2 = Utf8ToWide(fields.parameter2);
    switch (fields.messageId) {
    case 0:
        return p2;
    case 9: {
        if (fields.parameter2.empty()) return std::wstring();
        // Set before the inner switch, so the online text is red as well as the offline ones.
        colour = kRed;
        switch (StrToInt(fields.parameter1)) {
        case 0:
        case 1: {
            // With parameter1 "1" and parameter2 "S1" the result is the storesvr text, then [S1],
            // then the p_dev_offline text.
            const std::wstring parts[3] = {
                Text(L"history", L"storesvr"), p2,
                Text(L"public", StrToInt(fields.parameter1) == 0 ? L"p_dev_online" : L"p_dev_offline")};
            return FormatWithStrings(L"%s[%s]%s", parts, 3);
        }
        case 2:
            return FormatWithInteger(Text(L"msg", L"msg_svr_offline"), StrToInt(fields.parameter2));
        default:
            return std::wstring();
        }
    }
    case 100: {
        // The second parameter fills the first place in the text and the first parameter the
        // second; message 101 uses the second parameter alone.
        const std::wstring parts[2] = {p2, p1};
        return FormatWithStrings(Text(L"culogin", L"ipsan_offline"), parts, 2);
    }
    case 101:
        return FormatWithStrings(Text(L"culogin", L"ipsan_online"), &p2, 1);
    default:
        return std::wstring();
    }
}

// Ids 6 and 12 are news for the tables and show no notice; the others go through NoticeText.
void CServerEventForwarder::NotifyMessage(IZXmlDocument* message) {
    NoticeFields fields;
    if (!ReadNoticeFields(MessageOf(message), fields)) return;
    if (fields.messageId == 6) {
        if (fields.parameter1.empty() || fields.parameter2.empty()) return;
        NodeRemovedNotice notice;
        // Tables get the record as raw bytes, so what the two texts leave unused must be zero too.
        std::memset(&notice, 0, sizeof notice);
        CopyTextToField(notice.domainId, sizeof notice.domainId, Utf8ToAnsi(fields.parameter1).c_str());
        CopyTextToField(notice.nodeId, sizeof notice.nodeId, Utf8ToAnsi(fields.parameter2).c_str());
        // The lambda holds its own copy, since the local is gone when the call runs; mutable,
        // because the tables take a pointer to non-const data.
        OnUi([this, notice]() mutable {
            m_tables.NotifyTable(kTableLiveVideo, TableNotifyNodeRemoved, &notice, sizeof notice, 0);
        });
        return;
    }
    if (fields.messageId == 12) {
        char field[64] = {};
        CopyTextToField(field, sizeof field, Utf8ToAnsi(fields.parameter3).c_str());
        // Built with an explicit length, so the string keeps all 64 bytes with their zeros; a
        // plain C string would end at the first zero and the call below would read past it.
        std::string copy(field, sizeof field);
        OnUi([this, copy]() mutable { m_tables.NotifyAll(TableNotifyDomainDeleted, copy.data(), 64, 0); });
        return;
    }
    COLORREF colour = kBlack;
    std::string utf8 = WideToUtf8(NoticeText(fields, colour));
    CutNoticeText(utf8);  // the texts around the fields count too
    if (utf8.empty()) return;
    const std::wstring text = Utf8ToWide(utf8);
    const std::wstring title = Text(L"culogin", L"notify_tip");
    OnUi([this, title, text, colour] {
        // Tested when the call runs, not when it is posted: the window may have been taken away in
        // between.
        if (m_notice) m_notice->ShowNotice(title, text, colour);
    });
}

void CServerEventForwarder::ChangePuOnlineState(IZXmlDocument* message) {
    SaveCmsDebugCopy(message, "devstatus.xml");
    PuOnlineState record;
    ReadPuOnlineState(MessageOf(message), record);
    bool start = false;
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        m_queue.push_back(record);
        if (!m_timerRunning) {
            // Set here rather than when the timer really starts, so pushes arriving before then do
            // not post a second start.
            m_timerRunning = true;
            start = true;
        }
    }
    if (start) OnUi([this] { m_ui.startTimer(); });
}

void CServerEventForwarder::DeliverQueued() {
    std::deque<PuOnlineState> batch;
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        batch.swap(m_queue);
    }
    for (PuOnlineState& record : batch) m_tables.NotifyAll(TableNotifyOnlineState, &record, sizeof record, -1);
    bool stop = false;
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        // A record that came in during delivery keeps the timer running for the next tick. One
        // that comes after the flag is cleared posts a new start, which runs after the stop below
        // because both happen on the user-interface thread.
        if (m_queue.empty()) {
            m_timerRunning = false;
            stop = true;
        }
    }
    if (stop) m_ui.stopTimer();
}

bool CServerEventForwarder::TimerRunning() {
    std::lock_guard<std::mutex> lock(m_queueMutex);
    return m_timerRunning;
}

size_t CServerEventForwarder::QueuedCount() {
    std::lock_guard<std::mutex> lock(m_queueMutex);
    return m_queue.size();
}

// m_timerRunning stays as it is: a tick that still comes finds the queue empty and stops the timer
// itself.
void CServerEventForwarder::DropQueued() {
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        m_queue.clear();
    }
    std::lock_guard<std::mutex> lock(m_alarmMutex);
    m_alarms.clear();
}

void CServerEventForwarder::ChangeChildOnlineState(IZXmlDocument* message) {
    SaveCmsDebugCopy(message, "SubDomainStatus.xml");
    ChildDomainState record;
    if (!ReadChildDomainState(MessageOf(message), record)) return;
    // These changes are not batched: each readable message posts its own call with a copy of the
    // record.
    OnUi([this, record]() mutable { m_tables.NotifyAll(TableNotifyDomainState, &record, sizeof record, -1); });
}
