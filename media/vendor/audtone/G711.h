#pragma once
// G.711 (ITU-T) A-law and µ-law to 16-bit linear samples.
#include <cstddef>
#include <cstdint>

int16_t AlawToLinear(uint8_t code);
int16_t UlawToLinear(uint8_t code);
// Decodes `count` codes into `out` with the law of `formatCode` (1 A-law, 2 µ-law).
void DecodeG711(int formatCode, const uint8_t* codes, size_t count, int16_t* out);
