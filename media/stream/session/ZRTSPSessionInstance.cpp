#include "stream/session/ZRTSPSessionInstance.h"

#include "stream/log/KsLog.h"
#include "stream/session/ZRTSPSession.h"

ZRTSPSessionInstance::ZRTSPSessionInstance(ZStreamHandle index, bool nonBlocking)
    : KolThread("ZRTSPSessionInstance"), m_index(index), m_nonBlocking(nonBlocking) {}

ZRTSPSessionInstance::~ZRTSPSessionInstance() {
    StopAndWait();
    KsTrace("Succeed to stop ZRTSPSessionInstance thread, session index = %d, ptr = 0x%p\n", m_index,
            static_cast<void*>(this));
}

void ZRTSPSessionInstance::OnExit() { m_session.reset(); }

void ZRTSPSessionInstance::OnCompletion(int32_t result, int32_t phase) {
    if (phase == ZRTSPSession::kPhaseSetup && result == 0) result = m_index;
    CompleteCommand(result);
}

int32_t ZRTSPSessionInstance::ProcessCommand(int32_t code, void* record) {
    if (code == SESSION_OPEN) return OnSessionSetup(*static_cast<OpenRecord*>(record));
    if (!m_session) return ZSTREAM_ERR_GENERAL;
    auto completion = [this](int32_t result, int32_t phase) { OnCompletion(result, phase); };
    switch (code) {
    case SESSION_PLAY: {
        auto* play = static_cast<PlayRecord*>(record);
        return m_session->Play(play->begin, play->end, completion);
    }
    case SESSION_CLOSE:
        return OnSessionClose(*static_cast<HandleRecord*>(record));
    case SESSION_MEDIA_INFO: {
        auto* query = static_cast<QueryRecord*>(record);
        if (!query->parameter) return ZSTREAM_ERR_GENERAL;
        return m_session->GetMediaInfo(*static_cast<ZStreamMediaInfo*>(query->parameter));
    }
    case SESSION_OPTION:
        m_session->SetFramingOption(static_cast<QueryRecord*>(record)->value);
        return 0;
    case SESSION_HEADER:
        return OnStreamHeader(*static_cast<HeaderRecord*>(record));
    case SESSION_HEADER_RECORD: {
        auto* query = static_cast<QueryRecord*>(record);
        if (!query->parameter) return ZSTREAM_ERR_GENERAL;
        return m_session->GetStreamHeader(*static_cast<ZStreamHeaderBuffer*>(query->parameter));
    }
    case SESSION_PAUSE:
        return m_session->Pause(completion);
    case SESSION_KEY_FRAME: {
        int32_t result = m_session->SetKeyFrame(completion);
        return result == -15 ? ZSTREAM_ERR_GENERAL : result;
    }
    default:
        return ZSTREAM_ERR_GENERAL;
    }
}

int32_t ZRTSPSessionInstance::OnSessionSetup(const OpenRecord& record) {
    rtsp::RtspTransport transport;
    if (!ToRtspTransport(record.transport, transport)) {
        KsError("ZRTSPSessionInstance:onSessionSetup: invalid transport type(%d)\n", record.transport);
        return ZSTREAM_ERR_TRANSPORT;
    }
    m_session = std::make_unique<ZRTSPSession>(Env());
    m_session->SetCallbacks(m_index, record.frameCallback, record.frameUser, record.eventCallback, record.eventUser);
    int32_t result;
    if (m_nonBlocking) {
        m_session->SetSetupDoneHook([this](bool ok) { OnSetupEnded(ok); });
        result = m_session->Setup(record.url, transport, nullptr, true);
    } else {
        result = m_session->Setup(
            record.url, transport, [this](int32_t r, int32_t phase) { OnCompletion(r, phase); }, false);
    }
    if (result == ZRTSPSession::kPending) return result;
    if (result < 0) {
        m_session->Close();
        m_session.reset();
        KsError("Failed to setup RTSP session, session index = %d, result = %d\n", m_index, result);
        return result;
    }
    KsTrace("Succeed to setup RTSP session, session index = %d, ptr = 0x%p\n", m_index,
            static_cast<void*>(m_session.get()));
    return m_index;
}

int32_t ZRTSPSessionInstance::OnSessionClose(const HandleRecord& record) {
    if (m_session->Id() != record.handle) {
        KsError("onSessionClose Error! stream(%d) != fRTSPSession->sessionId(%d).\n", record.handle, m_session->Id());
        return ZSTREAM_ERR_GENERAL;
    }
    m_session->Close();
    KsTrace("ZRTSPSessionInstance::onSessionClose session = %p, session id = %d\n", static_cast<void*>(m_session.get()),
            record.handle);
    m_session.reset();
    return 0;
}

int32_t ZRTSPSessionInstance::OnStreamHeader(const HeaderRecord& record) {
    if (!record.length) return ZSTREAM_ERR_GENERAL;
    ZStreamHeaderBuffer buffer{record.buffer, *record.length};
    int32_t result = m_session->GetStreamHeader(buffer);
    if (result == 0) *record.length = buffer.length;
    return result;
}

int32_t ZRTSPSessionInstance::Query(int32_t command, int32_t code, void* parameter, int32_t value,
                                    ZStreamControlCallback callback, void* user) {
    QueryRecord record{m_index, parameter, user, value};
    if (!m_nonBlocking) return SendCommand(&record, code);
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        if (!m_setupEnded) {
            m_queue.push_back({command, code, callback, record});
            return 1;
        }
    }
    int32_t result = SendCommand(&record, code);
    if (callback) callback(m_index, command, result, parameter, user);
    return result;
}

// On the loop, when the set-up of a non-blocking stream has ended.
void ZRTSPSessionInstance::OnSetupEnded(bool ok) {
    std::deque<PendingRequest> requests;
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        m_setupEnded = true;
        requests.swap(m_queue);
    }
    if (!ok) return;  // the requests of a failed set-up are released without running
    for (PendingRequest& request : requests) {
        int32_t result = ProcessCommand(request.code, &request.record);
        if (result == ZSTREAM_ERR_GENERAL) {
            KsError("Error userTaskPendingFunc1 stream = %d, cmd = %d, err = %d.\n", m_index, request.command, result);
            continue;
        }
        KsTrace("UserTaskPendingFunc1 stream = %d, cmd = %d, err = %d.\n", m_index, request.command, result);
        if (request.callback)
            request.callback(m_index, request.command, result, request.record.parameter, request.record.user);
    }
}
