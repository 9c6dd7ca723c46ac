#pragma once
// The thread of one stream (mode 1): owns the stream's session, carries out
// the commands of the exports on its own event loop, and keeps the control
// requests that a non-blocking stream receives before its set-up has ended.
#include <deque>
#include <memory>
#include <mutex>

#include "stream/KolStream.h"
#include "stream/session/SessionCommand.h"
#include "stream/thread/KolThread.h"

class ZRTSPSession;

class ZRTSPSessionInstance : public KolThread {
public:
    ZRTSPSessionInstance(ZStreamHandle index, bool nonBlocking);
    ~ZRTSPSessionInstance() override;

    ZStreamHandle Index() const { return m_index; }
    // Stream header, media information and session option (commands 3, 4, 6):
    // queued (answer 1) on a non-blocking stream whose set-up has not ended,
    // else run at once.
    int32_t Query(int32_t command, int32_t code, void* parameter, int32_t value, ZStreamControlCallback callback,
                  void* user);

protected:
    int32_t ProcessCommand(int32_t code, void* record) override;
    void OnExit() override;

private:
    struct PendingRequest {
        int32_t command;
        int32_t code;
        ZStreamControlCallback callback;
        QueryRecord record;
    };

    int32_t OnSessionSetup(const OpenRecord& record);
    int32_t OnSessionClose(const HandleRecord& record);
    int32_t OnStreamHeader(const HeaderRecord& record);
    void OnSetupEnded(bool ok);
    void OnCompletion(int32_t result, int32_t phase);

    ZStreamHandle m_index;
    bool m_nonBlocking;
    std::unique_ptr<ZRTSPSession> m_session;

    std::mutex m_queueMutex;
    bool m_setupEnded = false;
    std::deque<PendingRequest> m_queue;
};
