#pragma once
// The device-configuration object behind IDeviceConfig: attached to the
// caller's command channel, or logged in on a channel of its own that it keeps
// alive with heartbeats and logs in again after a reconnection. It keeps the
// session and hands each job to a part: media queries, control calls,
// firmware upgrade, events and the configuration sub-objects.
#include <memory>
#include <string>

#include "common/TavUnknown.h"
#include "common/TavUnknownImpl.h"
#include "device/IDeviceConfig.h"

class IClock;
class IZXmlParser;
class DeviceRequest;
class CDeviceControl;
class CDeviceEvents;
class CDeviceMediaQueries;
class CFirmwareUpgrade;
class CZVideoCfg;
class CZDevCfg;
class CZAlarmCfg;
class CZPTZCfg;

class CDeviceConfig : public TavUnknownImpl<IDeviceConfig> {
public:
    // Times (heartbeats, the pause between re-logins) run on `clock`.
    explicit CDeviceConfig(IClock& clock);
    ~CDeviceConfig() override;
    CDeviceConfig(const CDeviceConfig&) = delete;
    CDeviceConfig& operator=(const CDeviceConfig&) = delete;

    int32_t Login(const char* host, int port, const char* user, const char* password, int timeoutMs) override;
    int32_t Attach(IZevoCommand* channel, const char* puId, const char* domainId, const char* sessionId) override;
    void Logout() override;

    int32_t GetMediaURL(const ZMediaUrlRequest* request, ZMediaUrlAnswer* answer) override;
    int32_t GetStoreLog(const char* guId, const char* domainId, const char* route, const ZStoreLogQuery* query,
                        IDataLogCB* sink) override;
    int32_t GetGuMss(const char* guId, const char* domainId, const char* route, ZGuMssList* result) override;
    int32_t GetGuMapLocation(const char* guId, const char* domainId, const char* route, GuMapLocation* result) override;

    int32_t FirmwareUpgrade(const wchar_t* path, char* address, int size) override;
    int32_t StartUpgradeData(IStreamCB* sink) override;
    int32_t StopUpgradeData() override;

    IZVideoCfg* GetVideoCfg() override;
    IZDevCfg* GetDevCfg() override;
    IAlarmCfg* GetAlarmCfg() override;
    IPTZCfg* GetPTZCfg() override;

    int32_t GetTransparentParam(int channel, int type, void* buffer, int* length, int routeFlag, const char* puId,
                                const char* domainId, const char* route) override;
    int32_t SetTransparentParam(int channel, int type, const void* data, int length, int, int, int, int) override;
    int32_t RegisterNotify(INotifyEventCB* sink) override;
    int32_t ControlDev(int channel, int type, const void* data, int length) override;
    int32_t SetGlobalString(const char* text) override;

    // For the configuration sub-objects: what each request needs of the owner.
    IZXmlParser* Parser() const { return m_parser; }
    IZevoCommand* Channel() const { return m_channel; }
    const std::string& SessionId() const { return m_sessionId; }
    // The PU id given to Attach (the user name after Login).
    const std::string& FirstIdentity() const { return m_firstIdentity; }
    // The domain id given to Attach (the password after Login).
    const std::string& SecondIdentity() const { return m_secondIdentity; }
    // Sends a prepared request; debug copies blank the login password.
    int SendRequest(DeviceRequest& request, uint32_t timeoutMs, const std::string& copyName);

    // The page bound of a record search: more pages than this end it.
    static constexpr int kMaxStoreLogPages = 10000;

private:
    int UserLogin(IZevoCommand* channel);
    static int OnHeartbeat(IZevoCommand* channel, void* user);
    static int OnReconnect(IZevoCommand* channel, void* user);
    static int OnLinkLost(IZevoCommand* channel, void* user);

    IClock& m_clock;
    IZXmlParser* m_parser = nullptr;
    IZevoCommand* m_channel = nullptr;     // the channel requests go out on
    IZevoCommand* m_ownChannel = nullptr;  // the one Login opened; never a borrowed one
    std::string m_firstIdentity;           // PU id (Attach) or user name (Login)
    std::string m_secondIdentity;          // domain id (Attach) or password (Login)
    std::string m_sessionId;
    int32_t m_loggedIn = 0;
    int32_t m_loginTimeoutMs = 0;

    // The configuration sub-objects share this object's reference count.
    std::unique_ptr<CZVideoCfg> m_videoCfg;
    std::unique_ptr<CZDevCfg> m_devCfg;
    std::unique_ptr<CZAlarmCfg> m_alarmCfg;
    std::unique_ptr<CZPTZCfg> m_ptzCfg;
    std::unique_ptr<CDeviceEvents> m_events;
    std::unique_ptr<CDeviceMediaQueries> m_media;
    std::unique_ptr<CDeviceControl> m_control;
    std::unique_ptr<CFirmwareUpgrade> m_upgrade;
};
