#include "net/CZevoSocketStream.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

#include "net/CDispatchStream.h"

namespace {
constexpr int kDefaultScratchSize = 0x10000;

int SocketBufferSize(int socket, int option) {
    int size = 0;
    socklen_t length = sizeof size;
    if (getsockopt(socket, SOL_SOCKET, option, &size, &length) != 0 || size <= 0) return kDefaultScratchSize;
    return size;
}

bool IsTransient(int error) { return error == EAGAIN || error == EWOULDBLOCK || error == EINTR; }
}  // namespace

// Holds a direction's ring "in use" for one Read, Write or poll; gives up at
// once when someone else has it.
class CZevoSocketStream::RingAccess {
public:
    RingAccess(std::atomic<int>& busy) : m_busy(busy) {
        int expected = 0;
        m_taken = m_busy.compare_exchange_strong(expected, 2);
    }
    ~RingAccess() {
        if (m_taken) m_busy.store(0);
    }
    explicit operator bool() const { return m_taken; }

private:
    std::atomic<int>& m_busy;
    bool m_taken = false;
};

CZevoSocketStream::CZevoSocketStream(IClock& clock) : m_clock(clock) {
    const uint32_t now = m_clock.TickMs();
    for (int direction = 0; direction < 2; ++direction) {
        m_lastTransfer[direction].store(now);
        m_ring[direction] = std::make_unique<CRangBuf>();
        m_ring[direction]->Init(nullptr, ZEVO_STREAM_RING_SIZE);
    }
}

CZevoSocketStream::~CZevoSocketStream() {
    if (m_sendDescriptor != ZEVO_NO_SOCKET) ::close(m_sendDescriptor);
    if (m_ownsSocket && m_socket != ZEVO_NO_SOCKET) ::close(m_socket);
}

int CZevoSocketStream::AttachSocket(int socket) {
    if (socket < 0 || m_socket != ZEVO_NO_SOCKET) return -1;
    const int flags = fcntl(socket, F_GETFL);
    if (flags < 0) return -1;
    const int duplicate = fcntl(socket, F_DUPFD_CLOEXEC, 0);
    if (duplicate < 0) return -1;
    fcntl(socket, F_SETFL, flags | O_NONBLOCK);
    m_socket = socket;
    m_sendDescriptor = duplicate;
    m_socketFlags = flags;
    m_ownsSocket = true;
    m_receiveScratch.assign(static_cast<size_t>(SocketBufferSize(socket, SO_RCVBUF)), 0);
    m_sendScratch.assign(static_cast<size_t>(SocketBufferSize(socket, SO_SNDBUF)), 0);
    return 0;
}

int CZevoSocketStream::Detach() {
    // The socket is the caller's again before any cancelled step can close it.
    const bool owned = m_ownsSocket.exchange(false);
    m_detached.store(true);
    m_closed.store(true);
    if (owned) fcntl(m_socket, F_SETFL, m_socketFlags);
    if (auto* dispatcher = dynamic_cast<CDispatchStream*>(m_owner.load())) dispatcher->CancelSocketSteps(this, this);
    return owned ? m_socket : ZEVO_NO_SOCKET;
}

void CZevoSocketStream::SetOwner(IZevoDispatchStream* dispatcher) { m_owner.store(dispatcher); }

int CZevoSocketStream::GetHandle(int direction, int phase) {
    const bool socketStep = (direction == ZEVO_DIR_RECEIVE && phase == 1) || (direction == ZEVO_DIR_SEND && phase == 0);
    return socketStep ? m_socket : ZEVO_NO_SOCKET;
}

int CZevoSocketStream::StepDescriptor(int direction) {
    return direction == ZEVO_DIR_RECEIVE ? m_socket : m_sendDescriptor;
}

bool CZevoSocketStream::SendRingEmpty() {
    RingAccess access(m_ringBusy[ZEVO_DIR_SEND]);
    return access && m_ring[ZEVO_DIR_SEND]->GetDataSize() == 0;
}

bool CZevoSocketStream::SendDrained() {
    std::lock_guard<std::mutex> lock(m_sendMutex);
    return m_failed[ZEVO_DIR_SEND].load() || (m_sent >= m_fetched && SendRingEmpty());
}

void CZevoSocketStream::ShutdownSocket(int how) {
    if (m_ownsSocket && m_socket != ZEVO_NO_SOCKET) ::shutdown(m_socket, how);
}

// Receiving stops at once; sending goes on until the send ring is empty.
// The descriptors themselves are closed with the last reference, when no
// step can touch them any more.
void CZevoSocketStream::Close() {
    m_closed.store(true);
    ShutdownSocket(SendDrained() ? SHUT_RDWR : SHUT_RD);
}

uint32_t CZevoSocketStream::SinceLastTransfer(int direction) {
    return m_clock.TickMs() - m_lastTransfer[direction].load();
}

int CZevoSocketStream::IsActive(int direction, uint32_t ms) {
    if (direction != 0 && direction != 1) return 0;
    return !m_failed[direction].load() && SinceLastTransfer(direction) < ms ? 1 : 0;
}

