// Writes the alarm sounds 1.wav to 4.wav (16-bit PCM, mono, 16000 Hz) into the
// folder given as the only argument: short beep patterns an operator can tell apart.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Used for the sample count, the tone's phase and the header alike, so pitch and length stay right
// only while all three share this value.
constexpr uint32_t kRate = 16000;
constexpr double kPi = 3.14159265358979323846;

// Even-numbered beeps, counted from 0, sound at lowHz and odd ones at highHz. The first tone may
// be the higher one, as in the 880/660 pattern.
struct Pattern {
    double lowHz;
    double highHz;
    int beeps;
    double beepSeconds;
};

// Alternating tones with a short fade at both ends of each beep, so no click.
std::vector<int16_t> Render(const Pattern& pattern) {
    std::vector<int16_t> samples;
    // The fraction is cut off: 0.25 s gives 4000 samples.
    const auto beepLength = static_cast<size_t>(pattern.beepSeconds * kRate);
    // 80 samples, or 5 ms.
    const size_t fade = kRate / 200;
    for (int beep = 0; beep < pattern.beeps; ++beep) {
        const double hz = beep % 2 == 0 ? pattern.lowHz : pattern.highHz;
        for (size_t i = 0; i < beepLength; ++i) {
            double gain = 0.5;
            if (i < fade) gain *= static_cast<double>(i) / fade;
            // i stays below beepLength, so the unsigned difference never wraps. It ends at 1, so
            // the last sample has 1/80 of the full gain.
            if (beepLength - i < fade) gain *= static_cast<double>(beepLength - i) / fade;
            samples.push_back(static_cast<int16_t>(gain * 32767.0 * std::sin(2.0 * kPi * hz * i / kRate)));
        }
        // The pause is a third of the beep, 1333 zero samples after a beep of 4000, and follows
        // the last beep too.
        samples.insert(samples.end(), beepLength / 3, 0);
    }
    return samples;
}

// Lowest byte first, as WAV requires, whatever the byte order of the machine.
void Put32(std::ofstream& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.put(static_cast<char>(value >> (8 * i) & 0xFF));
}
void Put16(std::ofstream& out, uint16_t value) {
    out.put(static_cast<char>(value & 0xFF));
    out.put(static_cast<char>(value >> 8));
}

bool WriteWave(const std::string& path, const std::vector<int16_t>& samples) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const auto bytes = static_cast<uint32_t>(samples.size() * sizeof(int16_t));
    out.write("RIFF", 4);
    // The RIFF size leaves out its own 8-byte header: 4 bytes for "WAVE", 24 for the format chunk
    // and 8 for the data chunk's header make 36.
    Put32(out, 36 + bytes);
    out.write("WAVEfmt ", 8);
    Put32(out, 16);
    Put16(out, 1);  // PCM
    Put16(out, 1);  // mono
    Put32(out, kRate);
    // Bytes per second, at 2 bytes a sample; the next field is the size of one sample frame.
    Put32(out, kRate * 2);
    Put16(out, 2);
    Put16(out, 16);
    out.write("data", 4);
    Put32(out, bytes);
    for (int16_t sample : samples) Put16(out, static_cast<uint16_t>(sample));
    // A failed open leaves the stream in a failed state that the writes do not clear, so it is
    // reported here too.
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const Pattern patterns[] = {
        {880.0, 660.0, 6, 0.25},
        {1000.0, 1000.0, 8, 0.12},
        {520.0, 780.0, 4, 0.4},
        {1200.0, 900.0, 10, 0.1},
    };
    for (int i = 0; i < 4; ++i) {
        const std::string path = std::string(argv[1]) + "/" + std::to_string(i + 1) + ".wav";
        if (!WriteWave(path, Render(patterns[i]))) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
