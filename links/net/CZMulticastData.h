#pragma once
// The multicast stream: a UDP socket bound to a local port and joined to a
// group, sending queued buffers to the group's peer port and handing what it
// receives to the data callback. The transport factory is held for the
// object's life, the dispatcher and the I/O stream while it is open.
#include <mutex>

#include "common/GuardedCallback.h"
#include "common/TavUnknownImpl.h"
#include "net/CZMulticastIOStream.h"
#include "net/DataSendQueue.h"
#include "net/IDataStreamOwner.h"
#include "net/ZevoDataStream.h"
#include "net/ZevoNet.h"
#include "platform/Clock.h"

class CZMulticastData : public TavUnknownImpl<IZMulticastStream>, private IDataStreamOwner {
public:
    // Takes over the caller's reference on `net`.
    explicit CZMulticastData(IZevoNet* net, IClock& clock = SystemClock());

    int Open(int localPort, const char* groupAddress, int peerPort) override;
    void Close() override;
    void SetDataCallback(StreamDataCallback callback, void* user) override;
    int Send(const char* data, int length) override;

    size_t QueuedCount() { return m_queue.Count(); }

    // Longest wait in Close for the socket's steps in flight to end (and
    // with them the socket and its port): the device search's Close may take
    // its polling period plus this.
    static constexpr uint32_t kSocketCloseWaitMs = 200;

protected:
    ~CZMulticastData() override;

private:
    // Close without dropping the queue; under m_openMutex.
    void CloseSocket();
    int FetchQueued(std::vector<uint8_t>& buffer) override;
    void DeliverReceived(const char* data, int length) override;

    IClock& m_clock;
    IZevoNet* m_net;
    std::mutex m_openMutex;  // Open and Close of one stream, one at a time
    IZevoDispatchStream* m_dispatcher = nullptr;
    CZMulticastIOStream* m_ioStream = nullptr;

    GuardedCallback<StreamDataCallback> m_callback;

    CDataSendQueue m_queue;
};
