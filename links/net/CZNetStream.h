#pragma once
// The TCP data stream: one connection, made once, that sends queued buffers.
// A sender has to keep data flowing: once the connection has moved nothing
// for 3 s, Send refuses.
#include <atomic>
#include <mutex>

#include "common/TavUnknownImpl.h"
#include "net/CZDataStream.h"
#include "net/DataSendQueue.h"
#include "net/IDataStreamOwner.h"
#include "net/ZevoDataStream.h"
#include "net/ZevoNet.h"
#include "platform/Clock.h"

class CZNetStream : public TavUnknownImpl<IZNetStream>, private IDataStreamOwner {
public:
    // Takes over the caller's reference on `net`; holds the dispatcher for its life.
    explicit CZNetStream(IZevoNet* net, IClock& clock = SystemClock());

    int Connect(const char* host, int port, uint32_t timeoutMs) override;
    void Close() override;
    void SetDataCallback(StreamDataCallback callback, void* user) override;
    int Send(const char* data, int length) override;

    size_t QueuedCount() { return m_queue.Count(); }

    // How long the send direction may stay without a transfer before Send refuses.
    static constexpr uint32_t kSendActiveMs = 3000;
    // Longest wait in Close for the connection's steps in flight to end.
    static constexpr uint32_t kSocketCloseWaitMs = 100;

protected:
    ~CZNetStream() override;

private:
    int FetchQueued(std::vector<uint8_t>& buffer) override;
    void DeliverReceived(const char*, int) override {}

    IClock& m_clock;
    IZevoNet* m_net;
    IZevoDispatchStream* m_dispatcher;

    std::mutex m_streamMutex;
    CZDataStream* m_dataStream = nullptr;

    std::mutex m_callbackMutex;
    StreamDataCallback m_callback = nullptr;
    void* m_user = nullptr;

    CDataSendQueue m_queue;
};
