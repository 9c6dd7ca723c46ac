/*
 * Moves the play settings between the configuration section, a plain struct and the view. Loading
 * fills the struct key by key with a default for a missing key, except that the start-up switch
 * comes from the autostart entry. Applying goes the other way: keys first, then the owner's view,
 * and the autostart entry last, so a failure there leaves the rest applied.
 */
#include "plugins/rtvideo/models/PlaySettingsModel.h"

#include "common/LogWrite.h"
#include "common/StringUtil.h"
#include "plugins/rtvideo/models/AutostartEntry.h"
#include "plugins/rtvideo/models/ILocalSettingsOwner.h"
#include "plugins/rtvideo/models/RealtimeSettings.h"
#include "xml/ICuConfig.h"

PlayConfigSettings LoadPlaySettings(ICuConfig* config, const AutostartEntry& autostart) {
    PlayConfigSettings settings;
    settings.transport = ReadRealtimeInt(config, "stream_protocol", 0);
    settings.codecLevel = ReadRealtimeInt(config, "codec_level", 0);
    settings.audioFilter = ReadRealtimeInt(config, "audio_filter", 1);
    settings.autoRun = autostart.IsPresent();
    // A missing key stays missing; one that exists is corrected. Both sides are compared as
    // booleans, so a stored 2 counts as on and is kept while the entry is present.
    if (config && config->GetValue(kRealtimeSection, "auto_run") &&
        (ReadRealtimeInt(config, "auto_run", 0) != 0) != settings.autoRun)
        WriteRealtimeInt(config, "auto_run", settings.autoRun ? 1 : 0);
    settings.autoLogin = ReadRealtimeInt(config, "auto_login", 0) != 0;
    settings.autoPlay = ReadRealtimeInt(config, "auto_play", 1) != 0;
    settings.interceptShow = ReadRealtimeInt(config, "intercept_show", 0) != 0;
    settings.idleLock = ReadRealtimeInt(config, "nonaction_lock", 1) != 0;
    settings.idleMinutes = ReadRealtimeText(config, "nonaction_minute", "5");
    return settings;
}

void ApplyPlaySettings(ILocalSettingsOwner& owner, const AutostartEntry& autostart,
                       const PlayConfigSettings& settings) {
    ICuConfig* config = owner.SettingsConfig();
    int minutes = StrToInt(settings.idleMinutes);
    // A number of 0 or less becomes 1 and 250 becomes 99, so the lock gets 1 to 99 minutes.
    if (minutes <= 0) minutes = 1;
    if (minutes > 99) minutes = 99;
    WriteRealtimeInt(config, "stream_protocol", settings.transport);
    WriteRealtimeInt(config, "codec_level", settings.codecLevel);
    WriteRealtimeInt(config, "audio_filter", settings.audioFilter);
    WriteRealtimeInt(config, "auto_run", settings.autoRun ? 1 : 0);
    WriteRealtimeInt(config, "auto_login", settings.autoLogin ? 1 : 0);
    WriteRealtimeInt(config, "auto_play", settings.autoPlay ? 1 : 0);
    owner.ApplyStreamDefaults(settings.audioFilter, settings.transport, settings.codecLevel);
    owner.SetInterceptShow(settings.interceptShow ? 1 : 0);
    owner.SetIdleLock(settings.idleLock ? 1 : 0, minutes);
    // An unchanged switch causes no write or removal. If the change fails, auto_run already holds
    // the wanted value, and the next load sets it back to match the entry.
    if (settings.autoRun == autostart.IsPresent()) return;
    const bool done = settings.autoRun ? autostart.Write() : autostart.Remove();
    if (!done) LogWrite("the autostart entry %s could not be changed", autostart.Path().c_str());
}
