#pragma once
// The part that TCP and UDP streams share: a socket, two rings of 512 KiB
// that the higher stream reads and writes, scratch buffers for the socket
// calls, per-direction failure flags, activity ticks and traffic windows,
// and the step machine that moves bytes between socket and rings.
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "common/TavUnknownImpl.h"
#include "net/ISocketTransfer.h"
#include "net/RangBuf.h"
#include "net/TrafficWindow.h"
#include "net/ZevoNet.h"
#include "platform/Clock.h"

class CZevoSocketStream : public TavUnknownImpl<IZevoStream>, public ISocketTransfer {
public:
    int Detach() override;
    void SetOwner(IZevoDispatchStream* dispatcher) override;
    int GetChannelCount() override { return 2; }
    int GetHandle(int direction, int phase) override;
    void Close() override;
    int IsActive(int direction, uint32_t ms) override;
    int SetRingBuffer(int direction, int size) override;
    int Read(int direction, void* buffer, int length) override;
    int Write(int direction, const void* data, int length) override;
    void Post(int direction, int phase) override;
    int Poll(int direction, int phase) override;
    int OnComplete(int direction, int phase, int bytes) override;
    void AddTraffic(int direction, int bytes) override;
    int GetRate(int direction) override;

    int StepDescriptor(int direction) override;
    int Transfer(int direction, int phase) override;

protected:
    explicit CZevoSocketStream(IClock& clock);
    ~CZevoSocketStream() override;

    // Takes the socket: non-blocking from now on, scratch buffers sized
    // after its receive and send buffers.
    int AttachSocket(int socket);
    bool IsClosed() const { return m_closed.load(); }
    bool HasFailed(int direction) const { return m_failed[direction].load(); }
    uint32_t SinceLastTransfer(int direction);

    // The socket calls of the kind of stream: bytes, or -1 with errno set.
    virtual long ReceiveCall(int socket, void* buffer, size_t length) = 0;
    virtual long SendCall(int socket, const void* data, size_t length) = 0;
    // Most bytes one send may take from the ring.
    virtual int MaxSendFetch() const { return static_cast<int>(m_sendScratch.size()); }
    // A datagram of 0 bytes is no end of stream.
    virtual bool EmptyReceiveEndsStream() const { return true; }
    virtual void OnCallFailed(int direction, int error) {
        (void)direction;
        (void)error;
    }

private:
    class RingAccess;
    void ArmSocketStep(int direction, int phase);
    void ShutdownSocket(int how);
    bool SendRingEmpty();
    bool SendDrained();

    IClock& m_clock;
    std::atomic<IZevoDispatchStream*> m_owner{nullptr};

    int m_socket = ZEVO_NO_SOCKET;
    int m_sendDescriptor = ZEVO_NO_SOCKET;  // a duplicate, so each direction waits on its own
    int m_socketFlags = 0;                  // restored on Detach
    std::atomic<bool> m_ownsSocket{false};
    std::atomic<bool> m_closed{false};
    std::atomic<bool> m_detached{false};

    std::atomic<bool> m_failed[2] = {{false}, {false}};
    std::atomic<uint32_t> m_lastTransfer[2];
    std::unique_ptr<CRangBuf> m_ring[2];
    std::atomic<int> m_ringBusy[2] = {{0}, {0}};  // 0 free, 1 being replaced, 2 in use
    CTrafficWindow m_traffic[2];

    std::vector<uint8_t> m_receiveScratch;
    int m_received = 0;
    int m_delivered = 0;

    std::mutex m_sendMutex;  // fetched/sent against Close's drained test
    std::vector<uint8_t> m_sendScratch;
    int m_fetched = 0;
    int m_sent = 0;
};
