#pragma once
// What the login gave the organisation panel (the CMS channel, the session
// id, the user's rights and own domain), read by the user-interface thread and
// the play threads alike; and the device-configuration objects made for it.
// Every sheet, dialog and play worker gets an object of its own, attached once
// when it is made: no two of them ever share one.
#include <functional>
#include <mutex>
#include <string>

#include "device/DeviceConfigPtr.h"

class IZevoCommand;

class OrganSession {
public:
    // Makes a new device-configuration object (one reference for the caller).
    using MakeDeviceConfig = std::function<IDeviceConfig*()>;

    // `make` empty: the device library's objects.
    explicit OrganSession(MakeDeviceConfig make);

    void Begin(IZevoCommand* command, const std::string& sessionId, const std::string& rights,
               const std::string& ownDomainId);
    // The CMS link is lost.
    void End();

    bool IsLinkUp() const;
    bool HasRight(const char* right) const;
    IZevoCommand* Command() const;
    std::string SessionId() const;
    std::string OwnDomainId() const;

    // A new object on the session's channel, attached with the device it
    // serves; null when none could be made.
    DeviceConfigPtr NewDeviceConfig(const std::string& puId, const std::string& domainId) const;
    // The same on the channel and session a play read when it started.
    DeviceConfigPtr NewDeviceConfig(IZevoCommand* command, const std::string& sessionId, const std::string& puId,
                                    const std::string& domainId) const;

private:
    MakeDeviceConfig m_make;
    mutable std::mutex m_mutex;
    IZevoCommand* m_command = nullptr;
    std::string m_sessionId;
    std::string m_rights;
    std::string m_ownDomainId;
    bool m_linkUp = false;
};
