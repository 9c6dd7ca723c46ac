#pragma once
// The higher stream of a multicast stream: it sends queued buffers through a
// UDP socket stream and hands what that stream receives to its owner, one
// datagram per delivery: the socket stream's ring holds each datagram as a
// frame (length, then bytes); a fill reads what the ring holds, and the
// delivery hands on every complete frame and keeps the incomplete rest for
// the next fill.
#include "common/TavUnknown.h"
#include "net/CDataIoStream.h"
#include "net/IDataStreamOwner.h"

class CZMulticastIOStream : public CDataIoStream, public ITavUnknown {
public:
    static constexpr size_t kBufferSize = 0x80000;

    CZMulticastIOStream(IZevoStream* udpStream, IZevoDispatchStream* dispatcher, IDataStreamOwner* owner);

    int32_t AddRef() override { return CDataIoStream::AddRef(); }
    int32_t Release() override { return CDataIoStream::Release(); }

protected:
    bool DrivesReceive() const override { return true; }
    int PollReceive(int phase) override;
    int CompleteReceive(int phase, int bytes) override;

private:
    std::vector<char> m_receive;
    int m_filled = 0;
};
