#pragma once
// Tones for the talk tests and how much of a recording is that tone.
#include <cstddef>
#include <cstdint>
#include <vector>

std::vector<int16_t> Tone(double frequency, uint32_t rate, size_t count, double amplitude);
// The share (0..1) of the samples' power at `frequency`.
double ToneShare(const std::vector<int16_t>& samples, double frequency, uint32_t rate);
// The largest share over the recording's 100 ms windows (a recording may begin with silence).
double BestToneShare(const std::vector<int16_t>& samples, double frequency, uint32_t rate);
