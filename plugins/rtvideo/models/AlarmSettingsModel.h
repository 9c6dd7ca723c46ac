#pragma once
// The alarm reaction settings page without widgets: the sound switch, which
// of the four sounds of tav/sound/, frame flashing and maximising.
#include <string>

class ICuConfig;
class ILocalSettingsOwner;

struct AlarmSettings {
    bool sound = true;
    int soundNumber = 1;  // 1 to 4; 0 when no sound button is checked
    bool flicker = true;
    bool maximise = false;
    std::string soundPath;  // UTF-8, as stored (alarm_wavFile)
};

AlarmSettings LoadAlarmSettings(ICuConfig* config);
// <folder>N.wav for the sounds 1 to 4; empty for any other number.
std::string AlarmSoundPath(const std::string& soundFolder, int number);
// Takes the chosen values: when anything differs from `stored` the view gets
// the new reaction and the keys are written; `stored` then holds them. True
// when something was written.
bool ApplyAlarmSettings(ILocalSettingsOwner& owner, const std::string& soundFolder, AlarmSettings& stored,
                        const AlarmSettings& chosen);
