/*
 * Stateless helpers that turn played and total seconds into a label, a slider percentage and an
 * end test, turn a percentage back into a seek time, and tidy incoming paths.
 */
#include "player/PlayerRules.h"

#include <algorithm>
#include <cwchar>

#include <QString>

namespace {

std::wstring MinutesAndSeconds(double seconds) {
    // Negative or NaN seconds count as 0; minutes run past 59, so 3725.9 gives "62:05".
    long whole = seconds > 0 ? long(seconds) : 0;
    wchar_t text[32];
    std::swprintf(text, sizeof text / sizeof text[0], L"%ld:%02ld", whole / 60, whole % 60);
    return text;
}

}  // namespace

std::wstring PlayTimeText(double playedSeconds, double totalSeconds) {
    return MinutesAndSeconds(playedSeconds) + L"/" + (totalSeconds > 0 ? MinutesAndSeconds(totalSeconds) : L"-:--");
}

int SliderPosition(double playedSeconds, double totalSeconds) {
    if (totalSeconds <= 0 || playedSeconds <= 0) return 0;
    // Cut, not rounded: 59.9 of 60 s gives 99.
    return std::min(100, int(playedSeconds / totalSeconds * 100));
}

bool ReachedEnd(double playedSeconds, double totalSeconds) {
    if (totalSeconds <= 0) return false;
    // The last 0.1 s already counts as the end: 59.95 of 60 s passes.
    return playedSeconds / totalSeconds * 100 > 100 || totalSeconds - playedSeconds < 0.1;
}

long long SeekMilliseconds(int position, double totalSeconds) {
    if (totalSeconds <= 0) return 0;
    // Dividing by 100.0 keeps the fraction: 25 of 90 s gives 22500.
    return static_cast<long long>(std::clamp(position, 0, 100) / 100.0 * totalSeconds * 1000);
}

std::wstring WithoutQuotes(const std::wstring& path) {
    std::wstring result = path;
    result.erase(std::remove(result.begin(), result.end(), L'"'), result.end());
    return result;
}

std::wstring HandedOverPath(const std::string& bytes) {
    // Invalid or cut UTF-8 becomes replacement characters, which name no file.
    QString text = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    // In UTF-32 the cut below cannot split a surrogate pair.
    std::u32string characters = text.toStdU32String();
    if (characters.size() > kMaxHandedOverChars) characters.resize(kMaxHandedOverChars);
    return QString::fromStdU32String(characters).toStdWString();
}
