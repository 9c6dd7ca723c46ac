#pragma once
// The device end of a tunnel, for tests (the devices' own P2P end is not part
// of this system): registered with the P2P test server, it takes peer
// connections, opens a TCP connection to 127.0.0.1 at the port an open notice
// names, and forwards both ways on the notice's stream id until either side
// closes or the peer connection ends.
#include "common/ZThreadOwner.h"
#include "p2p/CPeerConnections.h"
#include "p2p/CServerLink.h"
#include "platform/UniqueFd.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

class CP2PTestDevice : public CZThreadOwner {
public:
    CP2PTestDevice();
    ~CP2PTestDevice() override;

    bool Start(uint16_t serverPort, std::string& error, const std::string& serverHost = "127.0.0.1");
    void Stop();
    std::string Id() { return m_link.State().clientId; }
    // Streams whose TCP connection to the service is open.
    int OpenStreams();
    p2p::CPeerConnections& Peers() { return *m_peers; }
    // While held the device takes nothing from its peers (a device that stops
    // reading): their streams' windows fill, their syncs are still answered.
    void HoldData(bool held) { m_held = held; }

private:
    int OnChannelData(int connection, uint16_t channel, uint16_t subChannel, const uint8_t* data, size_t length);
    void OnConnectionClosed(int connection);
    void Loop();
    // Removes the stream when `socket` is still its own; false when it is not.
    bool Forget(const std::pair<int, uint16_t>& key, const std::shared_ptr<UniqueFd>& socket);

    p2p::CServerLink m_link;
    std::atomic<bool> m_held{false};
    std::unique_ptr<p2p::CPeerConnections> m_peers;
    std::mutex m_lock;
    // (connection, stream id) -> TCP socket; the loop holds a socket while it polls
    // it, so its number is not reused for another stream meanwhile.
    std::map<std::pair<int, uint16_t>, std::shared_ptr<UniqueFd>> m_streams;
};
