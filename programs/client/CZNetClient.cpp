/*
 * Runs a CMS session over one command channel. Connect makes the channel and must come before
 * Login; both Login and Relogin work through LoginOnce, and a redirect answer passes to
 * HandleRedirect, which may connect elsewhere and call LoginOnce again. After a login the static
 * callbacks carry on, reaching the session through their user pointer to send heartbeats, repeat
 * the login or raise events. Texts shared between threads are copied under m_stringsMutex, which
 * is not held during a request or while an event is raised.
 */
#include "client/CZNetClient.h"

#include <cstdlib>
#include <utility>

#include "client/RightsList.h"
#include "command/ChannelRequest.h"
#include "command/CmsDebugCopy.h"
#include "command/IZevoCommand.h"
#include "common/LogWrite.h"
#include "common/StringUtil.h"
#include "common/UniqueIdAllocator.h"
#include "xml/IZXmlParser.h"

namespace {

// The text of the first child `name` of `element`; false when there is no such child.
bool ChildText(IZXmlElement* element, const char* name, std::string& text) {
    // A null element counts as having no child, so callers may pass an unchecked lookup. A child
    // without text still gives true, with `text` empty; on false `text` is left as it was.
    IZXmlElement* child = element ? element->FirstChildElement(name) : nullptr;
    if (!child) return false;
    const char* value = child->GetText(nullptr);
    text = value ? value : "";
    return true;
}

// A signed 64-bit decimal text of which the low 32 bits are kept.
uint32_t Low32Of(const std::string& text) {
    // Reading 64 bits first keeps values above the signed 32-bit range: "4294967295" gives
    // 0xFFFFFFFF, as does "-1", while "4294967296" gives 0. Text that is no number gives 0.
    return static_cast<uint32_t>(static_cast<unsigned long long>(std::strtoll(text.c_str(), nullptr, 10)));
}

}  // namespace

// Null on exhaustion: components come from the process heap without exceptions.
CZNetClient* CreateNetClient(IClock* clock) { return new CZNetClient(clock); }

// The parser may be null here; the methods that need it test for that themselves.
CZNetClient::CZNetClient(IClock* clock) : m_clock(clock), m_parser(ZevoCreateParser()) {}

CZNetClient::~CZNetClient() {
    // Set before the channel is closed, so that a Relogin under way starts no further attempt.
    m_closing = 1;
    CloseChannel();
}

// The two fields are read without a lock when an event is raised on the channel's thread, so set
// them before Connect.
void CZNetClient::SetEventCallback(SessionEventProc callback, void* user) {
    m_eventCallback = callback;
    m_eventUser = user;
}

void CZNetClient::RaiseEvent(int code) {
    if (m_eventCallback) m_eventCallback(code, this, m_eventUser);
}

std::string CZNetClient::RightsList() const {
    std::string list;
    BuildRightsList(m_permissions, list);
    return list;
}

void CZNetClient::GetSessionStrings(std::wstring& sessionId, std::wstring& domainId, std::wstring& domainName,
                                    std::wstring& rootAreaId, std::wstring& rootAreaName) const {
    // One lock covers all five copies, matching the single lock in LoginOnce, so the caller cannot
    // get a session id from one login and a domain from another.
    std::lock_guard<std::mutex> lock(m_stringsMutex);
    sessionId = m_sessionId;
    domainId = m_domainId;
    domainName = m_domainName;
    rootAreaId = m_rootAreaId;
    rootAreaName = m_rootAreaName;
}

ICuConfig* CZNetClient::GetConfig() {
    // Made and loaded once, then kept. The session goes on owning the returned object, and the
    // result is null when there is no parser or it gives no configuration.
    if (!m_config && m_parser) {
        m_config.reset(m_parser->GetConfig());
        if (m_config) m_config->Load("cu_config.xml");
    }
    return m_config.get();
}

void CZNetClient::SaveCmsType() {
    if (ICuConfig* config = GetConfig()) config->SetValue("culogin", "cmsVerType", IntToStr(m_cmsType).c_str());
}

void CZNetClient::WriteVersions() {
    ICuConfig* config = GetConfig();
    if (!config) return;
    config->SetValue("culogin", "version", IntToStr(m_clientVersion).c_str());
    config->SetValue("culogin", "cuMinVersion", IntToStr(m_minClientVersion).c_str());
    config->SetValue("culogin", "cmsVersion", IntToStr(m_cmsVersion).c_str());
}

