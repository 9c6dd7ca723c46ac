#pragma once
// The login data the host hands a client table with Init, kept as text.
#include <string>

class IZevoCommand;

struct TableSession {
    IZevoCommand* command = nullptr;
    std::string sessionId, domainId, domainName, rootAreaId, rootAreaName, rights;
};
