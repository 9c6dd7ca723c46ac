/*
 * Reads the map server's login from the configuration over built-in defaults, checking only the
 * port.
 */
#include "plugins/emap/models/MapFtpAccount.h"

#include <cstdlib>

#include "xml/ICuConfig.h"

MapFtpAccount ReadMapFtpAccount(ICuConfig* config) {
    MapFtpAccount account;
    if (!config) return account;
    if (const char* user = config->GetValue("EMap", "ftp_user")) account.user = user;
    if (const char* password = config->GetValue("EMap", "ftp_password")) account.password = password;
    if (const char* port = config->GetValue("EMap", "ftp_port")) {
        char* end = nullptr;
        const long value = std::strtol(port, &end, 10);
        // The whole text must be a number: "2121x" or an empty value keeps the default port.
        if (end != port && *end == '\0' && value > 0 && value <= 65535) account.port = static_cast<int>(value);
    }
    return account;
}
