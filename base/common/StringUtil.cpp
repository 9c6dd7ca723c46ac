/*
 * Converts, slices, formats and parses narrow strings and copies them to and from fixed fields,
 * each function working on its arguments alone with no shared state. The code page conversions go
 * through the UTF-8 ones or pass the bytes on, cutting at the first NUL. Out-of-range positions
 * give an empty result or -1 rather than an exception. Formatting and field copies get their cut
 * point from Utf8SafePrefix, while the slicing functions count plain bytes and can split a
 * character.
 */
#include "common/StringUtil.h"

#include "platform/TextCodec.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

constexpr size_t kFormatLimit = 4095;

// The text up to its first NUL.
std::string UpToNul(const std::string& text) { return std::string(text.c_str()); }
std::wstring UpToNul(const std::wstring& text) { return std::wstring(text.c_str()); }

}  // namespace

std::string WideToUtf8(const std::wstring& text) {
    std::wstring cut = UpToNul(text);
    return EncodeUtf8(cut.data(), cut.size());
}

std::wstring Utf8ToWide(const std::string& text) {
    std::string cut = UpToNul(text);
    return DecodeUtf8(cut.data(), cut.size());
}

std::wstring AnsiToWide(const std::string& text) { return Utf8ToWide(text); }
std::string WideToAnsi(const std::wstring& text) { return WideToUtf8(text); }
std::string AnsiToUtf8(const std::string& text) { return UpToNul(text); }
std::string Utf8ToAnsi(const std::string& text) { return UpToNul(text); }

std::string TextOrEmpty(const char* text) { return text == nullptr ? std::string() : std::string(text); }

std::string IntToStr(int32_t value) {
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "%d", value);
    return buffer;
}

int StrCompareNoCase(const std::string& s, const std::string& t) { return strcasecmp(s.c_str(), t.c_str()); }

int StrFind(const std::string& s, const std::string& t, int start) {
    if (start < 0) start = 0;
    size_t at = s.find(t, static_cast<size_t>(start));
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

std::string StrLeft(const std::string& s, int count) {
    if (count <= 0) return {};
    return s.substr(0, static_cast<size_t>(count));
}

std::string StrRight(const std::string& s, int count) {
    if (count <= 0) return {};
    if (count >= static_cast<int>(s.size())) return s;
    return s.substr(s.size() - static_cast<size_t>(count));
}

std::string StrMid(const std::string& s, int start, int count) {
    // substr throws when start lies past the end, so that is caught here; a count reaching too far
    // is merely cut.
    if (start < 0 || count <= 0 || static_cast<size_t>(start) >= s.size()) return {};
    return s.substr(static_cast<size_t>(start), static_cast<size_t>(count));
}

std::string StrFormatV(const char* format, va_list args) {
    va_list again;
    va_copy(again, args);
    char buffer[kFormatLimit + 1];
    int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    if (n < 0) {
        va_end(again);
        return {};
    }
    if (static_cast<size_t>(n) <= kFormatLimit) {
        va_end(again);
        return std::string(buffer, static_cast<size_t>(n));
    }
    // Longer output is cut, dropping a character the cut would split.
    std::string full(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(&full[0], full.size(), format, again);
    va_end(again);
    // n is the full length without the terminator, so resizing also drops the spare byte: of 5000
    // ASCII bytes 4095 stay.
    full.resize(Utf8SafePrefix(full.data(), static_cast<size_t>(n), kFormatLimit));
    return full;
}

std::string& StrFormat(std::string& s, const char* format, ...) {
    va_list args;
    va_start(args, format);
    s = StrFormatV(format, args);
    va_end(args);
    return s;
}

int32_t StrToInt(const std::string& s) {
    const char* p = s.c_str();
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
    const char* digits = (*p == '+' || *p == '-') ? p + 1 : p;
    // A sign must be followed by a digit at once, so "- 5" and "+" give 0.
    if (*digits < '0' || *digits > '9') return 0;
    errno = 0;
    long long value = std::strtoll(p, nullptr, 10);
    // strtoll saturates at the 64-bit limits, so even longer digit runs land in these clamps:
    // "99999999999" gives 2147483647.
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

bool IsInSemicolonList(std::string& list, const char* item) {
    if (list.empty()) return false;
    if (list.front() != ';') list.insert(list.begin(), ';');
    if (list.back() != ';') list += ';';
    // The separators on both sides let only whole entries match: "ab" is not found in ";abc;d;".
    std::string needle = ";" + TextOrEmpty(item) + ";";
    return list.find(needle) != std::string::npos;
}

int SplitBackslashList(std::vector<std::string>& list, const std::string& text) {
    if (text.empty()) return 0;
    int pieces = 0;
    size_t start = 0;
    while (true) {
        size_t slash = text.find('\\', start);
        // A trailing backslash leaves start at the text's size, where substr still gives an empty
        // last piece: "a\" yields "a" and "".
        list.push_back(text.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        ++pieces;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return pieces;
}

void CopyTextToField(char* field, size_t size, const char* text) {
    if (field == nullptr || size == 0) return;
    // The rest of the field is zeroed too: records are compared word by word
    // over their whole size, so no stale byte may stay after the terminator.
    size_t keep = 0;
    if (text != nullptr) {
        // strnlen looks at no more than size bytes, so a long text is not scanned to its end;
        // "abcdef" into 4 bytes keeps "abc".
        keep = Utf8SafePrefix(text, strnlen(text, size), size - 1);
        std::memcpy(field, text, keep);
    }
    // keep is at most size - 1, so at least one zero ends the field.
    std::memset(field + keep, 0, size - keep);
}

std::string TextFromField(const char* field, size_t size) {
    if (field == nullptr) return {};
    // A field filled to its full width has no terminator; strnlen then ends at size.
    return std::string(field, strnlen(field, size));
}
