#include "net/CZMulticastIOStream.h"

#include <cstring>

#include "net/CZevoUdpStream.h"
#include "net/IDataStreamOwner.h"

CZMulticastIOStream::CZMulticastIOStream(IZevoStream* udpStream, IZevoDispatchStream* dispatcher,
                                         IDataStreamOwner* owner)
    : CDataIoStream(udpStream, dispatcher, owner, kBufferSize), m_receive(kBufferSize, 0) {}

int CZMulticastIOStream::PollReceive(int phase) {
    if (phase == 1) {
        const int room = static_cast<int>(m_receive.size()) - m_filled;
        if (room <= 0) return 0;
        return Lower()->Read(ZEVO_DIR_RECEIVE, m_receive.data() + m_filled, room);
    }
    const int examined = m_filled;
    int offset = 0;
    while (m_filled - offset >= CZevoUdpStream::kDatagramLengthBytes) {
        uint32_t length = 0;
        std::memcpy(&length, m_receive.data() + offset, CZevoUdpStream::kDatagramLengthBytes);
        if (length > m_receive.size() - CZevoUdpStream::kDatagramLengthBytes) {
            // No datagram is that long: the ring is not ours to read; start afresh.
            offset = m_filled;
            break;
        }
        const int frameBytes = CZevoUdpStream::kDatagramLengthBytes + static_cast<int>(length);
        if (m_filled - offset < frameBytes) break;
        Owner()->DeliverReceived(m_receive.data() + offset + CZevoUdpStream::kDatagramLengthBytes,
                                 static_cast<int>(length));
        // A data callback may close the stream, and with it the owner, meanwhile.
        if (Owner() == nullptr) return -1;
        offset += frameBytes;
    }
    std::memmove(m_receive.data(), m_receive.data() + offset, static_cast<size_t>(m_filled - offset));
    m_filled -= offset;
    return examined;
}

int CZMulticastIOStream::CompleteReceive(int phase, int bytes) {
    if (phase == 1) m_filled += bytes;
    return 1;
}
