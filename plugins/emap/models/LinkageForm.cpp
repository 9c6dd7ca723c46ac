/*
 * Checks the typed keep count and builds the blink-time lists, where a stored value outside the
 * fixed items gets its own place.
 */
#include "plugins/emap/models/LinkageForm.h"

#include <algorithm>

#include "plugins/emap/models/EMapSettings.h"

namespace {

BlinkTimeChoice Choice(int32_t seconds) {
    BlinkTimeChoice choice;
    choice.seconds = seconds;
    // So 300 reads as 5 minutes, while 90 stays 90 seconds.
    if (seconds == -1) {
        choice.always = true;
    } else if (seconds >= 60 && seconds % 60 == 0) {
        choice.minutes = true;
        choice.number = seconds / 60;
    } else {
        choice.number = seconds;
    }
    return choice;
}

std::vector<BlinkTimeChoice> Choices(std::vector<int32_t> values, int32_t stored) {
    if (std::find(values.begin(), values.end(), stored) == values.end()) {
        // By length, with "until cleared" after every finite time.
        auto later = [stored](int32_t value) { return value == -1 || (stored != -1 && value > stored); };
        // A stored 45 lands between 30 and 60. A stored -1 missing from the list finds no later
        // value and goes to the end.
        values.insert(std::find_if(values.begin(), values.end(), later), stored);
    }
    std::vector<BlinkTimeChoice> choices;
    for (int32_t value : values) choices.push_back(Choice(value));
    return choices;
}

}  // namespace

bool ParseKeepCount(const std::wstring& text, int32_t& count) {
    // Nine digits reach at most 999999999, so the int32_t sum below cannot overflow. Leading zeros
    // count towards the nine.
    if (text.empty() || text.size() > 9) return false;
    int32_t value = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9') return false;
        value = value * 10 + (c - L'0');
    }
    // count is written only on success, so the caller's value survives a refusal.
    if (value < kMinKeptLinks || value > kMaxKeptLinks) return false;
    count = value;
    return true;
}

std::vector<BlinkTimeChoice> MajorTimeChoices(int32_t stored) { return Choices({10, 30, 60, 300, 600, -1}, stored); }

std::vector<BlinkTimeChoice> MinorTimeChoices(int32_t stored) { return Choices({5, 10, 30, 60}, stored); }
