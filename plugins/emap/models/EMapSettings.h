#pragma once
// The five alarm-linkage settings of the e-map tab, kept in section "EMap" of
// the client's settings file: how many linkage records are kept, whether an
// alarming camera's pop-up opens, whether alarmed elements blink, and how long
// the alarm's own channel and its linked channels blink (seconds, -1 until
// cleared).
#include <cstdint>
#include <string>

class ICuConfig;

struct EMapSettings {
    int32_t maxCount = 100;
    int32_t popVideo = 1;
    int32_t hotspotBlink = 1;
    int32_t majorTime = -1;
    int32_t minorTime = 5;

    bool operator==(const EMapSettings& other) const {
        return maxCount == other.maxCount && popVideo == other.popVideo && hotspotBlink == other.hotspotBlink &&
               majorTime == other.majorTime && minorTime == other.minorTime;
    }
    bool operator!=(const EMapSettings& other) const { return !(*this == other); }
};

constexpr int32_t kMinKeptLinks = 10;
constexpr int32_t kMaxKeptLinks = 3000;

// A blink time as stored: the 32-bit value read as unsigned, so -1 is "4294967295".
std::string BlinkTimeText(int32_t seconds);
// A stored blink time: a decimal 64-bit number of which the low 32 bits count.
int32_t ParseBlinkTime(const char* text);

// The settings in the file; a missing key keeps its default.
EMapSettings ReadEMapSettings(ICuConfig* config);
// The login language choice (section "culogin", key "login_lang"), 0 when missing.
int ReadLoginLanguage(ICuConfig* config);
// Writes all five keys; false when the file could not be written.
bool WriteEMapSettings(ICuConfig* config, const EMapSettings& settings);
