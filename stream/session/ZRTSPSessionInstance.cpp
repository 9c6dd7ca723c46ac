/*
 * Runs one RTSP session on its own event-loop thread. SendCommand passes a code and a record to
 * ProcessCommand on the loop, while the calling thread sleeps until a result is returned or a
 * pending one arrives through OnCompletion. In non-blocking mode, Query parks requests in queue_
 * until the set-up has ended, and OnSetupEnded then runs them on the loop. session_ is created,
 * used and reset on the loop; queueMutex_ guards queue_ and setupEnded_, which other threads touch
 * too.
 */
#include "stream/session/ZRTSPSessionInstance.h"

#include "stream/log/KsLog.h"
#include "stream/session/ZRTSPSession.h"

ZRTSPSessionInstance::ZRTSPSessionInstance(ZStreamHandle index, bool nonBlocking)
    : KolThread("ZRTSPSessionInstance"), index_(index), nonBlocking_(nonBlocking) {}

ZRTSPSessionInstance::~ZRTSPSessionInstance() {
    // Joined here, while session_ and the OnExit override still exist; the base destructor would
    // come too late for both.
    StopAndWait();
    KsTrace("Succeed to stop ZRTSPSessionInstance thread, session index = %d, ptr = 0x%p\n", index_,
            static_cast<void*>(this));
}

void ZRTSPSessionInstance::OnExit() { session_.reset(); }

void ZRTSPSessionInstance::OnCompletion(int32_t result, int32_t phase) {
    // A finished set-up answers with the stream's handle: with index_ 3, result 0 becomes 3, as
    // OnSessionSetup returns when it ends at once. Other phases keep their 0.
    if (phase == ZRTSPSession::kPhaseSetup && result == 0) result = index_;
    CompleteCommand(result);
}

