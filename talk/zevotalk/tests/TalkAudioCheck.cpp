/*
 * Makes sine tones and measures how much of a signal's power lies at one frequency, by correlating
 * it with a cosine and a sine so that phase does not matter.
 */
#include "TalkAudioCheck.h"

#include <algorithm>
#include <cmath>

std::vector<int16_t> Tone(double frequency, uint32_t rate, size_t count, double amplitude) {
    std::vector<int16_t> samples(count);
    for (size_t i = 0; i < count; ++i)
        samples[i] = static_cast<int16_t>(amplitude * std::sin(2 * M_PI * frequency * static_cast<double>(i) / rate));
    return samples;
}

double ToneShare(const std::vector<int16_t>& samples, double frequency, uint32_t rate) {
    double c = 0, s = 0, total = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        double phase = 2 * M_PI * frequency * static_cast<double>(i) / rate;
        c += samples[i] * std::cos(phase);
        s += samples[i] * std::sin(phase);
        total += double(samples[i]) * samples[i];
    }
    // Silent or empty input would divide by zero.
    if (total <= 0) return 0;
    // For N samples of amplitude A over whole periods, c² + s² is N²A²/4 and total is NA²/2, which
    // gives 1.
    return 2 * (c * c + s * s) / (static_cast<double>(samples.size()) * total);
}

double BestToneShare(const std::vector<int16_t>& samples, double frequency, uint32_t rate) {
    // At 8000 Hz the window is 800 samples and the step 400. A rate below 20 would make the step
    // 0.
    const size_t window = rate / 10;
    double best = 0;
    for (size_t at = 0; at + window <= samples.size(); at += window / 2) {
        std::vector<int16_t> part(samples.begin() + static_cast<long>(at),
                                  samples.begin() + static_cast<long>(at + window));
        best = std::max(best, ToneShare(part, frequency, rate));
    }
    return best;
}
