#pragma once
// Tunnel ports: TCP listeners on 127.0.0.1 only, each tied to one device and
// one port on it. While the peer connection to the device is up, local
// connections are accepted and each is carried as a numbered stream over the
// connection (open and close notices on channel 0xFFFF, data on the stream
// id). Any local process can use a tunnel port while it is open; closing the
// tunnel closes its local connections.
//
// One thread ("p2p-tunnel") connects the ports (again 30 s after a loss),
// sends queued close notices and forwards the local connections (poll, 20 ms).
// It never waits for one device: what a connection's stream cannot take yet
// stays with its local connection, which is not read meanwhile.
//
// A local connection the device did not end (its peer connection was lost, or
// the tunnel was closed) is reset, so a reader cannot take a cut transfer for
// a whole one.
#include "common/ZThreadOwner.h"
#include "p2p/CPeerConnections.h"
#include "p2p/CServerLink.h"
#include "platform/Clock.h"
#include "platform/UniqueFd.h"

#include <cstdint>
#include <deque>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace p2p {

// Bytes a local connection may hold of the device's data before the device is held back.
constexpr size_t kTunnelQueueBytes = 102400;

class CTunnelPorts : public CZThreadOwner {
public:
    CTunnelPorts(CServerLink& link, CPeerConnections& peers, IClock& clock = SystemClock());
    ~CTunnelPorts() override;

    // The callbacks the peer connections are started with.
    PeerCallbacks Callbacks();
    bool Start();
    void Stop();

    // The local port listening on 127.0.0.1; 0 when that port is a tunnel
    // already; -1 when no listener could be made.
    int Open(const std::string& deviceId, uint16_t devicePort, uint16_t localPort);
    // Removes the port, frees its connection and closes its local connections.
    void Close(uint16_t localPort);
    // 1 connected, 0 connecting, -1 unknown port, -2 unreachable, -3 lost, -4 refused by the server, -5 refused by the
    // peer.
    int State(uint16_t localPort);

private:
    struct Port {
        int connection = 0;
        int status = 0;
        bool attempted = false;
        uint32_t lastAttemptMs = 0;
        uint16_t localPort = 0;
        UniqueFd listener;
        std::string deviceId;
        uint16_t targetPort = 0;
    };
    struct Local {
        UniqueFd socket;
        int connection = 0;
        uint16_t streamId = 0;
        uint16_t targetPort = 0;
        std::deque<std::vector<uint8_t>> queue;  // whole blocks from the device, oldest first
        size_t queueCost = 0;
        size_t headOffset = 0;
        bool closed = false;
        bool aborted = false;  // cut: takes nothing more from the device, ends with a reset
        bool refused = false;  // data from the device was refused for a full queue
        // Owed to the device, in this order, and not yet taken by the
        // connection; only the tunnel thread touches these.
        bool openOwed = false;
        std::vector<uint8_t> pending;
        size_t pendingOffset = 0;
        bool closeOwed = false;
        bool Owes() const { return openOwed || !pending.empty() || closeOwed; }
    };

    void OnClosed(int connection, int reason);
    int OnChannelData(int connection, uint16_t channel, uint16_t subChannel, const uint8_t* data, size_t length);
    void Maintain();
    // A new local connection on the port's listener (null when none was accepted).
    std::shared_ptr<Local> Accept(Port& port);
    // Offers what the local connection owes the device; true when the connection took something.
    bool Flush(Local& local);
    // Ends the local connection with a reset once its socket closes (under m_localsLock).
    static void Abort(Local& local);
    // One poll result of a local connection: writes the device's data, reads the client's.
    void Forward(Local& local, short revents, bool readWanted, std::vector<uint8_t>& buffer);
    uint16_t NextStreamId();
    void Loop();

    CServerLink& m_link;
    CPeerConnections& m_peers;
    IClock& m_clock;
    std::mutex m_portsLock;
    std::list<Port> m_ports;
    std::mutex m_localsLock;  // the local connections and their queues
    std::list<std::shared_ptr<Local>> m_locals;
    std::deque<std::pair<int, uint16_t>> m_closeQueue;  // (connection, stream id) owed a close notice
    uint16_t m_lastStreamId = 0;
};

}  // namespace p2p
