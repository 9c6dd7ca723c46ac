#pragma once
// The picture size carried by an H.264 sequence parameter set.
#include <cstdint>

// Looks in the first 256 bytes of an Annex B buffer for a sequence parameter set
// (before any IDR slice) and computes the cropped picture size from it.
// 1 found (width and height set), 0 not found, malformed or larger than H.264's
// levels allow (more than 139,264 macroblocks, or a side above 8192).
int ParseH264SpsSize(const uint8_t* data, int length, int* width, int* height);

// Parses a sequence parameter set body (the bytes after its NAL header byte,
// emulation prevention bytes removed). True with the cropped size.
bool ParseH264SpsBody(const uint8_t* body, int length, int* width, int* height);
