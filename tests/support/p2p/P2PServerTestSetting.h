#pragma once
// Points the installation's settings (cu_config.xml, section P2P) at a P2P
// test server on 127.0.0.1, where the P2P service looks for its server. The
// test links ZevoParseXml.
#include <cstdint>
#include <string>

#include "xml/ICuConfig.h"
#include "xml/IZXmlParser.h"

inline void SetP2PServerSetting(uint16_t port) {
    IZXmlParser* parser = ZevoCreateParser();
    ICuConfig* config = parser->GetConfig();
    config->Load("cu_config.xml");
    config->SetValue("P2P", "server_host", "127.0.0.1");
    config->SetValue("P2P", "server_port", std::to_string(port).c_str());
    config->Release();
    parser->Release();
}
