#pragma once
// The address a device names for its firmware upgrade receiver: "host:port".
#include <string>

struct UpgradeAddress {
    std::string host;
    int port = 0;
};

// False when the text has no host, no colon or no port in 1..65535.
bool ParseUpgradeAddress(const std::string& text, UpgradeAddress& address);
