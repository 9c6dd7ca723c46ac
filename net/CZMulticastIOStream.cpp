/*
 * Gathers datagrams in one buffer and passes them to the owner: phase 1 reads from the UDP stream
 * into the free tail, and the other phase delivers all bytes gathered so far.
 */
#include "net/CZMulticastIOStream.h"

CZMulticastIOStream::CZMulticastIOStream(IZevoStream* udpStream, IZevoDispatchStream* dispatcher,
                                         IDataStreamOwner* owner)
    : CDataIoStream(udpStream, dispatcher, owner, kBufferSize), m_receive(kBufferSize, 0) {}

int CZMulticastIOStream::PollReceive(int phase) {
    if (phase == 1) {
        m_delivered = 0;
        const int room = static_cast<int>(m_receive.size()) - m_filled;
        if (room <= 0) return 0;
        return Lower()->Read(ZEVO_DIR_RECEIVE, m_receive.data() + m_filled, room);
    }
    Owner()->DeliverReceived(m_receive.data(), m_filled);
    return m_filled;
}

int CZMulticastIOStream::CompleteReceive(int phase, int bytes) {
    if (phase == 1) {
        m_filled += bytes;
        return 1;
    }
    m_delivered += bytes;
    // The buffer is reused from its start only once the completed bytes add up to m_filled.
    if (m_delivered < m_filled) return 0;
    m_filled = 0;
    m_delivered = 0;
    return 1;
}
