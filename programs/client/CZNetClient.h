#pragma once
// The client's CMS session: opens the command channel, logs in with
// ClientUserLogin (following redirects), keeps what the answer returns, beats
// with CuHeart, logs in again after the channel reconnected and turns the
// pushes NotifyModifyDomain and ForceUserOffline into events for its owner.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "client/SessionEvent.h"
#include "common/TavUnknown.h"
#include "common/TavUnknownImpl.h"
#include "xml/XmlForward.h"
#include "xml/ZXmlPtr.h"

class IClock;
class ICuConfig;
class IZevoCommand;

// Login results besides the channel's and the CMS's own codes.
constexpr int ZEVO_LOGIN_BAD_REDIRECT = -1001;        // redirect without a usable address or port
constexpr int ZEVO_LOGIN_TOO_MANY_REDIRECTS = -1005;  // more redirects than one login follows

class CZNetClient : public TavUnknownImpl<ITavUnknown> {
public:
    static constexpr int kMaxRedirects = 3;
    static constexpr int kReloginAttempts = 3;
    static constexpr uint32_t kConnectTimeoutMs = 10000;
    static constexpr uint32_t kLoginTimeoutMs = 10000;

    // `clock` (null: the system clock) runs the channel's times.
    explicit CZNetClient(IClock* clock = nullptr);
    ~CZNetClient() override;

    int Connect(const std::wstring& address, int port);
    int Login(const std::wstring& user, const std::wstring& password, int clientVersion);
    void GetSessionStrings(std::wstring& sessionId, std::wstring& domainId, std::wstring& domainName,
                           std::wstring& rootAreaId, std::wstring& rootAreaName) const;
    ICuConfig* GetConfig();
    void SaveCmsType();
    void CloseChannel();

    void SetEventCallback(SessionEventProc callback, void* user);
    // The password of later repeated logins (the lock screen's password change).
    void SetPassword(const std::wstring& password);
    // Whether the session holds a password (from its login or SetPassword),
    // and whether `typed` is that password. It is kept in memory only.
    bool HoldsPassword() const;
    bool PasswordEquals(const std::wstring& typed) const;

    IZevoCommand* Channel() const { return m_channel; }
    uint32_t Permissions() const { return m_permissions; }
    int ModuleSets() const { return m_moduleSets; }
    int CmsType() const { return m_cmsType; }
    int ClientVersion() const { return m_clientVersion; }
    int MinClientVersion() const { return m_minClientVersion; }
    int CmsVersion() const { return m_cmsVersion; }
    std::wstring Reason() const;
    const std::wstring& ServerAddress() const { return m_serverAddress; }
    int ServerPort() const { return m_serverPort; }
    bool IsLoggedIn() const { return m_loggedIn != 0; }
    // The rights list of the permission word.
    std::string RightsList() const;

private:
    int LoginOnce(int redirectsLeft, bool followRedirect);
    // `root` lies in `answer`.
    int HandleRedirect(ZXmlPtr<IZXmlDocument> answer, IZXmlElement* root, int redirectsLeft, bool followRedirect);
    void ReadVersions(IZXmlElement* root);
    void WriteVersions();
    void SubscribeMessages();
    void UnsubscribeMessages();
    void RaiseEvent(int code);
    void SetReason(const std::wstring& reason);

    static int OnChannelReconnected(IZevoCommand* channel, void* user);
    static int OnHeartbeatTimer(IZevoCommand* channel, void* user);
    static int OnChannelLost(IZevoCommand* channel, void* user);
    static int OnCuHeartResponse(IZevoCommand* channel, int sequence, IZXmlDocument* message, void* user);
    static int OnNotifyModifyDomain(IZevoCommand* channel, int sequence, IZXmlDocument* message, void* user);
    static int OnForceUserOffline(IZevoCommand* channel, int sequence, IZXmlDocument* message, void* user);
    int Relogin();

    IClock* m_clock;
    IZevoCommand* m_channel = nullptr;
    ZXmlPtr<IZXmlParser> m_parser;
    ZXmlPtr<ICuConfig> m_config;  // made on first use, from m_parser; goes before it
    std::atomic<int> m_closing{0};
    std::atomic<int> m_loggedIn{0};

    // Guards the texts below that the owner's thread and the channel's worker
    // both touch: user, password, the session strings and the reason.
    mutable std::mutex m_stringsMutex;
    std::wstring m_user;
    std::wstring m_password;
    int m_clientVersion = 0;
    int m_minClientVersion = 0;
    int m_cmsVersion = 0;

    std::wstring m_sessionId;
    std::wstring m_domainId;
    std::wstring m_domainName;
    std::wstring m_rootAreaId;
    std::wstring m_rootAreaName;
    int m_cmsType = 0;
    std::wstring m_serverAddress;
    int m_serverPort = 0;
    uint32_t m_permissions = 0;
    int m_moduleSets = 0;
    std::wstring m_reason;

    SessionEventProc m_eventCallback = nullptr;
    void* m_eventUser = nullptr;

    int m_heartResponseId = -1;
    int m_modifyDomainId = -1;
    int m_forceOfflineId = -1;
};

// A new session (reference count 1), or null.
CZNetClient* CreateNetClient(IClock* clock = nullptr);
