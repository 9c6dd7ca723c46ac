/*
 * Answers each alarm from settings held in memory, which Load fills and SetReaction replaces,
 * playing the sound first and then marking the windows that show the camera.
 */
#include "plugins/rtvideo/view/CLiveAlarms.h"

#include "common/ModulePath.h"
#include "common/StringUtil.h"
#include "playwnd/IVideoPlayWnd.h"
#include "plugins/rtvideo/models/CAlarmSound.h"
#include "plugins/rtvideo/view/ILiveAlarmsView.h"

CLiveAlarms::CLiveAlarms(ILiveAlarmsView& view) : m_view(view) {}

CLiveAlarms::~CLiveAlarms() = default;

void CLiveAlarms::Load() {
    if (ICuConfig* config = m_view.Config()) m_settings = LoadAlarmReactionSettings(*config, GetModuleDirectory());
    // Made once, so a second Load refreshes the settings without cutting off a sound. Until Load
    // has run, and again after Stop, the pointer is null and OnAlarm stays silent.
    if (!m_sound) m_sound = std::make_unique<CAlarmSound>();
}

int CLiveAlarms::SetReaction(bool sound, bool borderFlicker, const std::wstring& wavFile, bool maximise) {
    m_settings.sound = sound;
    m_settings.borderFlicker = borderFlicker;
    m_settings.wavFile = WideToUtf8(wavFile);
    m_settings.maximise = maximise;
    return 1;
}

void CLiveAlarms::OnAlarm(const AlarmRecord* record) {
    if (m_view.IsClosing()) return;
    if (m_settings.sound && !m_settings.wavFile.empty() && m_sound) m_sound->Play(m_settings.wavFile);
    IVideoPlayWnd* playWnd = m_view.PlayWnd();
    // Checked after the sound, which needs no play window.
    if ((!m_settings.borderFlicker && !m_settings.maximise) || !playWnd) return;
    bool zoomed = false;
    for (int window : WindowsOfDevice(*playWnd, AlarmCameraId(record))) {
        // Only the first matching window is zoomed: with the camera in windows 2 and 5, 2 is
        // zoomed and both flash if flicker is on.
        if (m_settings.maximise && !zoomed) {
            playWnd->ZoomCell(TRUE, window);
            zoomed = true;
        }
        if (m_settings.borderFlicker) playWnd->FlashWindowFrame(window);
    }
}

void CLiveAlarms::Stop() { m_sound.reset(); }
