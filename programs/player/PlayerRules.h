#pragma once
// The player's plain rules: time texts, slider positions, the end of a file,
// and the paths it is handed.
#include <cstddef>
#include <string>

// "m:ss/m:ss" for the played and total seconds (whole seconds, cut); a total
// of 0 or less is not known yet and shows as "m:ss/-:--".
std::wstring PlayTimeText(double playedSeconds, double totalSeconds);

// The slider's position (0..100) for the played time; 0 while the total is unknown.
int SliderPosition(double playedSeconds, double totalSeconds);

// Whether the played time has reached the end of a file of known length (a
// length of 0 or less is unknown, never an end).
bool ReachedEnd(double playedSeconds, double totalSeconds);

// The milliseconds a slider position (0..100) seeks to.
long long SeekMilliseconds(int position, double totalSeconds);

// The path without any double quote.
std::wstring WithoutQuotes(const std::wstring& path);

// The at most 259 characters a second start hands over, from its UTF-8 bytes
// (bytes that are no UTF-8 become replacement characters, which name no file).
std::wstring HandedOverPath(const std::string& bytes);
constexpr size_t kMaxHandedOverChars = 259;