int32_t ZRTSPSessionInstance::ProcessCommand(int32_t code, void* record) {
    if (code == SESSION_OPEN) return OnSessionSetup(*static_cast<OpenRecord*>(record));
    if (!session_) return ZSTREAM_ERR_GENERAL;
    auto completion = [this](int32_t result, int32_t phase) { OnCompletion(result, phase); };
    switch (code) {
    case SESSION_PLAY: {
        auto* play = static_cast<PlayRecord*>(record);
        return session_->Play(play->begin, play->end, completion);
    }
    case SESSION_CLOSE:
        return OnSessionClose(*static_cast<HandleRecord*>(record));
    case SESSION_MEDIA_INFO: {
        auto* query = static_cast<QueryRecord*>(record);
        if (!query->parameter) return ZSTREAM_ERR_GENERAL;
        return session_->GetMediaInfo(*static_cast<ZStreamMediaInfo*>(query->parameter));
    }
    case SESSION_OPTION:
        session_->SetFramingOption(static_cast<QueryRecord*>(record)->value);
        return 0;
    case SESSION_HEADER:
        return OnStreamHeader(*static_cast<HeaderRecord*>(record));
    case SESSION_HEADER_RECORD: {
        auto* query = static_cast<QueryRecord*>(record);
        if (!query->parameter) return ZSTREAM_ERR_GENERAL;
        return session_->GetStreamHeader(*static_cast<ZStreamHeaderBuffer*>(query->parameter));
    }
    case SESSION_PAUSE:
        return session_->Pause(completion);
    case SESSION_KEY_FRAME: {
        int32_t result = session_->SetKeyFrame(completion);
        // Result -15 is folded into the general error, so a queued request that ends this way is
        // logged without a callback; other results pass unchanged.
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
    session_ = std::make_unique<ZRTSPSession>(Env());
    session_->SetCallbacks(index_, record.frameCallback, record.frameUser, record.eventCallback, record.eventUser);
    int32_t result;
    if (nonBlocking_) {
        // Set before Setup, so that an end reported from within that call is not missed.
        session_->SetSetupDoneHook([this](bool ok) { OnSetupEnded(ok); });
        result = session_->Setup(record.url, transport, nullptr, true);
    } else {
        result = session_->Setup(
            record.url, transport, [this](int32_t r, int32_t phase) { OnCompletion(r, phase); }, false);
    }
    // Tested before the failure branch: a pending set-up must keep its session, whatever the sign
    // of the code.
    if (result == ZRTSPSession::kPending) return result;
    if (result < 0) {
        session_->Close();
        session_.reset();
        KsError("Failed to setup RTSP session, session index = %d, result = %d\n", index_, result);
        return result;
    }
    KsTrace("Succeed to setup RTSP session, session index = %d, ptr = 0x%p\n", index_,
            static_cast<void*>(session_.get()));
    return index_;
}

int32_t ZRTSPSessionInstance::OnSessionClose(const HandleRecord& record) {
    // A handle that is not this session's is refused and the session stays open.
    if (session_->Id() != record.handle) {
        KsError("onSessionClose Error! stream(%d) != fRTSPSession->sessionId(%d).\n", record.handle, session_->Id());
        return ZSTREAM_ERR_GENERAL;
    }
    session_->Close();
    KsTrace("ZRTSPSessionInstance::onSessionClose session = %p, session id = %d\n", static_cast<void*>(session_.get()),
            record.handle);
    session_.reset();
    return 0;
}

int32_t ZRTSPSessionInstance::OnStreamHeader(const HeaderRecord& record) {
    if (!record.length) return ZSTREAM_ERR_GENERAL;
    // The caller's length goes in with the buffer and is overwritten only on success.
    ZStreamHeaderBuffer buffer{record.buffer, *record.length};
    int32_t result = session_->GetStreamHeader(buffer);
    if (result == 0) *record.length = buffer.length;
    return result;
}

int32_t ZRTSPSessionInstance::Query(int32_t command, int32_t code, void* parameter, int32_t value,
                                    ZStreamControlCallback callback, void* user) {
    // The record lives on this stack: SendCommand waits until the loop is done with it, and the
    // queue stores a copy. The copy holds the bare parameter pointer, so its target must live
    // until the queued request has run.
    QueryRecord record{index_, parameter, user, value};
    if (!nonBlocking_) return SendCommand(&record, code);
    {
        // Test and push share one lock with the swap in OnSetupEnded: a request is either in the
        // queue before the swap or sees setupEnded_ and is sent directly, so none is stranded. The
        // return value 1 means queued.
        std::lock_guard<std::mutex> lock(queueMutex_);
        if (!setupEnded_) {
            queue_.push_back({command, code, callback, record});
            return 1;
        }
    }
    // The lock is released by now; OnSetupEnded takes it on the loop, and waiting for the loop
    // while holding it could deadlock. This callback runs on the calling thread, a queued
    // request's on the loop.
    int32_t result = SendCommand(&record, code);
    if (callback) callback(index_, command, result, parameter, user);
    return result;
}

// On the loop, when the set-up of a non-blocking stream has ended.
void ZRTSPSessionInstance::OnSetupEnded(bool ok) {
    std::deque<PendingRequest> requests;
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        setupEnded_ = true;
        // Swapped out so that commands and callbacks run without the lock.
        requests.swap(queue_);
    }
    if (!ok) return;  // the requests of a failed set-up are released without running
    for (PendingRequest& request : requests) {
        // Called directly, not through SendCommand: this is the loop thread, which would wait for
        // itself.
        int32_t result = ProcessCommand(request.code, &request.record);
        if (result == ZSTREAM_ERR_GENERAL) {
            KsError("Error userTaskPendingFunc1 stream = %d, cmd = %d, err = %d.\n", index_, request.command, result);
            continue;
        }
        KsTrace("UserTaskPendingFunc1 stream = %d, cmd = %d, err = %d.\n", index_, request.command, result);
        if (request.callback)
            request.callback(index_, request.command, result, request.record.parameter, request.record.user);
    }
}
