/*
 * Runs a session with a device over a command channel and hands configuration, media, control,
 * event and upgrade calls to helper objects built around the session. The channel is either opened
 * and owned by Login or borrowed through Attach; m_channel is the one in use, and m_ownChannel
 * marks the one to be closed and released here. Login connects, installs the link callbacks and
 * then sends the user login, which the reconnect callback repeats from the stored credentials.
 * RegisterNotify needs a channel first, from either route.
 */
#include "device/CDeviceConfig.h"

#include <climits>

#include "command/IZevoCommand.h"
#include "common/LogWrite.h"
#include "common/StringUtil.h"
#include "device/CDeviceControl.h"
#include "device/CDeviceEvents.h"
#include "device/CDeviceMediaQueries.h"
#include "device/CFirmwareUpgrade.h"
#include "device/DeviceErrors.h"
#include "device/DeviceRequest.h"
#include "device/INotifyEventCB.h"
#include "device/config/CZAlarmCfg.h"
#include "device/config/CZDevCfg.h"
#include "device/config/CZPTZCfg.h"
#include "device/config/CZVideoCfg.h"
#include "platform/Clock.h"
#include "xml/IZXmlParser.h"

namespace {

constexpr uint32_t kHeartbeatTimeoutMs = 10000;
// Each try can last the login timeout, and a pause follows each failure, so three failures add 300
// ms of sleep.
constexpr int kReloginAttempts = 3;
constexpr uint32_t kReloginPauseMs = 100;

}  // namespace

// m_events is built from m_parser, so m_parser has to be declared before it in the class. The
// helpers given *this receive an object still under construction, so their constructors must not
// rely on members initialised after them.
CDeviceConfig::CDeviceConfig(IClock& clock)
    : m_clock(clock),
      m_parser(ZevoCreateParser()),
      m_videoCfg(std::make_unique<CZVideoCfg>(*this)),
      m_devCfg(std::make_unique<CZDevCfg>(*this)),
      m_alarmCfg(std::make_unique<CZAlarmCfg>(*this)),
      m_ptzCfg(std::make_unique<CZPTZCfg>(*this)),
      m_events(std::make_unique<CDeviceEvents>(m_parser)),
      m_media(std::make_unique<CDeviceMediaQueries>(*this)),
      m_control(std::make_unique<CDeviceControl>(*this)),
      m_upgrade(std::make_unique<CFirmwareUpgrade>(*this)) {}

CDeviceConfig::~CDeviceConfig() {
    // A login must not leave its channel calling back into a destroyed object.
    Logout();
    // Logout has cleared m_channel if it was the owned one; what remains here is a borrowed
    // channel or null.
    m_events->Drop(m_channel);
    m_upgrade->Stop();
    // The parser goes after the events and the upgrade have been stopped, since m_events was built
    // on it.
    if (m_parser) m_parser->Release();
}

int CDeviceConfig::SendRequest(DeviceRequest& request, uint32_t timeoutMs, const std::string& copyName) {
    // The second identity is a password only after Login; after Attach alone it holds the domain
    // id and is not used as a secret. UserLogin and OnHeartbeat call Send directly and so bypass
    // this step.
    if (m_loggedIn) request.SetSecret(m_secondIdentity);
    return request.Send(m_channel, timeoutMs, copyName);
}

