#pragma once
// Where the P2P service finds its server: settings "server_host" (no
// built-in host) and "server_port" (8000) of section "P2P" in cu_config.xml.
#include <cstdint>
#include <string>

class ICuConfig;

namespace p2p {

struct P2PServerEndpoint {
    std::string host;
    uint16_t port = 8000;
};

// A missing key keeps its default, a port outside 1 to 65535 too.
P2PServerEndpoint ReadP2PServerEndpoint(ICuConfig* config);
// The endpoint from the process's settings.
P2PServerEndpoint ReadP2PServerSetting();

}  // namespace p2p
