/*
 * Carries out the choices of the settings pages on the live view. Most calls are passed straight
 * to the view or its alarms; the idle lock is also stored in the configuration and, like a new
 * password, reported to the host window by message. The language and parser objects belong to this
 * class, while the configuration is borrowed from the view.
 */
#include "plugins/rtvideo/view/CViewSettingsOwner.h"

#include "common/StringUtil.h"
#include "language/IZLanguage.h"
#include "platform/ui/WindowMessage.h"
#include "plugins/api/IZClientTable.h"
#include "plugins/rtvideo/models/PasswordChange.h"
#include "plugins/rtvideo/models/RealtimeSettings.h"
#include "plugins/rtvideo/view/CLiveAlarms.h"
#include "plugins/rtvideo/view/CZRTVideoView.h"
#include "plugins/rtvideo/view/ILiveViewHost.h"
#include "xml/IZXmlParser.h"

CViewSettingsOwner::CViewSettingsOwner(CZRTVideoView& view)
    : m_view(view), m_language(ZevoCreateLanguage()), m_parser(ZevoCreateParser()) {}

CViewSettingsOwner::~CViewSettingsOwner() {
    // Either object may be null if its creation failed, hence the tests.
    if (m_parser) m_parser->Release();
    if (m_language) m_language->Release();
}

ICuConfig* CViewSettingsOwner::SettingsConfig() { return m_view.Config(); }

std::wstring CViewSettingsOwner::LanguageText(const char* section, const char* key) {
    return m_language ? m_language->GetText(Utf8ToWide(section).c_str(), Utf8ToWide(key).c_str()) : std::wstring();
}

void CViewSettingsOwner::ApplyStreamDefaults(int audioFilter, int transport, int streamLevel) {
    m_view.ApplyStreamDefaults(audioFilter, transport, streamLevel);
}

void CViewSettingsOwner::SetInterceptShow(int value) { m_view.SetInterceptShow(value); }

void CViewSettingsOwner::SetIdleLock(int enable, int minutes) {
    ICuConfig* config = SettingsConfig();
    // Unchanged values cause neither a write nor a message. A missing entry reads as 1 or 5, so
    // choosing just these defaults leaves it missing.
    if (ReadRealtimeInt(config, "nonaction_lock", 1) == enable &&
        ReadRealtimeInt(config, "nonaction_minute", 5) == minutes)
        return;
    WriteRealtimeInt(config, "nonaction_lock", enable);
    WriteRealtimeInt(config, "nonaction_minute", minutes);
    // Minutes go in the high word and the switch in the low word: 5 minutes enabled is 0x00050001.
    // Without a host window the values are still stored.
    if (HWND host = m_view.Host().HostWindow())
        SendMessage(host, WM_HOSTVIEW_MESSAGE, 100,
                    static_cast<LPARAM>((static_cast<uint32_t>(minutes) & 0xFFFF) << 16 | (enable & 0xFFFF)));
}

void CViewSettingsOwner::SetAlarmReaction(bool sound, bool flicker, const std::string& soundPath, bool maximise) {
    // The next alarm reacts as the page chose, without a restart.
    m_view.Alarms().SetReaction(sound, flicker, Utf8ToWide(soundPath), maximise);
}

// The answer of the request goes back to the page unchanged.
int CViewSettingsOwner::ModifyUserPassword(const std::string& oldPassword, const std::string& newPassword) {
    return SendModifyUserPassword(m_view.CommandChannel(), m_parser, m_view.SessionId(), oldPassword, newPassword);
}

void CViewSettingsOwner::HandOverPassword(const std::wstring& password) {
    if (HWND host = m_view.Host().HostWindow())
        SendMessage(host, WM_HOSTVIEW_MESSAGE, 104, reinterpret_cast<LPARAM>(password.c_str()));
}

void CViewSettingsOwner::ShowSettingsToast(const std::wstring& title, const std::wstring& text) {
    m_view.ShowNotice(title, text);
}

int CViewSettingsOwner::ShowSettingsMessage(QWidget* parent, const std::wstring& text, const std::wstring& caption,
                                            int style) {
    return m_view.ShowMessageBox(parent, text, caption, style);
}