int CZevoSocketStream::SetRingBuffer(int direction, int size) {
    if (direction != 0 && direction != 1) return -1;
    auto ring = std::make_unique<CRangBuf>();
    if (ring->Init(nullptr, size) != 0) return -1;
    int expected = 0;
    while (!m_ringBusy[direction].compare_exchange_strong(expected, 1)) {
        expected = 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ring->FillFrom(*m_ring[direction]);
    m_ring[direction] = std::move(ring);
    m_ringBusy[direction].store(0);
    return 0;
}

int CZevoSocketStream::Read(int direction, void* buffer, int length) {
    if (direction != 0 && direction != 1) return 0;
    RingAccess access(m_ringBusy[direction]);
    return access ? m_ring[direction]->Read(buffer, length) : 0;
}

int CZevoSocketStream::Write(int direction, const void* data, int length) {
    if (direction != 0 && direction != 1) return 0;
    RingAccess access(m_ringBusy[direction]);
    return access ? m_ring[direction]->Write(data, length) : 0;
}

void CZevoSocketStream::ArmSocketStep(int direction, int phase) {
    IZevoDispatchStream* owner = m_owner.load();
    if (owner == nullptr) return;
    auto* dispatcher = dynamic_cast<CDispatchStream*>(owner);
    if (dispatcher == nullptr || dispatcher->WaitForSocket(this, this, direction, phase) != 0) {
        owner->PostCompletion(this, direction, phase, 0);
    }
}

void CZevoSocketStream::Post(int direction, int phase) {
    if (direction == ZEVO_DIR_RECEIVE && phase == 1) {
        m_received = 0;
        m_delivered = 0;
        ArmSocketStep(direction, phase);
    } else if (direction == ZEVO_DIR_SEND && phase == 0) {
        ArmSocketStep(direction, phase);
    } else if (IZevoDispatchStream* owner = m_owner.load()) {
        owner->QueueEvent(this, direction, phase);
    }
}

int CZevoSocketStream::Transfer(int direction, int phase) {
    if (m_detached.load()) return 0;
    long done = 0;
    if (direction == ZEVO_DIR_RECEIVE && phase == 1) {
        if (m_closed.load()) return 0;
        done = ReceiveCall(m_socket, m_receiveScratch.data(), m_receiveScratch.size());
        if (done == 0 && !EmptyReceiveEndsStream()) return kWouldBlock;
    } else if (direction == ZEVO_DIR_SEND && phase == 0) {
        std::lock_guard<std::mutex> lock(m_sendMutex);
        if (m_sent >= m_fetched) return 0;
        done = SendCall(m_sendDescriptor, m_sendScratch.data() + m_sent, static_cast<size_t>(m_fetched - m_sent));
    } else {
        return 0;
    }
    if (done < 0) {
        const int error = errno;
        if (IsTransient(error)) return kWouldBlock;
        OnCallFailed(direction, error);
        m_failed[direction].store(true);
        return 0;
    }
    return static_cast<int>(done);
}

int CZevoSocketStream::Poll(int direction, int phase) {
    if (direction == ZEVO_DIR_RECEIVE && phase == 0) {
        if (m_closed.load()) return -2;
        RingAccess access(m_ringBusy[direction]);
        if (!access) return 0;
        return m_ring[direction]->Write(m_receiveScratch.data() + m_delivered, m_received - m_delivered);
    }
    if (direction == ZEVO_DIR_SEND && phase == 1) {
        std::lock_guard<std::mutex> lock(m_sendMutex);
        m_fetched = 0;
        m_sent = 0;
        RingAccess access(m_ringBusy[direction]);
        if (!access) return 0;
        m_fetched = m_ring[direction]->Read(m_sendScratch.data(),
                                            std::min(MaxSendFetch(), static_cast<int>(m_sendScratch.size())));
        if (m_fetched == 0 && m_closed.load()) {
            ShutdownSocket(SHUT_RDWR);
            return -1;
        }
        return m_fetched;
    }
    return -1;
}

int CZevoSocketStream::OnComplete(int direction, int phase, int bytes) {
    if (direction != 0 && direction != 1) return -1;
    if (bytes <= 0 || m_failed[direction].load()) {
        m_failed[direction].store(true);
        return -1;
    }
    m_lastTransfer[direction].store(m_clock.TickMs());
    if (direction == ZEVO_DIR_RECEIVE) {
        if (phase == 1) {
            m_received = bytes;
            return 1;
        }
        m_delivered += bytes;
        return m_delivered >= m_received ? 1 : 0;
    }
    if (phase == 1) return 1;  // Poll has recorded what was fetched
    std::lock_guard<std::mutex> lock(m_sendMutex);
    m_sent += bytes;
    if (m_sent < m_fetched) return 0;
    if (m_closed.load() && SendRingEmpty()) {
        ShutdownSocket(SHUT_RDWR);
        return -1;
    }
    return 1;
}

void CZevoSocketStream::AddTraffic(int direction, int bytes) {
    if (direction == 0 || direction == 1) m_traffic[direction].Add(m_clock.TickMs(), bytes);
}

int CZevoSocketStream::GetRate(int direction) {
    if (direction != 0 && direction != 1) return 0;
    return m_traffic[direction].Rate(m_clock.TickMs());
}
