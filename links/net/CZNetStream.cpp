#include "net/CZNetStream.h"

#include <unistd.h>

#include "common/DebugPrintf.h"
#include "net/CZevoNet.h"

CZNetStream::CZNetStream(IZevoNet* net, IClock& clock)
    : m_clock(clock), m_net(net), m_dispatcher(net != nullptr ? net->GetDispatcher() : nullptr) {}

CZNetStream::~CZNetStream() {
    Close();
    if (m_dispatcher != nullptr) m_dispatcher->Release();
    if (m_net != nullptr) m_net->Release();
}

int CZNetStream::Connect(const char* host, int port, uint32_t timeoutMs) {
    std::lock_guard<std::mutex> lock(m_streamMutex);
    if (m_dataStream != nullptr || m_net == nullptr || m_dispatcher == nullptr) return -1;
    IZevoSocket* socketMaker = m_net->CreateSocket();
    const int socket = socketMaker != nullptr ? socketMaker->Connect(host, port, timeoutMs) : -1;
    if (socketMaker != nullptr) socketMaker->Release();
    if (socket < 0) return -1;

    IZevoStream* tcpStream = m_net->CreateTcpStream();
    if (tcpStream == nullptr || tcpStream->Attach(socket) != 0) {
        if (tcpStream != nullptr) tcpStream->Release();
        ::close(socket);
        return -1;
    }
    if (m_dispatcher->AddStream(tcpStream) != 0) {
        tcpStream->Release();
        return -1;
    }
    auto* dataStream = new CZDataStream(tcpStream, m_dispatcher, this);
    if (dataStream == nullptr) {
        m_dispatcher->RemoveStream(tcpStream);
        tcpStream->Release();
        return -1;
    }
    if (m_dispatcher->AddStream(dataStream) != 0) {
        dataStream->Shutdown(m_clock, kSocketCloseWaitMs);
        dataStream->Release();
        return -1;
    }
    m_dataStream = dataStream;
    return 0;
}

void CZNetStream::Close() {
    {
        std::lock_guard<std::mutex> lock(m_streamMutex);
        if (m_dataStream != nullptr) {
            m_dataStream->Shutdown(m_clock, kSocketCloseWaitMs);
            m_dispatcher->RemoveStream(m_dataStream);
            m_dataStream->Release();
            m_dataStream = nullptr;
        }
    }
    m_queue.Clear();
}

void CZNetStream::SetDataCallback(StreamDataCallback callback, void* user) {
    std::lock_guard<std::mutex> lock(m_callbackMutex);
    m_callback = callback;
    m_user = user;
}

int CZNetStream::Send(const char* data, int length) {
    {
        std::lock_guard<std::mutex> lock(m_streamMutex);
        if (m_dataStream == nullptr || m_dataStream->IsActive(ZEVO_DIR_SEND, kSendActiveMs) == 0) return -1;
    }
    DebugPrintf("##############################===========%d", length);
    m_queue.Push(data, length, m_clock.TickMs());
    return 0;
}

int CZNetStream::FetchQueued(std::vector<uint8_t>& buffer) { return m_queue.PopOldest(buffer); }

ZEVO_EXTERN_C IZNetStream* ZevoCreateStream() {
    IZevoNet* net = ZCreateCUNet();
    auto* stream = new CZNetStream(net);
    if (stream == nullptr) net->Release();
    return stream;
}