int32_t CDeviceConfig::Login(const char* host, int port, const char* user, const char* password, int timeoutMs) {
    if (!host || port < 0 || !user || !password) return ZDEV_ERR_ARGUMENT;
    // Set before the connection exists, because Logout returns at once without it and could not
    // clean up after a refused user login.
    m_loggedIn = 1;
    m_firstIdentity = user;
    m_secondIdentity = password;
    m_loginTimeoutMs = timeoutMs;
    // Only a channel of an earlier login is closed; a borrowed one belongs to its owner.
    if (m_ownChannel) {
        // Attach may have put a borrowed channel in m_channel since the last login, and that one
        // must survive the closing of the owned one.
        if (m_channel == m_ownChannel) m_channel = nullptr;
        m_ownChannel->Disconnect();
        m_ownChannel->Release();
        m_ownChannel = nullptr;
    }
    IZevoCommand* channel = ZevoCreateCommandWithClock(&m_clock);
    if (!channel) return ZEVO_CMD_CONNECT_FAILED;
    // A negative timeout becomes 0; cast directly, -1 would turn into 4294967295 ms.
    int result = channel->Connect(host, port, static_cast<uint32_t>(timeoutMs < 0 ? 0 : timeoutMs));
    if (result != 0) {
        channel->Release();
        return result;
    }
    // Ownership is recorded before the user login, so the Logout on failure finds the channel and
    // releases it. A failed connect releases the local pointer instead.
    m_channel = m_ownChannel = channel;
    channel->SetHeartbeatCallback(&CDeviceConfig::OnHeartbeat, this);
    channel->SetReconnectCallback(&CDeviceConfig::OnReconnect, this);
    channel->SetLinkLostCallback(&CDeviceConfig::OnLinkLost, this);
    if (UserLogin(channel) != 0) {
        Logout();
        return ZDEV_ERR_LOGIN;
    }
    return ZDEV_OK;
}

// Works on the channel passed in, so Login and OnReconnect share it. Login turns any non-zero
// result into ZDEV_ERR_LOGIN, while OnReconnect takes it as a reason to try again.
int CDeviceConfig::UserLogin(IZevoCommand* channel) {
    DeviceRequest request(m_parser, "UserLogin");
    request.Add("userName", m_firstIdentity);
    request.Add("password", m_secondIdentity);
    if (request.Send(channel, static_cast<uint32_t>(m_loginTimeoutMs < 0 ? 0 : m_loginTimeoutMs), "") != 0)
        return ZDEV_ERR_NO_ANSWER;
    IZXmlElement* message = request.AnswerMessage();
    if (!message || m_parser->GetChildInt(message, "resultCode") != 0) return -1;
    if (const char* keepAlive = ChildText(message, "keepAliveTime")) {
        // The heartbeat interval is two thirds of the keep-alive time, rounded down, so a beat
        // falls due before that time runs out: 60 gives 40, and 100 gives 66. The long long
        // product cannot overflow for an int input, and the cap of 2147483 keeps the value times
        // 1000 within an int.
        long long seconds = 2LL * StrToInt(keepAlive) / 3;
        if (seconds > INT_MAX / 1000) seconds = INT_MAX / 1000;
        channel->SetHeartbeatInterval(static_cast<int>(seconds));
    }
    return 0;
}

// The server time is only logged, and a heartbeat without an answer still returns 1.
int CDeviceConfig::OnHeartbeat(IZevoCommand* channel, void* user) {
    auto* self = static_cast<CDeviceConfig*>(user);
    if (!channel) return 1;
    DeviceRequest request(self->m_parser, "UserHeart");
    if (request.Send(channel, kHeartbeatTimeoutMs, "") == 0) {
        if (const char* serverTime = ChildText(request.AnswerMessage(), "serverTime"))
            LogWrite("##########device heart time=%s\n", serverTime);
    }
    return 1;
}

// A new connection needs its own user login, sent with the credentials kept by Login. The loop
// stops at the first success, and the reconnect event is raised whatever the logins gave.
int CDeviceConfig::OnReconnect(IZevoCommand* channel, void* user) {
    auto* self = static_cast<CDeviceConfig*>(user);
    LogWrite("##########device reconnect success#############\n");
    for (int attempt = 0; attempt < kReloginAttempts; ++attempt) {
        if (self->UserLogin(channel) == 0) break;
        self->m_clock.SleepMs(kReloginPauseMs);
    }
    self->m_events->TellLink(kDeviceEventReconnected, 0);
    return 1;
}

int CDeviceConfig::OnLinkLost(IZevoCommand*, void* user) {
    auto* self = static_cast<CDeviceConfig*>(user);
    LogWrite("#####################device offline\n");
    self->m_events->TellLink(kDeviceEventLinkLost, 1);
    return 1;
}