void CZNetClient::ReadVersions(IZXmlElement* root) {
    // A number missing from the answer keeps its earlier value, and a null `root` changes nothing.
    std::string text;
    if (ChildText(root, "cuMinVersion", text)) m_minClientVersion = static_cast<int>(Low32Of(text));
    if (ChildText(root, "cmsVersion", text)) m_cmsVersion = static_cast<int>(Low32Of(text));
}

void CZNetClient::CloseChannel() {
    if (!m_channel) return;
    // The subscription ids belong to this channel, so they are given back while it still exists.
    // Nulling the pointer at the end makes a second call harmless.
    UnsubscribeMessages();
    m_channel->Disconnect();
    m_channel->Release();
    m_channel = nullptr;
}

int CZNetClient::Connect(const std::wstring& address, int port) {
    // Kept before connecting because HandleRedirect puts this address in place of a loopback one.
    m_serverAddress = address;
    m_serverPort = port;
    CloseChannel();
    m_channel = ZevoCreateCommandWithClock(m_clock);
    if (!m_channel) return -1;
    // The callbacks are in place before the connection opens, so an early event finds its handler.
    // If connecting fails, the channel object stays until the next Connect or CloseChannel
    // releases it.
    m_channel->SetReconnectCallback(&CZNetClient::OnChannelReconnected, this);
    m_channel->SetHeartbeatCallback(&CZNetClient::OnHeartbeatTimer, this);
    m_channel->SetLinkLostCallback(&CZNetClient::OnChannelLost, this);
    return m_channel->Connect(WideToAnsi(address).c_str(), port, kConnectTimeoutMs);
}

void CZNetClient::UnsubscribeMessages() {
    for (int* id : {&m_heartResponseId, &m_modifyDomainId, &m_forceOfflineId}) {
        // -1 means not subscribed. Each id goes back to -1 even without a channel, so this can be
        // called repeatedly.
        if (*id != -1 && m_channel) m_channel->Unsubscribe(*id);
        *id = -1;
    }
}

void CZNetClient::SubscribeMessages() {
    // A repeated login uses the same channel again; without this, its earlier subscriptions would
    // remain and their ids would be lost.
    UnsubscribeMessages();
    m_heartResponseId = m_channel->Subscribe("CuHeartResponse", &CZNetClient::OnCuHeartResponse, this);
    m_modifyDomainId = m_channel->Subscribe("NotifyModifyDomain", &CZNetClient::OnNotifyModifyDomain, this);
    m_forceOfflineId = m_channel->Subscribe("ForceUserOffline", &CZNetClient::OnForceUserOffline, this);
}

void CZNetClient::SetPassword(const std::wstring& password) {
    std::lock_guard<std::mutex> lock(m_stringsMutex);
    m_password = password;
}

bool CZNetClient::HoldsPassword() const {
    std::lock_guard<std::mutex> lock(m_stringsMutex);
    return !m_password.empty();
}

bool CZNetClient::PasswordEquals(const std::wstring& typed) const {
    std::lock_guard<std::mutex> lock(m_stringsMutex);
    // An empty stored password matches nothing, not even empty input.
    return !m_password.empty() && typed == m_password;
}

std::wstring CZNetClient::Reason() const {
    std::lock_guard<std::mutex> lock(m_stringsMutex);
    return m_reason;
}

void CZNetClient::SetReason(const std::wstring& reason) {
    std::lock_guard<std::mutex> lock(m_stringsMutex);
    m_reason = reason;
}

int CZNetClient::Login(const std::wstring& user, const std::wstring& password, int clientVersion) {
    if (!m_parser) return -1;
    {
        // The credentials are kept because redirected and repeated logins send them again from
        // these members.
        std::lock_guard<std::mutex> lock(m_stringsMutex);
        m_user = user;
        m_password = password;
    }
    m_clientVersion = clientVersion;
    // With a limit of 3, up to four login requests go out: the first and one after each followed
    // redirect. A redirect in the fourth answer ends the login.
    return LoginOnce(kMaxRedirects, true);
}

