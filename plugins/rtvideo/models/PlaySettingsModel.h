#pragma once
// The play settings page without widgets: start-up, automatic login, layout
// restore, inactivity lock and the play defaults.
#include <string>

class AutostartEntry;
class ICuConfig;
class ILocalSettingsOwner;

struct PlayConfigSettings {
    int transport = 0;    // 0 TCP, 1 UDP
    int codecLevel = 0;   // 0, 1, 2 or 8
    int audioFilter = 1;  // 0 played, 1 filtered out
    bool autoRun = false;
    bool autoLogin = false;
    bool autoPlay = true;
    bool interceptShow = false;
    bool idleLock = true;
    std::string idleMinutes = "5";  // the minutes edit's text
};

// The page's values; auto_run follows the autostart entry, and a stored
// auto_run that differs from it is rewritten.
PlayConfigSettings LoadPlaySettings(ICuConfig* config, const AutostartEntry& autostart);
// Writes the keys, hands the play defaults, the intercept switch and the
// inactivity lock to the view, and writes or removes the autostart entry.
void ApplyPlaySettings(ILocalSettingsOwner& owner, const AutostartEntry& autostart, const PlayConfigSettings& settings);
