#pragma once
// The one thread that serves every stream in mode 0: open, play and close.
#include <map>
#include <memory>

#include "stream/KolStream.h"
#include "stream/session/SessionCommand.h"
#include "stream/thread/KolThread.h"

class ZRTSPSession;

class ZRTSPSessionPool : public KolThread {
public:
    ZRTSPSessionPool();
    ~ZRTSPSessionPool() override;

    // Once set, every later open is non-blocking.
    void SetNonBlocking() { m_nonBlocking = true; }

protected:
    int32_t ProcessCommand(int32_t code, void* record) override;
    void OnExit() override;

private:
    int32_t OnSessionSetup(const OpenRecord& record);
    void OnSetupCompletion(ZStreamHandle index, int32_t result);

    std::map<ZStreamHandle, std::unique_ptr<ZRTSPSession>> m_sessions;
    ZStreamHandle m_counter = 0;
    std::atomic<bool> m_nonBlocking{false};
};
