#pragma once
// UTF-8 <-> wide text. Wide strings hold one code point per wchar_t (UTF-32 on
// Linux); a UTF-16 surrogate pair found in wide text is joined. Malformed input
// becomes U+FFFD, one per maximal ill-formed subsequence, as Windows converts it.
#include <cstddef>
#include <string>

std::wstring DecodeUtf8(const char* text, size_t length);
std::string EncodeUtf8(const wchar_t* text, size_t length);

// The byte length of the longest prefix of `text` (at most `limit` bytes) that
// does not end inside a UTF-8 sequence.
size_t Utf8SafePrefix(const char* text, size_t length, size_t limit);
