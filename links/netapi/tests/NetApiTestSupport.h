#pragma once
// What kol_net_api's tests share: a thread-safe list of the events a callback
// got, and a wait on a condition with a generous time-out.
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "netapi/KolNetApi.h"
#include "tests/support/PollUntil.h"

struct SeenEvent {
    int32_t word0, word1, word2;
    std::string data;   // a copy of the data (word2 bytes) when there was some
    std::string extra;  // the text after the event (search replies' source)
};

class EventLog {
public:
    // The callback of a record whose user is this log.
    static void Callback(const KolNetCallbackRecord* record, const KolNetEvent* event) {
        static_cast<EventLog*>(record->user)->Add(*event, false);
    }
    // The same for search records: the source text follows the event.
    static void SearchCallback(const KolNetCallbackRecord* record, const KolNetEvent* event) {
        static_cast<EventLog*>(record->user)->Add(*event, event->data != nullptr);
    }
    KolNetCallbackRecord Record() { return {this, &EventLog::Callback}; }
    KolNetCallbackRecord SearchRecord() { return {this, &EventLog::SearchCallback}; }

    void Add(const KolNetEvent& event, bool withSource) {
        SeenEvent seen{event.word0, event.word1, event.word2, "", ""};
        if (event.data && event.word2 > 0)
            seen.data.assign(static_cast<const char*>(event.data), static_cast<size_t>(event.word2));
        if (withSource) {
            const auto* reply = reinterpret_cast<const KolNetSearchReply*>(&event);
            seen.extra.assign(reply->source, strnlen(reply->source, sizeof reply->source));
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.push_back(seen);
        m_changed.notify_all();
    }
    std::vector<SeenEvent> Events() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_events;
    }
    bool WaitForCount(size_t count, int timeoutMs = 15000) {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_events.size() >= count; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<SeenEvent> m_events;
};

template <class Condition>
bool WaitUntil(Condition condition, int timeoutMs = 15000) {
    return PollUntil(condition, timeoutMs, 2);
}
