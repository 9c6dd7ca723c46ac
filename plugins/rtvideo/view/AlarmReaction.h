#pragma once
// What the live view does when an alarm arrives, as plain logic: its settings
// (section "realtime": alarm_soundEnable, alarm_wavFile, alarm_borderFlicker,
// alarm_borderMax) and which play windows show a channel of the alarming
// camera.
#include <string>
#include <vector>

class ICuConfig;
class IVideoPlayWnd;
struct AlarmRecord;

struct AlarmReactionSettings {
    bool sound = true;
    std::string wavFile;  // UTF-8 path
    bool borderFlicker = true;
    bool maximise = false;
};

// Reads the four keys; a missing wave file becomes tav/sound/1.wav in
// `pluginFolder` (ending in '/') and is written back.
AlarmReactionSettings LoadAlarmReactionSettings(ICuConfig& config, const std::string& pluginFolder);

// The alarming camera's device id, or empty when the alarm names no IP camera
// (device type "IPC", any case). The channel id is read within its field; one
// too short to hold a whole device id names nothing.
std::string AlarmCameraId(const AlarmRecord* record);

// The active windows (no pool) that play a channel of `deviceId`, lowest index first.
std::vector<int> WindowsOfDevice(IVideoPlayWnd& playWnd, const std::string& deviceId);
