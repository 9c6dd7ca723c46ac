#pragma once
// A text field of a decoder's record as the tool shows and compares it: read
// up to its terminator (or its width) as the product reads ANSI texts
// (platform/TextCodec), bytes that are no text shown as replacement
// characters; the result is UTF-8. Bytes after the terminator are not text.
#include <cstddef>
#include <string>

std::string DecoderText(const char* field, size_t size);

template <size_t N>
std::string DecoderText(const char (&field)[N]) {
    return DecoderText(field, N);
}