int CZNetClient::LoginOnce(int redirectsLeft, bool followRedirect) {
    if (!m_parser) return -1;
    if (!m_channel) return ZEVO_CMD_NOT_CONNECTED;
    // Subscribed before the request, so a push that closely follows the answer already has a
    // handler.
    SubscribeMessages();

    IZXmlDocument* made = nullptr;
    IZXmlElement* root = m_parser->CreateMessage(&made, "ClientUserLogin");
    // Takes over the document before `root` is tested, so it is released on the early return too.
    ZXmlPtr<IZXmlDocument> request(made);
    if (!root) return -1;
    {
        // Held only while the texts are copied; holding it over the request could block readers
        // such as Reason() for the whole login timeout.
        std::lock_guard<std::mutex> lock(m_stringsMutex);
        m_parser->AddChildText(root, "username", WideToUtf8(m_user).c_str());
        m_parser->AddChildText(root, "password", WideToUtf8(m_password).c_str());
    }
    m_parser->AddChildText(root, "cuVersion", IntToStr(m_clientVersion).c_str());
    SaveCmsDebugCopy(request.get(), "ClientUserLogin_S.xml");

    ZXmlPtr<IZXmlDocument> answer;
    const int result = RequestOnChannel(*m_channel, request, answer, kLoginTimeoutMs);
    if (result != 0) return result;

    SaveCmsDebugCopy(answer.get(), "ClientUserLogin.xml");
    IZXmlElement* message = answer->FirstChildElement("message");
    // An answer without a message element counts as -1. A refusal may still carry version numbers,
    // so they are read before returning its code.
    int code = message ? m_parser->GetChildInt(message, "resultCode") : -1;
    if (code != 0) {
        ReadVersions(message);
        return code;
    }

    std::string text;
    bool redirect = false;
    if (ChildText(message, "cmsType", text)) {
        m_cmsType = StrToInt(text);
        redirect = m_cmsType == 1;
    }
    if (redirect) return HandleRedirect(std::move(answer), message, redirectsLeft, followRedirect);

    {
        // The owner reads these on its own thread while a repeated login writes them.
        std::lock_guard<std::mutex> lock(m_stringsMutex);
        // Fields absent from the answer keep the values of the previous login.
        if (ChildText(message, "sessionId", text)) m_sessionId = Utf8ToWide(text);
        if (ChildText(message, "domainId", text)) m_domainId = Utf8ToWide(text);
        if (ChildText(message, "domainName", text)) m_domainName = Utf8ToWide(text);
        if (ChildText(message, "rootAreaId", text)) m_rootAreaId = Utf8ToWide(text);
        if (ChildText(message, "rootAreaName", text)) m_rootAreaName = Utf8ToWide(text);
    }
    if (ChildText(message, "usrPermissions", text)) m_permissions = Low32Of(text);
    if (ChildText(message, "moduleSets", text)) m_moduleSets = StrToInt(text);
    if (m_cmsType == 0) {
        ReadVersions(message);
        WriteVersions();
    }
    // Set last: heartbeats and repeated logins are held back until this flag is set, so the first
    // CuHeart finds the session id already stored.
    m_loggedIn = 1;
    return 0;
}

int CZNetClient::HandleRedirect(ZXmlPtr<IZXmlDocument> answer, IZXmlElement* message, int redirectsLeft,
                                bool followRedirect) {
    std::string address, portText;
    bool complete = ChildText(message, "cssIP", address) && ChildText(message, "cssPort", portText);
    long port = complete ? std::strtol(portText.c_str(), nullptr, 10) : 0;
    // The port must be 1 to 65535: "70000" is refused, and so is "abc", which reads as 0.
    if (!complete || address.empty() || port < 1 || port > 65535) {
        LogWrite("login redirect without a usable address or port");
        return ZEVO_LOGIN_BAD_REDIRECT;
    }
    std::wstring target = Utf8ToWide(address);
    // The CMS names itself by loopback when it sits beside the server we reached.
    if (StrCompareNoCase(address, "127.0.0.1") == 0) target = m_serverAddress;
    // `message` lies inside `answer`, so the versions are read before the document is released.
    // They are stored even when the redirect is not followed.
    ReadVersions(message);
    WriteVersions();
    answer.reset();  // not kept over the new connection and login

    // A repeated login runs inside a callback of the current channel, and Connect would close and
    // release that very channel.
    if (!followRedirect) {
        LogWrite("login redirected to %s:%ld during a repeated login; not followed", WideToUtf8(target).c_str(), port);
        return ZEVO_LOGIN_TOO_MANY_REDIRECTS;
    }
    // Login starts with 3 and each followed redirect passes on one less, so the count is 0 after
    // the third.
    if (redirectsLeft <= 0) {
        LogWrite("login redirected more than %d times; giving up at %s:%ld", kMaxRedirects, WideToUtf8(target).c_str(),
                 port);
        return ZEVO_LOGIN_TOO_MANY_REDIRECTS;
    }
    LogWrite("login redirected to %s:%ld", WideToUtf8(target).c_str(), port);
    int result = Connect(target, static_cast<int>(port));
    if (result != 0) {
        LogWrite("connect new cms server error[%d]", result);
        return result;
    }
    return LoginOnce(redirectsLeft - 1, true);
}

