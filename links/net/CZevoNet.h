#pragma once
// The process-wide transport factory behind ZCreateCUNet.
#include <mutex>

#include "net/ZevoNet.h"

class CDispatchStream;

class CZevoNet : public IZevoNet {
public:
    // The factory of the process, created with one reference on the first call;
    // later calls add a reference to the same object.
    static IZevoNet* Acquire();

    int32_t Release() override;
    int32_t AddRef() override;
    IZevoSocket* CreateSocket() override;
    IZevoDispatchStream* GetDispatcher() override;
    IZevoStream* CreateTcpStream() override;
    IZevoStream* CreateUdpStream() override;

private:
    CZevoNet() = default;
    ~CZevoNet() override;

    int32_t m_refs = 1;  // under the process-wide factory mutex
    std::mutex m_dispatcherMutex;
    CDispatchStream* m_dispatcher = nullptr;  // the factory's own reference
};
