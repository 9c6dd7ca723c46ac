/*
 * Moves the alarm-linkage settings between the configuration and a plain struct, starting from the
 * struct's defaults. Blink times have their own text form, which BlinkTimeText writes and
 * ParseBlinkTime reads back, so that -1 survives the round trip.
 */
#include "plugins/emap/models/EMapSettings.h"

#include <cstdlib>

#include "common/StringUtil.h"
#include "xml/ICuConfig.h"

namespace {
constexpr char kSection[] = "EMap";
}  // namespace

std::string BlinkTimeText(int32_t seconds) { return std::to_string(static_cast<uint32_t>(seconds)); }

int32_t ParseBlinkTime(const char* text) {
    // Parsed as 64 bits because "4294967295" does not fit in an int32_t; its low 32 bits are all
    // ones, which gives -1. A null text gives 0.
    const long long value = text ? std::strtoll(text, nullptr, 10) : 0;
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<unsigned long long>(value)));
}

EMapSettings ReadEMapSettings(ICuConfig* config) {
    EMapSettings settings;
    if (!config) return settings;
    // Values are taken without a range check, and atoi turns text that is no number into 0, not
    // into the default.
    if (const char* value = config->GetValue(kSection, "maxCount")) settings.maxCount = std::atoi(value);
    if (const char* value = config->GetValue(kSection, "popVideo")) settings.popVideo = std::atoi(value);
    if (const char* value = config->GetValue(kSection, "hotspotBlink")) settings.hotspotBlink = std::atoi(value);
    if (const char* value = config->GetValue(kSection, "majorTime")) settings.majorTime = ParseBlinkTime(value);
    if (const char* value = config->GetValue(kSection, "minorTime")) settings.minorTime = ParseBlinkTime(value);
    return settings;
}

int ReadLoginLanguage(ICuConfig* config) {
    const char* value = config ? config->GetValue("culogin", "login_lang") : nullptr;
    return value ? std::atoi(value) : 0;
}

bool WriteEMapSettings(ICuConfig* config, const EMapSettings& settings) {
    if (!config) return false;
    bool written = config->SetValue(kSection, "maxCount", IntToStr(settings.maxCount).c_str()) == 0;
    // The call stands before "&& written", so a key that failed earlier does not stop the later
    // ones from being written.
    written = config->SetValue(kSection, "popVideo", IntToStr(settings.popVideo).c_str()) == 0 && written;
    written = config->SetValue(kSection, "hotspotBlink", IntToStr(settings.hotspotBlink).c_str()) == 0 && written;
    written = config->SetValue(kSection, "majorTime", BlinkTimeText(settings.majorTime).c_str()) == 0 && written;
    written = config->SetValue(kSection, "minorTime", BlinkTimeText(settings.minorTime).c_str()) == 0 && written;
    return written;
}
