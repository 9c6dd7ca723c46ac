#include "stream/session/ZRTSPSessionPool.h"

#include <cstdio>

#include "stream/log/KsLog.h"
#include "stream/session/ZRTSPSession.h"

ZRTSPSessionPool::ZRTSPSessionPool() : KolThread("ZRTSPSessionPool") {}

ZRTSPSessionPool::~ZRTSPSessionPool() { StopAndWait(); }

void ZRTSPSessionPool::OnExit() {
    for (auto& entry : m_sessions) entry.second->Close();
    m_sessions.clear();
}

int32_t ZRTSPSessionPool::ProcessCommand(int32_t code, void* record) {
    switch (code) {
    case SESSION_OPEN:
        return OnSessionSetup(*static_cast<OpenRecord*>(record));
    case SESSION_PLAY: {
        auto* play = static_cast<PlayRecord*>(record);
        auto found = m_sessions.find(play->handle);
        if (found == m_sessions.end()) return ZSTREAM_ERR_GENERAL;
        return found->second->Play(play->begin, play->end,
                                   [this](int32_t result, int32_t) { CompleteCommand(result); });
    }
    case SESSION_CLOSE: {
        auto* close = static_cast<HandleRecord*>(record);
        auto found = m_sessions.find(close->handle);
        if (found == m_sessions.end()) return ZSTREAM_ERR_GENERAL;
        KsTrace("ZRTSPSessionPool::onSessionClose index=%d, session = 0x%p\n", close->handle,
                static_cast<void*>(found->second.get()));
        found->second->Close();
        m_sessions.erase(found);
        return 0;
    }
    default:
        return ZSTREAM_ERR_GENERAL;
    }
}

void ZRTSPSessionPool::OnSetupCompletion(ZStreamHandle index, int32_t result) {
    if (result != 0) {
        auto found = m_sessions.find(index);
        printf("Failed to setup session = %p pThis->m_idIndex = %d.\n",
               found == m_sessions.end() ? nullptr : static_cast<void*>(found->second.get()), index);
        // The session is inside its own handler: free it from the event loop.
        Scheduler().ScheduleDelayedTask(0, [this, index] { m_sessions.erase(index); });
    } else {
        result = index;
    }
    CompleteCommand(result);
}

int32_t ZRTSPSessionPool::OnSessionSetup(const OpenRecord& record) {
    KsTrace("ZRTSPSessionPool:onSessionSetup: param = %p, stream handle = %d, transport type = %d.\n",
            static_cast<const void*>(&record), record.handle, record.transport);
    if (!record.url) {
        KsError("\033[31m This url is %p, is invalid url\n\033[0m", static_cast<const void*>(record.url));
        return ZSTREAM_ERR_NULL_URL;
    }
    rtsp::RtspTransport transport;
    if (!ToRtspTransport(record.transport, transport)) {
        KsError("ZRTSPSessionPool:onSessionSetup: invalid transport type(%d)\n", record.transport);
        return ZSTREAM_ERR_TRANSPORT;
    }
    const ZStreamHandle index = m_counter + 1;
    auto session = std::make_unique<ZRTSPSession>(Env());
    session->SetCallbacks(index, record.frameCallback, record.frameUser, record.eventCallback, record.eventUser);
    const bool nonBlocking = m_nonBlocking;
    int32_t result = session->Setup(
        record.url, transport,
        nonBlocking ? ZRTSPSession::CompletionFunc()
                    : [this, index](int32_t r, int32_t) { OnSetupCompletion(index, r); },
        nonBlocking);
    if (result < 0 && result != ZRTSPSession::kPending) {
        session->Close();
        KsError("Failed to setup RTSP session, result = %d\n", result);
        return result;
    }
    m_counter = index;
    KsTrace("create ZRTSPSession = %p, m_idIndex = %d.\n", static_cast<void*>(session.get()), index);
    m_sessions[index] = std::move(session);
    return result == ZRTSPSession::kPending ? result : index;
}
