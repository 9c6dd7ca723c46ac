/*
 * Puts std::function handlers in front of the library's callback records. Query opens the port on
 * first use and asks for the decoder records; Configure sends to one decoder and works only after
 * that. The static callbacks find the object through the record's user pointer and call the
 * handler under m_mutex, which is also taken to set or drop one.
 */
#include "simpletool/models/CDecoderSearch.h"

#include <cstring>

#include "simpletool/models/DecoderRecord.h"

CDecoderSearch::~CDecoderSearch() {
    if (!m_started) return;
    mb_release(m_search);
    mb_cu_uinit();
}

bool CDecoderSearch::Query(ReplyHandler onReply) {
    if (!m_started) {
        if (mb_cu_init(kGroup, kGroupPort, kLocalPort) != 0) return false;
        m_started = true;
    }
    {
        // The handler is in place before the query goes out, so even the first reply finds it.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_onReply = std::move(onReply);
    }
    const KolNetSearchRecord record{this, &CDecoderSearch::OnReply};
    m_search = mb_query(kDecoderRecordMessage, &record);
    return m_search != nullptr;
}

bool CDecoderSearch::Configure(const std::string& source, int msgId, const void* payload, int length,
                               StatusHandler onStatus) {
    if (!m_started) return false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_onStatus = std::move(onStatus);
    }
    const KolNetSearchRecord record{this, &CDecoderSearch::OnStatus};
    return mb_cfg_set(msgId, source.c_str(), "", "", 0, length, payload, &record) == 0;
}

void CDecoderSearch::OnReply(const KolNetCallbackRecord* record, const KolNetEvent* event) {
    auto* self = static_cast<CDecoderSearch*>(record->user);
    const auto* reply = reinterpret_cast<const KolNetSearchReply*>(event);
    const auto* bytes = static_cast<const uint8_t*>(event->data);
    // A negative length is taken as an empty payload.
    const std::vector<uint8_t> payload(bytes, bytes + (event->word2 > 0 ? event->word2 : 0));
    // Called under the lock, so a handler let go is never running afterwards.
    std::lock_guard<std::mutex> lock(self->m_mutex);
    // strnlen keeps the read inside the array when the source fills it without a terminator.
    if (self->m_onReply)
        self->m_onReply(std::string(reply->source, strnlen(reply->source, sizeof reply->source)), payload);
}

void CDecoderSearch::OnStatus(const KolNetCallbackRecord* record, const KolNetEvent* event) {
    auto* self = static_cast<CDecoderSearch*>(record->user);
    std::lock_guard<std::mutex> lock(self->m_mutex);
    if (self->m_onStatus) self->m_onStatus(event->word1);
}

// Waits for a status handler that is already running, as it holds the same lock.
void CDecoderSearch::ForgetStatusHandler() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_onStatus = nullptr;
}
