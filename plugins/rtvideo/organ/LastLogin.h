#pragma once
// The CMS address, port and user of the last recorded login, kept in the
// settings section "culogin" (preCmsIP, preCmsPort, preCmsUser). The live view
// records a login that differs from the last one; the organisation panel asks
// whether the current login is the recorded one before it keeps favourites.
#include <string>

class ICuConfig;
class IZevoCommand;

struct LoginIdentity {
    std::string host;  // ANSI (here UTF-8) text, as the command object gives it
    int port = 0;
    std::string user;
};

class LastLogin {
public:
    enum class Match { Same, Different, NotRecorded };

    explicit LastLogin(ICuConfig& config) : m_config(config) {}

    // The command object's CMS address and port and the profile's last user
    // name (LOGIN_USER, at most 63 characters).
    static LoginIdentity Current(IZevoCommand* command);

    // Same when all three keys are present and equal (host and user ignoring case).
    Match Compare(const LoginIdentity& current) const;
    // Writes the three keys; false when the settings file could not be written.
    bool Record(const LoginIdentity& current);

private:
    ICuConfig& m_config;
};
