/*
 * Holds the login state behind one mutex, so that the user-interface thread and the play threads
 * can read it while a login or a link loss changes it. Begin replaces all values in one locked
 * step, and the readers hand out copies instead of references. Device-configuration objects are
 * made and attached outside the lock.
 */
#include "plugins/rtvideo/organ/OrganSession.h"

#include "common/StringUtil.h"
#include "device/ZevoDevice.h"

OrganSession::OrganSession(MakeDeviceConfig make) : m_make(std::move(make)) {
    if (!m_make) m_make = [] { return CreateDevConfig(); };
}

void OrganSession::Begin(IZevoCommand* command, const std::string& sessionId, const std::string& rights,
                         const std::string& ownDomainId) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_command = command;
    m_sessionId = sessionId;
    m_rights = rights;
    m_ownDomainId = ownDomainId;
    m_linkUp = true;
}

// Only the flag drops: command, session id, rights and domain stay readable until the next Begin
// overwrites them.
void OrganSession::End() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_linkUp = false;
}

bool OrganSession::IsLinkUp() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_linkUp;
}

bool OrganSession::HasRight(const char* right) const {
    std::string rights;
    {
        // The lock covers just the copy; the list is searched after it is released.
        std::lock_guard<std::mutex> lock(m_mutex);
        rights = m_rights;
    }
    return IsInSemicolonList(rights, right);
}

IZevoCommand* OrganSession::Command() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_command;
}

std::string OrganSession::SessionId() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_sessionId;
}

std::string OrganSession::OwnDomainId() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_ownDomainId;
}

DeviceConfigPtr OrganSession::NewDeviceConfig(const std::string& puId, const std::string& domainId) const {
    return NewDeviceConfig(Command(), SessionId(), puId, domainId);
}

DeviceConfigPtr OrganSession::NewDeviceConfig(IZevoCommand* command, const std::string& sessionId,
                                              const std::string& puId, const std::string& domainId) const {
    DeviceConfigPtr config(m_make());
    // The factory may return null; attaching is then skipped and the caller gets the null pointer
    // to test.
    if (config) config->Attach(command, puId.c_str(), domainId.c_str(), sessionId.c_str());
    return config;
}
