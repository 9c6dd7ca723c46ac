// The live view's reactions to alarms, its idle-lock settings and the
// password change it carries out for the settings page.
#include <algorithm>

#include "command/IZevoCommand.h"
#include "common/ModulePath.h"
#include "common/StringUtil.h"
#include "common/UniqueIdAllocator.h"
#include "playwnd/IVideoPlayWnd.h"
#include "plugins/rtvideo/models/CAlarmSound.h"
#include "plugins/rtvideo/view/CZRTVideoView.h"
#include "xml/ICuConfig.h"
#include "xml/IZXmlParser.h"

namespace {
// How long ModifyUserPassword lets Request wait for an answer, in milliseconds.
constexpr uint32_t kPasswordTimeoutMs = 3000;
// Returned when no request message could be built or the answer holds no "message" element. It is
// non-zero, so ChangeUserPassword passes it on as a failure.
constexpr int kNoMessageElement = -1004;
constexpr int kLongestIdleMinutes = 0xFFFF;  // what the message's 16 bits carry
}  // namespace

// Without a configuration the reaction keeps the values it already has. The sound player is made
// only once, so a later call re-reads the settings and keeps the same player.
void CZRTVideoView::LoadAlarmReaction() {
    if (m_config) m_alarm = LoadAlarmReactionSettings(*m_config, GetModuleDirectory());
    if (!m_alarmSound) m_alarmSound = std::make_unique<CAlarmSound>();
}

// Changes only the reaction held in memory, which the next OnAlarm uses. Nothing is written to the
// configuration here, so a later LoadAlarmReaction that has one replaces these values.
int CZRTVideoView::SetAlarmReaction(bool sound, bool borderFlicker, const std::wstring& wavFile, bool maximise) {
    m_alarm.sound = sound;
    m_alarm.borderFlicker = borderFlicker;
    m_alarm.wavFile = WideToUtf8(wavFile);
    m_alarm.maximise = maximise;
    return 1;
}

// The sound depends on neither the camera nor the play window, so it comes before the test that
// gives up when there is no window work to do.
void CZRTVideoView::OnAlarm(const AlarmRecord* record) {
    if (m_closing) return;
    if (m_alarm.sound && !m_alarm.wavFile.empty() && m_alarmSound) m_alarmSound->Play(m_alarm.wavFile);
    if ((!m_alarm.borderFlicker && !m_alarm.maximise) || !m_playWnd) return;
    bool zoomed = false;
    for (int window : WindowsOfDevice(*m_playWnd, AlarmCameraId(record))) {
        // Only the first window showing the camera is zoomed, while the frame flashes on each of
        // them. With windows 2 and 5 and both reactions on, 2 is zoomed and flashed, then 5 is
        // flashed.
        if (m_alarm.maximise && !zoomed) {
            m_playWnd->ZoomCell(TRUE, window);
            zoomed = true;
        }
        if (m_alarm.borderFlicker) m_playWnd->FlashWindowFrame(window);
    }
}

void CZRTVideoView::SetIdleLock(int enable, int minutes) {
    // No idle time at all would lock the client again the moment it is opened.
    if (minutes < 1) minutes = 1;
    // The message keeps only the low 16 bits of the minutes: 70000 would arrive as 4464, so it
    // becomes 65535 instead.
    if (minutes > kLongestIdleMinutes) minutes = kLongestIdleMinutes;
    // Compared after the limits are applied, so asking for 0 minutes when 1 is already set neither
    // writes nor sends anything.
    if (enable == m_idleLock && minutes == m_idleMinutes) return;
    m_idleLock = enable;
    m_idleMinutes = minutes;
    if (m_config) {
        m_config->SetValue("realtime", "nonaction_lock", std::to_string(enable).c_str());
        m_config->SetValue("realtime", "nonaction_minute", std::to_string(minutes).c_str());
    }
    // Minutes go in the high half and the switch in the low half: enable 1 with 10 minutes gives
    // 0x000A0001.
    const uint32_t packed = (static_cast<uint32_t>(minutes) & 0xFFFF) << 16 | (static_cast<uint32_t>(enable) & 0xFFFF);
    SendHostViewMessage(100, static_cast<LPARAM>(packed));
}

// Sends the change and waits for the answer. Zero means success; otherwise the result is
// kNoMessageElement, the channel's own error or the answer's result code.
int CZRTVideoView::ModifyUserPassword(const std::string& oldPassword, const std::string& newPassword) {
    if (!m_parser) return kNoMessageElement;
    if (!m_command) return ZEVO_CMD_NOT_CONNECTED;
    IZXmlDocument* request = nullptr;
    IZXmlElement* message = m_parser->CreateMessage(&request, "CuModifyUserPwd");
    if (!message || !request) {
        // A document can exist without its message element. It has not been handed to the channel
        // yet, so it is released here.
        if (request) request->Release();
        return kNoMessageElement;
    }
    m_parser->AddChildText(message, "sessionId", m_sessionId.c_str());
    m_parser->AddChildText(message, "oldPassword", oldPassword.c_str());
    m_parser->AddChildText(message, "newPassword", newPassword.c_str());
    const int sequence = GetUniqueIdAllocator().AllocId();
    IZXmlDocument* answer = nullptr;
    const int result = m_command->Request(sequence, request, &answer, kPasswordTimeoutMs);
    // The channel keeps the request unless it never took it.
    if (result == ZEVO_CMD_NOT_CONNECTED || result == ZEVO_CMD_NO_TYPE) request->Release();
    // The sequence number stays reserved until Request has returned, so it cannot be given out
    // again while the call is still using it.
    GetUniqueIdAllocator().FreeId(sequence);
    if (result != 0) {
        // A failed request may still have filled in an answer, which has to be released on this
        // path too.
        if (answer) answer->Release();
        return result;
    }
    if (!answer) return 0;
    IZXmlElement* reply = answer->FirstChildElement("message");
    // The code is read out before the document that holds the reply is released.
    const int code = reply ? m_parser->GetChildInt(reply, "resultCode") : kNoMessageElement;
    answer->Release();
    return code;
}

int CZRTVideoView::ChangeUserPassword(const std::wstring& oldPassword, const std::wstring& newPassword,
                                      const std::wstring& repeated) {
    // A mistyped repetition is caught before anything is sent.
    if (newPassword != repeated) return kPasswordsDiffer;
    const int result = ModifyUserPassword(WideToUtf8(oldPassword), WideToUtf8(newPassword));
    if (result != 0) return result;
    std::wstring handed = newPassword;
    // The host hears of the new password only after the change has succeeded. The pointer refers
    // to a local string, so it is valid only during this call.
    SendHostViewMessage(104, reinterpret_cast<LPARAM>(handed.c_str()));
    // The host keeps its own copy; this one does not linger in memory.
    std::fill(handed.begin(), handed.end(), L'\0');
    return 0;
}
