#pragma once
// The registered ports of one device and their mappings to local tunnel
// ports. A pass never waits: a port being mapped is asked for its state every
// 500 ms, up to 30 times, across passes, so no lock is held while a device
// cannot be reached.
#include "p2p/ZevoNetP2P.h"

#include <cstdint>
#include <string>
#include <vector>

namespace p2p {

class CTunnelClient;

class CDevMapPort {
public:
    CDevMapPort(CTunnelClient& client, std::string deviceId);
    // Closes every tunnel port of the device.
    ~CDevMapPort();
    CDevMapPort(const CDevMapPort&) = delete;
    CDevMapPort& operator=(const CDevMapPort&) = delete;

    // Registers the port at the end of the list; a port registered again
    // loses its mapping (its tunnel port closes) and is mapped afresh.
    void AddPort(uint16_t devicePort);
    // One pass over the ports at `nowMs`: checks the mapped ones, maps the
    // others; appends one event per mapping made and per mapping lost.
    void ProcessPorts(uint32_t nowMs, std::vector<ZP2PPortEvent>& events);

private:
    struct Entry {
        uint16_t devicePort = 0;
        uint16_t localPort = 0;    // 0: not mapped
        uint16_t pendingPort = 0;  // the tunnel port waiting to connect
        int queries = 0;
        int lastState = 0;
        uint32_t nextQueryMs = 0;
        uint32_t retryAtMs = 0;
        bool retryWait = false;
    };

    void Map(Entry& entry, uint32_t nowMs, std::vector<ZP2PPortEvent>& events);
    void CloseEntry(Entry& entry);
    ZP2PPortEvent Event(const Entry& entry, bool mapped) const;

    CTunnelClient& m_client;
    const std::string m_deviceId;
    std::vector<Entry> m_entries;  // in registration order
};

}  // namespace p2p
