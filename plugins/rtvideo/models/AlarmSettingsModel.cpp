/*
 * Moves the alarm settings between the configuration store, the running view and the page's own
 * copy. Loading fills a struct from the keys; applying compares the choice with the caller's
 * stored copy and, on a difference, informs the view, writes every key and updates that copy. The
 * stored copy therefore has to be the loaded one or the result of the last apply.
 */
#include "plugins/rtvideo/models/AlarmSettingsModel.h"

#include "common/StringUtil.h"
#include "plugins/rtvideo/models/ILocalSettingsOwner.h"
#include "plugins/rtvideo/models/RealtimeSettings.h"

AlarmSettings LoadAlarmSettings(ICuConfig* config) {
    AlarmSettings settings;
    settings.sound = ReadRealtimeInt(config, "alarm_soundEnable", 1) != 0;
    const int number = ReadRealtimeInt(config, "alarm_wavNum", 1);
    // Numbers outside 1 to 4 fall back to 1: a stored 3 stays 3, while 0 or 7 becomes 1.
    settings.soundNumber = number >= 2 && number <= 4 ? number : 1;
    settings.soundPath = ReadRealtimeText(config, "alarm_wavFile", "");
    settings.flicker = ReadRealtimeInt(config, "alarm_borderFlicker", 1) != 0;
    settings.maximise = ReadRealtimeInt(config, "alarm_borderMax", 0) != 0;
    return settings;
}

std::string AlarmSoundPath(const std::string& soundFolder, int number) {
    if (number < 1 || number > 4) return std::string();
    return soundFolder + std::to_string(number) + ".wav";
}

bool ApplyAlarmSettings(ILocalSettingsOwner& owner, const std::string& soundFolder, AlarmSettings& stored,
                        const AlarmSettings& chosen) {
    const int number = chosen.soundNumber >= 1 && chosen.soundNumber <= 4 ? chosen.soundNumber : 1;
    const std::string path = AlarmSoundPath(soundFolder, chosen.soundNumber);
    // The number is compared through the path it yields, so the same sound in another folder also
    // counts as a change and is rewritten.
    if (chosen.sound == stored.sound && StrCompareNoCase(path, stored.soundPath) == 0 &&
        chosen.flicker == stored.flicker && chosen.maximise == stored.maximise)
        return false;
    owner.SetAlarmReaction(chosen.sound, chosen.flicker, path, chosen.maximise);
    ICuConfig* config = owner.SettingsConfig();
    WriteRealtimeInt(config, "alarm_soundEnable", chosen.sound ? 1 : 0);
    WriteRealtimeInt(config, "alarm_wavNum", number);
    WriteRealtimeText(config, "alarm_wavFile", path);
    WriteRealtimeInt(config, "alarm_borderFlicker", chosen.flicker ? 1 : 0);
    WriteRealtimeInt(config, "alarm_borderMax", chosen.maximise ? 1 : 0);
    stored = chosen;
    stored.soundNumber = number;
    stored.soundPath = path;
    return true;
}
