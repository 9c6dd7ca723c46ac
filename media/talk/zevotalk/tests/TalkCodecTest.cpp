// The talk codecs against FFmpeg: A-law bit for bit with pcm_alaw; G.722 code
// words against adpcm_g722's encoder, and our words decoded by its decoder.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

#include "TestMedia.h"
#include "talk/zevotalk/G711ALaw.h"
#include "talk/zevotalk/G722Encoder.h"

namespace {

void WriteFile(const std::string& path, const void* data, size_t size) {
    std::ofstream out(path, std::ios::binary);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}

std::string Ffmpeg(const std::string& arguments) {
    int status = 0;
    std::string out = RunCommand("ffmpeg -hide_banner -loglevel error -y " + arguments + " 2>&1", &status);
    return status == 0 ? std::string() : "ffmpeg failed: " + out;
}

// A 1 kHz sine, or a speech-like voice: the harmonics of 120 Hz shaped by
// three formants (700, 1200, 2500 Hz), in four syllables a second.
std::vector<int16_t> Signal(bool speechLike, size_t count, int rate) {
    std::vector<int16_t> samples(count);
    for (size_t i = 0; i < count; ++i) {
        double t = static_cast<double>(i) / rate;
        double value = 0;
        if (!speechLike) {
            value = 9000 * std::sin(2 * M_PI * 1000.0 * t);
        } else {
            for (int k = 1; k * 120 < rate / 2; ++k) {
                double f = 120.0 * k, weight = 0;
                for (double formant : {700.0, 1200.0, 2500.0}) weight += 1.0 / (1.0 + std::pow((f - formant) / 150, 2));
                value += 3000 * weight * std::sin(2 * M_PI * f * t + k);
            }
            value *= 0.5 + 0.5 * std::sin(2 * M_PI * 4 * t);
        }
        samples[i] = static_cast<int16_t>(std::max(-30000.0, std::min(30000.0, value)));
    }
    return samples;
}

// Signal-to-noise ratio in dB of `decoded` against `input`, at the best delay.
double BestSnr(const std::vector<int16_t>& input, const std::vector<int16_t>& decoded) {
    double best = -100;
    for (size_t delay = 0; delay < 64; ++delay) {
        double signal = 0, noise = 0;
        for (size_t i = 200; i + delay < decoded.size() && i < input.size(); ++i) {
            double e = decoded[i + delay] - input[i];
            signal += double(input[i]) * input[i];
            noise += e * e;
        }
        if (noise > 0) best = std::max(best, 10 * std::log10(signal / noise));
    }
    return best;
}

// Our three-byte groups back to the four words, each as the standard octet
// (higher-band code in bits 6-7, lower-band code in bits 0-5).
std::vector<uint8_t> StandardOctets(const std::vector<uint8_t>& packed) {
    std::vector<uint8_t> octets;
    for (size_t g = 0; g + 3 <= packed.size(); g += 3) {
        uint32_t bits = packed[g] | (packed[g + 1] << 8) | (packed[g + 2] << 16);
        for (int k = 0; k < 4; ++k) {
            uint8_t word = (bits >> (6 * k)) & 0x3F;
            octets.push_back(static_cast<uint8_t>(((word & 0x03) << 6) | (word & 0x3C)));
        }
    }
    return octets;
}

TEST(TalkCodec, ALawMatchesFfmpegForEverySample) {
    ASSERT_EQ(MissingProgram("/usr/bin/ffmpeg", "ffmpeg"), "");
    TempFolder folder("talk-alaw");
    std::vector<int16_t> all(65536);
    for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<int16_t>(static_cast<int>(i) - 32768);
    WriteFile(folder.File("in.raw"), all.data(), all.size() * 2);
    ASSERT_EQ(Ffmpeg("-f s16le -ar 8000 -ac 1 -i " + folder.File("in.raw") + " -c:a pcm_alaw -f alaw " +
                     folder.File("out.alaw")),
              "");
    Bytes expected = ReadFileBytes(folder.File("out.alaw"));
    ASSERT_EQ(expected.size(), all.size());
    std::vector<uint8_t> ours(all.size());
    EncodeAlaw(all.data(), all.size(), ours.data());
    for (size_t i = 0; i < all.size(); ++i) ASSERT_EQ(ours[i], expected[i]) << "sample " << all[i];
    // Decoding every code and encoding again gives the code back.
    for (int code = 0; code < 256; ++code) {
        int16_t linear;
        uint8_t byte = static_cast<uint8_t>(code);
        DecodeAlaw(&byte, 1, &linear);
        EXPECT_EQ(LinearToAlaw(linear), byte);
    }
}

TEST(TalkCodec, G722WordsMatchFfmpegAndDecodeWithinTheStatedSnr) {
    ASSERT_EQ(MissingProgram("/usr/bin/ffmpeg", "ffmpeg"), "");
    TempFolder folder("talk-g722");
    for (bool speechLike : {false, true}) {
        SCOPED_TRACE(speechLike ? "speech-like" : "sine");
        std::vector<int16_t> input = Signal(speechLike, 16000 * 2, 16000);
        WriteFile(folder.File("in.raw"), input.data(), input.size() * 2);

        CG722Encoder encoder;
        std::vector<uint8_t> packed(input.size() * 2 * 3 / 16);
        ASSERT_EQ(encoder.Encode(reinterpret_cast<const uint8_t*>(input.data()), input.size() * 2, packed.data()),
                  packed.size());
        std::vector<uint8_t> octets = StandardOctets(packed);
        ASSERT_EQ(octets.size(), input.size() / 2);

        // FFmpeg's encoder follows the Recommendation: the same words at 48 kbit/s
        // (its 64 kbit/s octets with the two lowest lower-band bits cleared).
        ASSERT_EQ(Ffmpeg("-f s16le -ar 16000 -ac 1 -i " + folder.File("in.raw") + " -c:a g722 -f g722 " +
                         folder.File("ffmpeg.g722")),
                  "");
        Bytes reference = ReadFileBytes(folder.File("ffmpeg.g722"));
        ASSERT_GE(reference.size(), octets.size());
        for (size_t i = 0; i < octets.size(); ++i) ASSERT_EQ(octets[i], reference[i] & 0xFC) << "pair " << i;

        // FFmpeg's decoder at 48 kbit/s gets the input back with an SNR above
        // 30 dB for the sine and 18 dB for the voice (35.2 and 21.5 measured).
        WriteFile(folder.File("ours.g722"), octets.data(), octets.size());
        ASSERT_EQ(Ffmpeg("-bits_per_codeword 6 -f g722 -i " + folder.File("ours.g722") + " -f s16le " +
                         folder.File("decoded.raw")),
                  "");
        Bytes decodedBytes = ReadFileBytes(folder.File("decoded.raw"));
        std::vector<int16_t> decoded(decodedBytes.size() / 2);
        std::memcpy(decoded.data(), decodedBytes.data(), decoded.size() * 2);
        double snr = BestSnr(input, decoded);
        std::printf("G.722 48 kbit/s %s: SNR %.1f dB\n", speechLike ? "speech-like" : "sine", snr);
        EXPECT_GT(snr, speechLike ? 18.0 : 30.0);
    }
}

TEST(TalkCodec, G722PacksWholeGroupsAndKeepsStatePerEncoder) {
    std::vector<uint8_t> silence(640, 0), out(120);
    CG722Encoder encoder;
    EXPECT_EQ(encoder.Encode(silence.data(), silence.size(), out.data()), 120u);
    EXPECT_EQ(encoder.Encode(silence.data(), 20, out.data()), 3u);  // only whole 16-byte groups

    // The output of a group depends on what the same encoder encoded before,
    // never on another encoder.
    std::vector<int16_t> tone = Signal(false, 8, 16000);
    const auto* bytes = reinterpret_cast<const uint8_t*>(tone.data());
    CG722Encoder a, b;
    uint8_t first[3], again[3], fresh[3];
    a.Encode(bytes, 16, first);
    a.Encode(bytes, 16, again);
    b.Encode(bytes, 16, fresh);
    EXPECT_EQ(std::memcmp(first, fresh, 3), 0);
    EXPECT_NE(std::memcmp(first, again, 3), 0);
}

}  // namespace
