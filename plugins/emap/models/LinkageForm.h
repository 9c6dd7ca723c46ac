#pragma once
// The plain rules of the linkage settings page: the keep count the operator
// typed, and the items of the two blink-time lists.
#include <cstdint>
#include <string>
#include <vector>

// The keep count: a plain unsigned decimal number from 10 to 3000; false for
// anything else (empty, negative, letters, out of range).
bool ParseKeepCount(const std::wstring& text, int32_t& count);

// One item of a blink-time list: its value in seconds (-1 until cleared) and
// how it is read out: a number of seconds or of minutes, or "always".
struct BlinkTimeChoice {
    int32_t seconds = 0;
    int32_t number = 0;
    bool minutes = false;
    bool always = false;
};

// The fixed items of each list; a stored time that is not among them is
// added in its place by length ("always" stays last), so it is shown and kept.
std::vector<BlinkTimeChoice> MajorTimeChoices(int32_t stored);
std::vector<BlinkTimeChoice> MinorTimeChoices(int32_t stored);
