/*
 * Taps the test server's relay to remember the highest data sequence and the address it came from,
 * then sends that address an acknowledgement on request. The tap runs on the server's thread and
 * the other calls on the test's, so m_lock guards both values.
 */
#include "CRelayAckForger.h"

#include "CP2PTestServer.h"
#include "p2p/StreamWire.h"

#include <algorithm>

using namespace p2p;

CRelayAckForger::CRelayAckForger(CP2PTestServer& server, uint32_t lostSequence) : m_server(server) {
    m_server.SetRelayTap([this, lostSequence](const uint8_t* data, size_t length, const sockaddr_in& from) {
        DataHeader header;
        if (StreamTypeOf(data, length) != kData || !ParseData(data, length, header) || header.sequence < 10) {
            return false;
        }
        std::lock_guard<std::mutex> guard(m_lock);
        m_deviceEnd = from;
        m_newest = std::max(m_newest, header.sequence);
        return header.sequence == lostSequence;
    });
}

// Waits for a tap call in progress, which still uses this object's members.
CRelayAckForger::~CRelayAckForger() { m_server.SetRelayTap(nullptr); }

uint32_t CRelayAckForger::Newest() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_newest;
}

// Call it once Newest is not 0; until then there is no device address to send to.
void CRelayAckForger::Forge() {
    std::lock_guard<std::mutex> guard(m_lock);
    AckMessage ack;
    ack.freeSegments = 46;
    ack.highestReceived = m_newest;  // sent, so inside the range
    uint8_t datagram[64];
    m_server.SendRaw(1, datagram, BuildAck(datagram, ack), m_deviceEnd);
}
