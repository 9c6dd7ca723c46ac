#pragma once
// The live view's reaction to alarms: the sound, the blinking frames and the
// zoom of the alarming camera's windows, as the alarm-reaction page chose.
// On the user-interface thread.
#include <memory>
#include <string>

#include "plugins/rtvideo/view/AlarmReaction.h"

class CAlarmSound;
class ILiveAlarmsView;

class CLiveAlarms {
public:
    explicit CLiveAlarms(ILiveAlarmsView& view);
    ~CLiveAlarms();
    CLiveAlarms(const CLiveAlarms&) = delete;
    CLiveAlarms& operator=(const CLiveAlarms&) = delete;

    // Reads the settings and makes the sound player.
    void Load();
    // The next alarm reacts as given, without a restart; always 1.
    int SetReaction(bool sound, bool borderFlicker, const std::wstring& wavFile, bool maximise);
    void OnAlarm(const AlarmRecord* record);
    // The sound player goes (the view's closing).
    void Stop();

    const AlarmReactionSettings& Settings() const { return m_settings; }
    CAlarmSound* Sound() const { return m_sound.get(); }

private:
    ILiveAlarmsView& m_view;
    AlarmReactionSettings m_settings;
    std::unique_ptr<CAlarmSound> m_sound;
};
