#pragma once
// Snapshots as 32-bit bottom-up bitmap files.
#include <cstdint>
#include <string>

// Writes a planar 4:2:0 picture (Y rows of `lumaStride`, U and V rows of
// `chromaStride`) converted with the system's integer colour formula.
// 0, -2 when the file cannot be opened or written.
int WriteYuvBitmap(const std::string& path, const uint8_t* y, const uint8_t* u, const uint8_t* v, int width, int height,
                   int lumaStride, int chromaStride);
// Writes 32-bit rows (B, G, R, unused), first row at the top of the picture.
int WriteRgbBitmap(const std::string& path, const uint8_t* rows, int width, int height, int stride);
