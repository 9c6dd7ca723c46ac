/*
 * Keeps the registered device ports mapped to local tunnel ports by moving each entry through a
 * small state machine, pass by pass. An entry goes from unmapped to pending when Map opens a
 * tunnel port, and to mapped when that port's state reads 1; a lost mapping falls back to unmapped
 * and is opened again in the same pass. ProcessPorts must be called repeatedly, for no timer or
 * thread drives it here.
 */
#include "p2p/CDevMapPort.h"

#include <algorithm>
#include <cstring>

#include "common/LogWrite.h"
#include "p2p/CTunnelClient.h"

namespace p2p {

namespace {

constexpr uint32_t kQuerySpacingMs = 500;
constexpr int kQueriesMax = 30;  // 15 s for a tunnel to connect

// The signed difference survives the tick counter's wrap: now 5 and at 0xFFFFFFFB differ by 10, so
// the time counts as reached. The two times must lie less than 2^31 ms apart.
bool Reached(uint32_t nowMs, uint32_t atMs) { return static_cast<int32_t>(nowMs - atMs) >= 0; }

}  // namespace

CDevMapPort::CDevMapPort(CTunnelClient& client, std::string deviceId)
    : m_client(client), m_deviceId(std::move(deviceId)) {}

CDevMapPort::~CDevMapPort() {
    for (Entry& entry : m_entries) CloseEntry(entry);
}

void CDevMapPort::AddPort(uint16_t devicePort) {
    auto same = std::find_if(m_entries.begin(), m_entries.end(),
                             [devicePort](const Entry& entry) { return entry.devicePort == devicePort; });
    if (same != m_entries.end()) {
        CloseEntry(*same);
        m_entries.erase(same);
    }
    Entry entry;
    entry.devicePort = devicePort;
    m_entries.push_back(entry);
}

void CDevMapPort::ProcessPorts(uint32_t nowMs, std::vector<ZP2PPortEvent>& events) {
    for (Entry& entry : m_entries) {
        if (entry.localPort != 0) {
            if (m_client.State(entry.localPort) == 1) continue;
            // The mapping is lost: tell once, then map afresh.
            m_client.Close(entry.localPort);
            events.push_back(Event(entry, false));
            entry.localPort = 0;
        }
        Map(entry, nowMs, events);
    }
}

void CDevMapPort::Map(Entry& entry, uint32_t nowMs, std::vector<ZP2PPortEvent>& events) {
    if (entry.pendingPort == 0) {
        if (entry.retryWait && !Reached(nowMs, entry.retryAtMs)) return;
        entry.retryWait = false;
        const int opened = m_client.Open(m_deviceId, entry.devicePort, 0);
        if (opened <= 0) {
            LogWrite("dev id=[%s], add port error map port=[%d], query port result=[%d]\n", m_deviceId.c_str(), 0,
                     opened);
            entry.retryWait = true;
            // A failed open waits 500 * 30 = 15000 ms, as long as a port that opens but does not
            // connect is given.
            entry.retryAtMs = nowMs + kQuerySpacingMs * kQueriesMax;
            return;
        }
        entry.pendingPort = static_cast<uint16_t>(opened);
        entry.queries = 0;
        entry.nextQueryMs = nowMs + kQuerySpacingMs;
        return;
    }
    if (!Reached(nowMs, entry.nextQueryMs)) return;
    entry.lastState = m_client.State(entry.pendingPort);
    ++entry.queries;
    if (entry.lastState == 1) {
        entry.localPort = entry.pendingPort;
        entry.pendingPort = 0;
        events.push_back(Event(entry, true));
        return;
    }
    // The first query comes 500 ms after the open, so the 30th comes 15 s after it at the
    // earliest.
    if (entry.queries < kQueriesMax) {
        entry.nextQueryMs = nowMs + kQuerySpacingMs;
        return;
    }
    // Not connected within 15 s: give the port up and try again on the next pass.
    LogWrite("dev id=[%s], add port error map port=[%d], query port result=[%d]\n", m_deviceId.c_str(),
             entry.pendingPort, entry.lastState);
    m_client.Close(entry.pendingPort);
    entry.pendingPort = 0;
}

void CDevMapPort::CloseEntry(Entry& entry) {
    if (entry.localPort != 0) m_client.Close(entry.localPort);
    if (entry.pendingPort != 0) m_client.Close(entry.pendingPort);
    entry.localPort = 0;
    entry.pendingPort = 0;
}

ZP2PPortEvent CDevMapPort::Event(const Entry& entry, bool mapped) const {
    ZP2PPortEvent event;
    // Zeroing gives a lost mapping its state 0, local port 0 and empty address, and ends the
    // device id that strncpy may cut.
    std::memset(&event, 0, sizeof(event));
    if (mapped) {
        std::strcpy(event.localAddress, "127.0.0.1");
        event.localPort = entry.localPort;
        event.state = 1;
    }
    std::strncpy(event.deviceId, m_deviceId.c_str(), sizeof(event.deviceId) - 1);
    event.devicePort = entry.devicePort;
    return event;
}

}  // namespace p2p
