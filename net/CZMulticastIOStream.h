#pragma once
// The higher stream of a multicast stream: it sends queued buffers through a
// UDP socket stream and hands every byte that stream receives to its owner.
// Each delivery carries all bytes gathered since the last fill, up to the
// receive buffer, which may be several datagrams one after the other.
#include "common/TavUnknown.h"
#include "net/CDataIoStream.h"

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
    int m_delivered = 0;
};