int CZNetClient::Relogin() {
    // The attempts follow one another without a pause, and closing is checked before each.
    for (int attempt = 0; attempt < kReloginAttempts && !m_closing; ++attempt) {
        int result = LoginOnce(0, false);
        if (result == 0) {
            RaiseEvent(SessionRelogged);
            return 1;
        }
        // 287 ends the attempts at once, since repeating the login would not help a deleted user.
        // The reason is stored before the event because the owner reads it while handling that
        // event.
        if (result == 287) {
            if (m_eventCallback) {
                SetReason(L"user has been deleted");
                RaiseEvent(SessionForcedOffline);
            }
            return 1;
        }
        LogWrite("reconnect server login error[%d]", result);
    }
    // After the last failed attempt the session stops trying: the owner has
    // already heard of the lost link and the channel keeps its connection.
    return 1;
}

int CZNetClient::OnChannelReconnected(IZevoCommand* channel, void* user) {
    CZNetClient* self = static_cast<CZNetClient*>(user);
    // Ignores a channel that has since been replaced, and a reconnection before the first login,
    // when there is nothing to repeat.
    if (channel != self->m_channel || !self->m_loggedIn) return 1;
    return self->Relogin();
}

int CZNetClient::OnHeartbeatTimer(IZevoCommand* channel, void* user) {
    CZNetClient* self = static_cast<CZNetClient*>(user);
    if (!self->m_parser || !channel || !self->m_loggedIn) return 1;
    IZXmlDocument* heart = nullptr;
    IZXmlElement* root = self->m_parser->CreateMessage(&heart, "CuHeart");
    if (!root) return 1;
    std::wstring sessionId, ignored;
    // Takes a copy under the lock; the four texts not needed here all go into the same throwaway
    // string.
    self->GetSessionStrings(sessionId, ignored, ignored, ignored, ignored);
    self->m_parser->AddChildText(root, "sessionId", WideToUtf8(sessionId).c_str());
    CUniqueIdAllocator& ids = GetUniqueIdAllocator();
    int sequence = ids.AllocId();
    // Only a failed send leaves the document and the sequence number to be given back here. After
    // a successful one, OnCuHeartResponse frees the number when the answer arrives.
    if (channel->Send(sequence, heart) != 0) {
        heart->Release();
        ids.FreeId(sequence);
    }
    return 1;
}

int CZNetClient::OnChannelLost(IZevoCommand*, void* user) {
    // m_loggedIn stays set, which lets OnChannelReconnected log in again later.
    static_cast<CZNetClient*>(user)->RaiseEvent(SessionLinkLost);
    return 1;
}

int CZNetClient::OnCuHeartResponse(IZevoCommand*, int sequence, IZXmlDocument* message, void*) {
    GetUniqueIdAllocator().FreeId(sequence);
    std::string time;
    if (message && ChildText(message->FirstChildElement("message"), "serverTime", time)) {
        LogWrite("server heart time=%s", time.c_str());
    }
    return 1;
}

int CZNetClient::OnNotifyModifyDomain(IZevoCommand*, int, IZXmlDocument* message, void* user) {
    CZNetClient* self = static_cast<CZNetClient*>(user);
    IZXmlElement* root = message ? message->FirstChildElement("message") : nullptr;
    std::string domainId, domainName;
    if (!ChildText(root, "domainId", domainId) || !ChildText(root, "domainName", domainName)) return 1;
    {
        std::lock_guard<std::mutex> lock(self->m_stringsMutex);
        // The name changes only when the id is that of this session's domain and the new name is
        // not empty; the event is raised either way, after the lock is released.
        if (Utf8ToWide(domainId) == self->m_domainId && !domainName.empty())
            self->m_domainName = Utf8ToWide(domainName);
    }
    self->RaiseEvent(SessionDomainChanged);
    return 1;
}

int CZNetClient::OnForceUserOffline(IZevoCommand*, int, IZXmlDocument* message, void* user) {
    CZNetClient* self = static_cast<CZNetClient*>(user);
    IZXmlElement* root = message ? message->FirstChildElement("message") : nullptr;
    std::string reason;
    // A push without a reason text is dropped and raises no event.
    if (!ChildText(root, "reason", reason) || reason.empty()) return 1;
    self->SetReason(Utf8ToWide(reason));
    self->RaiseEvent(SessionForcedOffline);
    return 1;
}
