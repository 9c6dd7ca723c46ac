#pragma once
// The higher stream under a data stream: it has no socket of its own and
// moves bytes between its owner and a socket stream's rings. Its send
// direction fetches the owner's oldest queued buffer into a send buffer
// (grown to the largest buffer) and writes it into the socket stream's send
// ring in as many parts as the ring takes. The receive direction is idle
// unless a derived stream drives it. Every step is polled.
//
// Every step runs under the stream's mutex, and Shutdown forgets the owner and
// the socket stream under that mutex, so once Shutdown returns no step touches
// them again, even one the dispatcher still has in flight.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "common/TavUnknownImpl.h"
#include "net/IDataStreamOwner.h"
#include "net/ZevoNet.h"
#include "platform/Clock.h"

class CDataIoStream : public TavUnknownImpl<IZevoStream> {
public:
    int Attach(intptr_t) override { return 0; }
    int Detach() override { return 0; }
    void SetOwner(IZevoDispatchStream*) override {}
    int GetChannelCount() override { return 2; }
    int GetHandle(int, int) override { return ZEVO_NO_SOCKET; }
    void Close() override;
    int IsActive(int direction, uint32_t ms) override;
    int SetRingBuffer(int, int) override { return -1; }
    int Read(int, void*, int) override { return -1; }
    int Write(int, const void*, int) override { return -1; }
    void Post(int direction, int phase) override;
    int Poll(int direction, int phase) override;
    int OnComplete(int direction, int phase, int bytes) override;
    void AddTraffic(int, int) override {}
    int GetRate(int) override { return 0; }
    int GetPollInterval(int, int) override { return kPollIntervalMs; }

    // Forgets the owner and closes the socket stream below: waits for a step
    // that is running, has the dispatcher drop the socket stream and waits (up
    // to `waitMs` on `clock`) for its steps in flight to end, so that its
    // socket is closed, and its port free, when this returns.
    void Shutdown(IClock& clock, uint32_t waitMs);
    bool IsClosed() const { return m_closed.load(); }
    int SendBufferSize() const { return static_cast<int>(m_send.size()); }

    static constexpr int kPollIntervalMs = 30;

protected:
    // `lower` is the attached socket stream, already driven by `dispatcher`;
    // this stream takes over the caller's reference on it and a reference of
    // its own on the dispatcher (which may be null where no dispatcher drives
    // the streams). A null `lower` leaves the stream closed.
    CDataIoStream(IZevoStream* lower, IZevoDispatchStream* dispatcher, IDataStreamOwner* owner, size_t sendBufferSize);
    virtual ~CDataIoStream();

    // The receive direction; idle here.
    virtual bool DrivesReceive() const { return false; }
    virtual int PollReceive(int phase);
    virtual int CompleteReceive(int phase, int bytes);

    // Valid inside a step (the steps run under the stream's mutex).
    IZevoStream* Lower() const { return m_lower; }
    IDataStreamOwner* Owner() const { return m_owner; }

private:
    int Fail();
    // Closes `lower`, has the dispatcher drop it and waits (up to `waitMs`)
    // for its steps in flight, then releases it.
    void ReleaseLower(IZevoStream* lower, IClock& clock, uint32_t waitMs);

    std::atomic<bool> m_closed{false};
    IZevoStream* m_lower;
    IZevoDispatchStream* m_dispatcher;

    // Held by every step; recursive, as a data callback may close its own stream.
    std::recursive_mutex m_stepMutex;
    IDataStreamOwner* m_owner;

    std::vector<uint8_t> m_send;
    int m_sendLength = 0;
    int m_written = 0;
};
