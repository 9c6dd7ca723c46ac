#pragma once
// The higher stream of a TCP data stream: it writes queued buffers into the
// TCP socket stream's send ring. It reads nothing: received bytes stay in the
// socket stream's ring, which stops reading from the socket once full.
#include "common/TavUnknown.h"
#include "net/CDataIoStream.h"
#include "net/IDataStreamOwner.h"

class CZDataStream : public CDataIoStream, public ITavUnknown {
public:
    static constexpr size_t kSendBufferSize = 1024 * 1024;

    CZDataStream(IZevoStream* tcpStream, IZevoDispatchStream* dispatcher, IDataStreamOwner* owner)
        : CDataIoStream(tcpStream, dispatcher, owner, kSendBufferSize) {}

    int32_t AddRef() override { return CDataIoStream::AddRef(); }
    int32_t Release() override { return CDataIoStream::Release(); }
};
