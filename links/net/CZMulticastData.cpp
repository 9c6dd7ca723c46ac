#include "net/CZMulticastData.h"

#include <unistd.h>

#include "common/DebugPrintf.h"
#include "common/StringUtil.h"
#include "net/CZevoNet.h"

CZMulticastData::CZMulticastData(IZevoNet* net, IClock& clock) : m_clock(clock), m_net(net) {}

CZMulticastData::~CZMulticastData() {
    Close();
    if (m_net != nullptr) m_net->Release();
}

namespace {
// Hands an attached socket stream to the dispatcher; on failure the stream
// (and with it the socket) is gone.
bool DriveAttached(IZevoStream* stream, IZevoDispatchStream* dispatcher) {
    if (dispatcher->AddStream(stream) == 0) return true;
    stream->Release();
    return false;
}
}  // namespace

int CZMulticastData::Open(int localPort, const char* groupAddress, int peerPort) {
    // Buffers queued while closed are kept: they go out once the stream is open.
    std::lock_guard<std::mutex> lock(m_openMutex);
    CloseSocket();
    if (m_net == nullptr) return -1;
    IZevoSocket* socketMaker = m_net->CreateSocket();
    const int socket = socketMaker != nullptr ? socketMaker->OpenMulticast(localPort, groupAddress, 0) : -1;
    if (socketMaker != nullptr) socketMaker->Release();
    if (socket < 0) {
        DebugPrintf("create multibroast socket error");
        return -1;
    }
    IZevoDispatchStream* dispatcher = m_net->GetDispatcher();

    ZevoUdpAttach record{};
    record.socket = socket;
    CopyTextToField(record.address, sizeof record.address, groupAddress);
    record.port = peerPort;
    IZevoStream* udpStream = m_net->CreateUdpStream();
    if (udpStream == nullptr || udpStream->Attach(reinterpret_cast<intptr_t>(&record)) != 0) {
        if (udpStream != nullptr) udpStream->Release();
        ::close(socket);
        udpStream = nullptr;
    } else if (dispatcher == nullptr || !DriveAttached(udpStream, dispatcher)) {
        udpStream = nullptr;
    }
    if (udpStream == nullptr) {
        DebugPrintf("create multibroast socket error");
        if (dispatcher != nullptr) dispatcher->Release();
        return -1;
    }
    auto* ioStream = new CZMulticastIOStream(udpStream, dispatcher, this);
    if (ioStream == nullptr || dispatcher->AddStream(ioStream) != 0) {
        if (ioStream != nullptr) {
            ioStream->Shutdown(m_clock, kSocketCloseWaitMs);
            ioStream->Release();
        } else {
            udpStream->Release();
        }
        dispatcher->Release();
        return -1;
    }
    m_dispatcher = dispatcher;
    m_ioStream = ioStream;
    return 0;
}

void CZMulticastData::Close() {
    std::lock_guard<std::mutex> lock(m_openMutex);
    CloseSocket();
    m_queue.Clear();
}

void CZMulticastData::CloseSocket() {
    if (m_ioStream != nullptr) {
        m_ioStream->Shutdown(m_clock, kSocketCloseWaitMs);
        m_dispatcher->RemoveStream(m_ioStream);
        m_ioStream->Release();
        m_ioStream = nullptr;
    }
    if (m_dispatcher != nullptr) {
        DebugPrintf("------------close disp");
        m_dispatcher->Release();
        m_dispatcher = nullptr;
    }
}

void CZMulticastData::SetDataCallback(StreamDataCallback callback, void* user) { m_callback.Set(callback, user); }

int CZMulticastData::Send(const char* data, int length) {
    m_queue.Push(data, length, m_clock.TickMs());
    return 0;
}

int CZMulticastData::FetchQueued(std::vector<uint8_t>& buffer) { return m_queue.PopOldest(buffer); }

void CZMulticastData::DeliverReceived(const char* data, int length) { m_callback.Call(this, data, length); }

ZEVO_EXTERN_C IZMulticastStream* ZevoCreateMulticastStream() {
    IZevoNet* net = ZCreateCUNet();
    auto* stream = new CZMulticastData(net);
    if (stream == nullptr) net->Release();
    return stream;
}
