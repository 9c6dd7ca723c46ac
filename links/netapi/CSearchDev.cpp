/*
 * Sends search and configuration messages over one query object and routes each answer to the
 * caller's latest matching record. Query and Configure store the record and then send; OnReply,
 * registered in the constructor, picks the record back. m_mutex guards the two records, which the
 * reply callback reads as well.
 */
#include "netapi/CSearchDev.h"

#include "common/StringUtil.h"
#include "device/search/IQueryDevice.h"

CSearchDev::CSearchDev() : m_query(CreateQueryDev()) {
    if (m_query) m_query->SetCallback(&CSearchDev::OnReply, this);
}

CSearchDev::~CSearchDev() {
    if (!m_query) return;
    m_query->Close();  // no reply runs once it returns
    m_query->Release();
}

bool CSearchDev::Open(const std::string& group, int groupPort, int localPort) {
    return m_query && m_query->Open(localPort, group.c_str(), groupPort) == 1;
}

void CSearchDev::Query(int msgId, const KolNetSearchRecord* record) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Stored before the send, so that an early reply already finds this record; null clears
        // the callback and drops later replies.
        m_queryRecord = record ? *record : KolNetSearchRecord{};
    }
    m_query->Send("general_dst", "", "", msgId, nullptr, 0, kQueryArgs);
}

void CSearchDev::Configure(int msgId, const char* destination, const char* text1, const char* text2, int length,
                           const void* payload, const KolNetSearchRecord* record) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_configRecord = record ? *record : KolNetSearchRecord{};
    }
    m_query->Send(destination, text1, text2, msgId, payload, length, kConfigArgs);
}

void CSearchDev::OnReply(const char* source, int msgId, const void* payload, int length, void* user) {
    auto* self = static_cast<CSearchDev*>(user);
    KolNetSearchRecord record;
    {
        std::lock_guard<std::mutex> lock(self->m_mutex);
        // A payload marks a reply to a query, none a status answer, whose code arrives in
        // `length`. The copy lets the callback run unlocked and call Query again.
        record = payload ? self->m_queryRecord : self->m_configRecord;
    }
    if (!record.callback) return;
    KolNetSearchReply reply{};
    if (payload) {
        reply.event = {msgId, 0, length, payload};
        CopyTextToField(reply.source, sizeof reply.source, source ? source : "");
    } else {
        reply.event = {0, length, 0, nullptr};
    }
    record.callback(&record, &reply.event);
}
