#pragma once
// Two clients, each behind a NAT router of its own, and a server between the
// routers, all in network namespaces the test makes (and that go with it):
//
//   clientA 192.168.1.2 -- 192.168.1.1 routerA 10.0.1.2 -- 10.0.1.1 server 10.0.2.1 -- 10.0.2.2 routerB 192.168.2.1 --
//   192.168.2.2 clientB
//
// The routers masquerade what leaves towards the server (nftables), keeping
// the source port where they can or, with `randomPorts`, choosing a new random
// one for every flow ("random-fully"), which no probe can predict. The server
// namespace holds 10.9.0.1 and 10.9.0.2 for the P2P test servers and routes
// between the routers. Needs root (or NamespaceRights.h's), iproute2 and nftables.
#include "CNetNamespace.h"
#include "CP2PTestServer.h"

#include <string>

class CNatNetwork {
public:
    // The servers' addresses: 10.9.0.1, 10.9.0.2, ...
    static constexpr const char* kServerAddressPrefix = "10.9.0.";

    bool Create(bool randomPorts, std::string& error);
    // Create, then `server` started in the server namespace on two addresses,
    // the second relaying.
    bool CreateWithServer(bool randomPorts, CP2PTestServer& server, std::string& error);

    CNetNamespace& ClientA() { return m_clientA; }
    CNetNamespace& ClientB() { return m_clientB; }
    CNetNamespace& Server() { return m_server; }
    // Drops `percent` of 100 datagrams and segments arriving in a client's namespace (0: none).
    bool SetClientLoss(int percent, std::string& error);

private:
    bool Link(CNetNamespace& left, const std::string& leftName, const std::string& leftAddress, CNetNamespace& right,
              const std::string& rightName, const std::string& rightAddress, std::string& error);
    bool Masquerade(CNetNamespace& router, bool randomPorts, std::string& error);

    CNetNamespace m_clientA;
    CNetNamespace m_routerA;
    CNetNamespace m_server;
    CNetNamespace m_routerB;
    CNetNamespace m_clientB;
};
