#pragma once
// The map pictures' FTP server (pyftpdlib) the e-map benchmarks load from.
#include <cstdio>
#include <string>

#include "FtpTestServer.h"
#include "plugins/emap/models/MapFtpAccount.h"

// Serves `folder` and points `account` at it; false, with the reason printed, when it does not start.
inline bool StartMapServer(FtpTestServer& server, const std::string& folder, MapFtpAccount& account) {
    std::string error;
    if (!server.Start({folder, 0, account.user, account.password}, error)) {
        std::fprintf(stderr, "map server: %s\n", error.c_str());
        return false;
    }
    account.port = server.Port();
    return true;
}