// Stores the channel without taking ownership, so Logout and the destructor do not release it.
// m_loggedIn is left as it was.
int32_t CDeviceConfig::Attach(IZevoCommand* channel, const char* puId, const char* domainId, const char* sessionId) {
    m_channel = channel;
    m_firstIdentity = TextOrEmpty(puId);
    m_secondIdentity = TextOrEmpty(domainId);
    m_sessionId = TextOrEmpty(sessionId);
    return ZDEV_OK;
}

void CDeviceConfig::Logout() {
    // Makes a second call harmless, such as the destructor's after an explicit Logout, and leaves
    // an object that was only attached untouched.
    if (!m_loggedIn) return;
    m_loggedIn = 0;
    // The sink goes last: the event handler (waited for by Unsubscribe) and the
    // link callbacks (on the channel's worker, joined by Disconnect) may use it.
    if (m_ownChannel) {
        m_events->Unsubscribe(m_ownChannel);
        if (m_channel == m_ownChannel) m_channel = nullptr;
        m_ownChannel->Disconnect();
        m_ownChannel->Release();
        m_ownChannel = nullptr;
    }
    m_events->ReleaseSink();
}

// Each getter hands out one reference, taken on this object.
IZVideoCfg* CDeviceConfig::GetVideoCfg() {
    // The unique_ptr still owns the part, so the returned pointer must not be deleted by the
    // caller.
    m_videoCfg->AddRef();
    return m_videoCfg.get();
}

IZDevCfg* CDeviceConfig::GetDevCfg() {
    m_devCfg->AddRef();
    return m_devCfg.get();
}

IAlarmCfg* CDeviceConfig::GetAlarmCfg() {
    m_alarmCfg->AddRef();
    return m_alarmCfg.get();
}

IPTZCfg* CDeviceConfig::GetPTZCfg() {
    m_ptzCfg->AddRef();
    return m_ptzCfg.get();
}

// Accepts any string, null included, and ignores it.
int32_t CDeviceConfig::SetGlobalString(const char*) { return ZDEV_OK; }

int32_t CDeviceConfig::GetMediaURL(const ZMediaUrlRequest* request, ZMediaUrlAnswer* answer) {
    return m_media->GetMediaURL(request, answer);
}

int32_t CDeviceConfig::GetStoreLog(const char* guId, const char* domainId, const char* route,
                                   const ZStoreLogQuery* query, IDataLogCB* sink) {
    return m_media->GetStoreLog(guId, domainId, route, query, sink);
}

int32_t CDeviceConfig::GetGuMss(const char* guId, const char* domainId, const char* route, ZGuMssList* result) {
    return m_media->GetGuMss(guId, domainId, route, result);
}

int32_t CDeviceConfig::GetGuMapLocation(const char* guId, const char* domainId, const char* route,
                                        GuMapLocation* result) {
    return m_media->GetGuMapLocation(guId, domainId, route, result);
}

int32_t CDeviceConfig::FirmwareUpgrade(const wchar_t* path, char* address, int size) {
    return m_upgrade->Request(path, address, size);
}

int32_t CDeviceConfig::StartUpgradeData(IStreamCB* sink) { return m_upgrade->Start(sink); }

int32_t CDeviceConfig::StopUpgradeData() { return m_upgrade->Stop(); }

int32_t CDeviceConfig::GetTransparentParam(int channel, int type, void* buffer, int* length, int routeFlag,
                                           const char* puId, const char* domainId, const char* route) {
    return m_control->GetParam(channel, type, buffer, length, routeFlag, puId, domainId, route);
}

// The four trailing integers are ignored; only channel, type, data and length reach the control
// helper.
int32_t CDeviceConfig::SetTransparentParam(int channel, int type, const void* data, int length, int, int, int, int) {
    return m_control->SetParam(channel, type, data, length);
}

int32_t CDeviceConfig::ControlDev(int channel, int type, const void* data, int length) {
    return m_control->Control(channel, type, data, length);
}

int32_t CDeviceConfig::RegisterNotify(INotifyEventCB* sink) {
    // After Logout has closed the owned channel this fails until the next Login or Attach.
    if (!m_channel || !m_parser) return ZDEV_ERR_NO_CHANNEL;
    m_events->Register(m_channel, sink);
    return ZDEV_OK;
}
