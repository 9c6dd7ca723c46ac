/*
 * Builds a small network of five namespaces in which two clients reach each other only through
 * their own NAT routers and a server. Create makes the namespaces, joins them with veth pairs,
 * then sets addresses, routes, forwarding and NAT rules; each step runs a program inside the
 * namespace it concerns. CreateWithServer also starts the test server inside the middle namespace,
 * and SetClientLoss can load loss rules into both clients afterwards.
 */
#include "CNatNetwork.h"

#include "ChildProcess.h"
#include "LossNamespace.h"

namespace {

const char* const kIp = "/usr/sbin/ip";

// The setting belongs to a network namespace, so it is written from inside the router. The shell
// is there for the redirection.
bool Forward(CNetNamespace& router, std::string& error) {
    return router.Run({"/bin/sh", "-c", "echo 1 > /proc/sys/net/ipv4/ip_forward"}, error);
}

}  // namespace

// Puts one end of the pair straight into `right` through its descriptor path, so both namespaces
// must exist already. The chain stops at the first failing command and leaves that command's
// message in `error`.
bool CNatNetwork::Link(CNetNamespace& left, const std::string& leftName, const std::string& leftAddress,
                       CNetNamespace& right, const std::string& rightName, const std::string& rightAddress,
                       std::string& error) {
    return left.Run({kIp, "link", "add", leftName, "type", "veth", "peer", "name", rightName, "netns", right.Path()},
                    error) &&
           left.Run({kIp, "addr", "add", leftAddress, "dev", leftName}, error) &&
           left.Run({kIp, "link", "set", leftName, "up"}, error) &&
           right.Run({kIp, "addr", "add", rightAddress, "dev", rightName}, error) &&
           right.Run({kIp, "link", "set", rightName, "up"}, error);
}

// The rules match the interface name "wan", which Create must give each router's outer side. nft
// reads them from standard input, so no file is needed.
bool CNatNetwork::Masquerade(CNetNamespace& router, bool randomPorts, std::string& error) {
    std::string rules =
        "table ip zevo_nat {\n"
        "  chain postrouting {\n"
        "    type nat hook postrouting priority srcnat; policy accept;\n"
        "    oifname \"wan\" masquerade";
    rules += randomPorts ? " fully-random\n" : "\n";
    // Like a home router, it ignores new flows from outside addressed to
    // itself: dropped before conntrack keeps them, they cannot take the
    // mapping a client's own probe needs a moment later.
    rules +=
        "  }\n"
        "  chain input {\n"
        "    type filter hook input priority filter; policy accept;\n"
        "    iifname \"wan\" ct state new drop\n"
        "  }\n}\n";
    return router.Run({"/usr/sbin/nft", "-f", "-"}, error, rules);
}

bool CNatNetwork::Create(bool randomPorts, std::string& error) {
    if (!RequireProgram("/usr/sbin/nft", "nftables", error)) return false;
    for (CNetNamespace* space : {&m_clientA, &m_routerA, &m_server, &m_routerB, &m_clientB}) {
        if (!space->Create(error)) return false;
    }
    return Link(m_clientA, "lan", "192.168.1.2/24", m_routerA, "inside", "192.168.1.1/24", error) &&
           Link(m_clientB, "lan", "192.168.2.2/24", m_routerB, "inside", "192.168.2.1/24", error) &&
           Link(m_routerA, "wan", "10.0.1.2/24", m_server, "toa", "10.0.1.1/24", error) &&
           Link(m_routerB, "wan", "10.0.2.2/24", m_server, "tob", "10.0.2.1/24", error) &&
           m_server.Run({kIp, "addr", "add", "10.9.0.1/32", "dev", "lo"}, error) &&
           m_server.Run({kIp, "addr", "add", "10.9.0.2/32", "dev", "lo"}, error) &&
           m_clientA.Run({kIp, "route", "add", "default", "via", "192.168.1.1"}, error) &&
           m_clientB.Run({kIp, "route", "add", "default", "via", "192.168.2.1"}, error) &&
           m_routerA.Run({kIp, "route", "add", "default", "via", "10.0.1.1"}, error) &&
           m_routerB.Run({kIp, "route", "add", "default", "via", "10.0.2.1"}, error) && Forward(m_routerA, error) &&
           Forward(m_routerB, error) && Forward(m_server, error) && Masquerade(m_routerA, randomPorts, error) &&
           Masquerade(m_routerB, randomPorts, error);
}

bool CNatNetwork::CreateWithServer(bool randomPorts, CP2PTestServer& server, std::string& error) {
    if (!Create(randomPorts, error)) return false;
    P2PTestServerOptions options;
    options.servers = 2;
    options.keepAliveInterval = 1;
    options.relayServer = 1;
    options.addressPrefix = kServerAddressPrefix;
    // Sockets and threads belong to the namespace of the thread that creates them, so the server
    // has to start within this scope. The return value is computed before the scope moves the
    // caller back.
    CNetNamespaceScope inside(m_server);
    if (!inside.Entered()) {
        error = "cannot enter the server's namespace";
        return false;
    }
    return server.Start(options, error);
}

// Client A is set first; if that fails, B is left as it was.
bool CNatNetwork::SetClientLoss(int percent, std::string& error) {
    return m_clientA.Run({"/usr/sbin/nft", "-f", "-"}, error, InputLossRules(percent)) &&
           m_clientB.Run({"/usr/sbin/nft", "-f", "-"}, error, InputLossRules(percent));
}
