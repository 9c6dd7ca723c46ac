#pragma once
// The CMS session the live view was handed by its host, as its parts read it:
// the command channel, the session id, the user's rights and whether the link
// is up.
#include <string>

class IZevoCommand;

class ILiveViewSession {
public:
    // Null before the host handed the session over.
    virtual IZevoCommand* CommandChannel() const = 0;
    virtual const std::string& SessionId() const = 0;
    // The user's rights, numbers separated by semicolons.
    virtual const std::string& Rights() const = 0;
    virtual bool IsLinkUp() const = 0;

protected:
    ~ILiveViewSession() = default;
};
