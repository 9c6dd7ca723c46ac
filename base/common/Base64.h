#pragma once
// Standard Base64 (RFC 4648 alphabet, "=" padding, no line breaks).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Encodes `count` bytes into a new zero-terminated text (free it with Base64Free).
// False only when memory runs out.
bool Base64Encode(const uint8_t* data, size_t count, char** text, size_t* length);
// Decodes a text whose length is a positive multiple of 4 into new bytes followed
// by a zero byte (free them with Base64Free). Characters outside the alphabet
// count as zero bits. False for any other length or when memory runs out.
bool Base64Decode(const char* text, size_t length, uint8_t** bytes, size_t* size);
void Base64Free(void* pointer);

// The same with owned results.
std::string Base64EncodeText(const void* data, size_t count);
bool Base64DecodeText(const std::string& text, std::vector<uint8_t>& bytes);
