#pragma once
// Text conversions and small operations on narrow strings.
// Narrow strings are UTF-8; the "ANSI" code page is UTF-8 here, so the ANSI
// conversions keep the bytes. Wide strings hold one code point per wchar_t.
// Every conversion reads its input up to the first NUL character.
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

std::string WideToUtf8(const std::wstring& text);
std::wstring Utf8ToWide(const std::string& text);
std::wstring AnsiToWide(const std::string& text);
std::string WideToAnsi(const std::wstring& text);
std::string AnsiToUtf8(const std::string& text);
std::string Utf8ToAnsi(const std::string& text);

// A possibly null text as a string ("" for null).
std::string TextOrEmpty(const char* text);

// Decimal text of a signed 32-bit integer.
std::string IntToStr(int32_t value);

// Byte-wise, ASCII case-insensitive comparison: <0, 0 or >0.
int StrCompareNoCase(const std::string& s, const std::string& t);
// Index of the first `t` in `s` at or after `start`; -1 when there is none.
int StrFind(const std::string& s, const std::string& t, int start = 0);
std::string StrLeft(const std::string& s, int count);
std::string StrRight(const std::string& s, int count);
std::string StrMid(const std::string& s, int start, int count);

// Formats printf-style into `s`, cut to its first 4095 bytes (never inside a
// UTF-8 character), and returns `s`.
std::string& StrFormat(std::string& s, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The same with a va_list, returning the text.
std::string StrFormatV(const char* format, va_list args);

// The leading decimal integer as sscanf "%d" reads it; 0 when there is none.
// Values beyond 32 bits are clamped.
int32_t StrToInt(const std::string& s);

// Whether `item` is one of the ";"-separated entries of `list`. A non-empty list
// is normalised in place to begin and end with ";". A null item counts as "".
bool IsInSemicolonList(std::string& list, const char* item);

// Appends the pieces of `text` between backslashes to `list`; returns their count.
// "" gives none, "a" one, "\\" two empty ones.
int SplitBackslashList(std::vector<std::string>& list, const std::string& text);

// Copies `text` into a fixed field of `size` bytes: always zero-terminated,
// cut to size - 1 bytes without splitting a UTF-8 character; null gives "".
// Every byte after the text is zero.
void CopyTextToField(char* field, size_t size, const char* text);

// Reads a fixed field filled from outside data: up to its first zero or its width.
std::string TextFromField(const char* field, size_t size);

// One fixed text field of a record copied into another's: the text up to the
// source's first zero or its width, cut to fit as CopyTextToField cuts.
template <size_t ToSize, size_t FromSize>
void CopyField(char (&to)[ToSize], const char (&from)[FromSize]) {
    CopyTextToField(to, ToSize, TextFromField(from, FromSize).c_str());
}
