#pragma once
// The map server's FTP account: settings of section "EMap" in cu_config.xml
// ("ftp_user", "ftp_password", "ftp_port"), defaulting to user "map", its
// factory password and port 2121. The password is never logged.
#include <string>

class ICuConfig;

struct MapFtpAccount {
    std::string user = "map";
    std::string password = "804917";
    int port = 2121;
};

// The account from the settings; a missing key keeps its default, a port
// outside 1 to 65535 too.
MapFtpAccount ReadMapFtpAccount(ICuConfig* config);
