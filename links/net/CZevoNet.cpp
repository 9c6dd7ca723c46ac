#include "net/CZevoNet.h"

#include "net/CDispatchStream.h"
#include "net/CSocketImpl.h"
#include "net/CZevoTcpStream.h"
#include "net/CZevoUdpStream.h"

namespace {
std::mutex& FactoryMutex() {
    static std::mutex mutex;
    return mutex;
}
CZevoNet* g_factory = nullptr;
}  // namespace

IZevoNet* CZevoNet::Acquire() {
    std::lock_guard<std::mutex> lock(FactoryMutex());
    if (g_factory == nullptr) {
        g_factory = new CZevoNet();
    } else {
        ++g_factory->m_refs;
    }
    return g_factory;
}

CZevoNet::~CZevoNet() {
    if (m_dispatcher != nullptr) m_dispatcher->Release();
}

int32_t CZevoNet::AddRef() {
    std::lock_guard<std::mutex> lock(FactoryMutex());
    return ++m_refs;
}

int32_t CZevoNet::Release() {
    int32_t before = 0;
    {
        std::lock_guard<std::mutex> lock(FactoryMutex());
        before = m_refs--;
        if (m_refs > 0) return before;
        if (g_factory == this) g_factory = nullptr;
    }
    delete this;
    return before;
}

IZevoSocket* CZevoNet::CreateSocket() { return new CSocketImpl(); }

IZevoDispatchStream* CZevoNet::GetDispatcher() {
    std::lock_guard<std::mutex> lock(m_dispatcherMutex);
    if (m_dispatcher == nullptr) m_dispatcher = new CDispatchStream();
    m_dispatcher->AddRef();
    return m_dispatcher;
}

IZevoStream* CZevoNet::CreateTcpStream() { return new CZevoTcpStream(); }

IZevoStream* CZevoNet::CreateUdpStream() { return new CZevoUdpStream(); }

ZEVO_EXTERN_C IZevoNet* ZCreateCUNet() { return CZevoNet::Acquire(); }

ZEVO_EXTERN_C IZevoStreamWake* ZevoStreamWakeOf(IZevoDispatchStream* dispatcher) {
    return dynamic_cast<CDispatchStream*>(dispatcher);
}
