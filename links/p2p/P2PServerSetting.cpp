/*
 * Reads the server's host and port from the configuration, starting from the defaults and
 * replacing only what a key validly supplies.
 */
#include "p2p/P2PServerSetting.h"

#include <cstdlib>

#include "xml/ICuConfig.h"
#include "xml/IZXmlParser.h"

namespace p2p {

P2PServerEndpoint ReadP2PServerEndpoint(ICuConfig* config) {
    P2PServerEndpoint endpoint;
    if (config == nullptr) return endpoint;
    if (const char* host = config->GetValue("P2P", "server_host")) endpoint.host = host;
    if (const char* port = config->GetValue("P2P", "server_port")) {
        char* end = nullptr;
        const long value = std::strtol(port, &end, 10);
        // The whole text must be a number: "9000x" stops at the x and leaves the default.
        if (end != port && *end == '\0' && value > 0 && value <= 65535) endpoint.port = static_cast<uint16_t>(value);
    }
    return endpoint;
}

P2PServerEndpoint ReadP2PServerSetting() {
    IZXmlParser* parser = ZevoCreateParser();
    if (parser == nullptr) return P2PServerEndpoint();
    ICuConfig* config = parser->GetConfig();
    if (config != nullptr) config->Load("cu_config.xml");  // nothing when the process bound its settings already
    P2PServerEndpoint endpoint = ReadP2PServerEndpoint(config);
    // The endpoint owns its host as a std::string, so it outlives the config and parser released
    // here.
    if (config != nullptr) config->Release();
    parser->Release();
    return endpoint;
}

}  // namespace p2p
