#pragma once
// The transport factory's interface: sockets, the dispatcher and socket streams.
#include <cstdint>

#include "net/IZevoDispatchStream.h"
#include "net/IZevoSocket.h"
#include "net/IZevoStream.h"

class IZevoNet {
public:
    virtual int32_t Release() = 0;
    virtual int32_t AddRef() = 0;
    virtual IZevoSocket* CreateSocket() = 0;
    // The process's dispatcher, with one reference for the caller.
    virtual IZevoDispatchStream* GetDispatcher() = 0;
    virtual IZevoStream* CreateTcpStream() = 0;
    virtual IZevoStream* CreateUdpStream() = 0;

protected:
    virtual ~IZevoNet() = default;
};
