#pragma once
// G.711 A-law for talk: 16-bit samples to one code byte each and back.
#include <cstddef>
#include <cstdint>

uint8_t LinearToAlaw(int16_t sample);
void EncodeAlaw(const int16_t* samples, size_t count, uint8_t* codes);
void DecodeAlaw(const uint8_t* codes, size_t count, int16_t* samples);
