// libaudtone: G.711 decoding sample for sample against ffmpeg, and playback
// into a headless PulseAudio whose pipe sink gives the samples back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>

#include "PulseTestServer.h"
#include "TestMedia.h"
#include "vendor/audtone/AudTone.h"
#include "vendor/audtone/G711.h"

namespace {

std::vector<int16_t> AsSamples(const Bytes& pcm) {
    std::vector<int16_t> samples(pcm.size() / 2);
    std::memcpy(samples.data(), pcm.data(), samples.size() * 2);
    return samples;
}

// ffmpeg's decoding of a G.711 file ("alaw" or "mulaw") to 16-bit samples.
std::vector<int16_t> FfmpegDecode(const std::string& law, const std::string& path, const std::string& out) {
    int status = 0;
    RunCommand("/usr/bin/ffmpeg -nostdin -v error -y -f " + law + " -ar 8000 -ac 1 -i '" + path +
                   "' -f s16le -acodec pcm_s16le '" + out + "'",
               &status);
    EXPECT_EQ(status, 0);
    return AsSamples(ReadFileBytes(out));
}

struct LawCase {
    const char* ffmpegName;
    int formatCode;
};

class G711Laws : public ::testing::TestWithParam<LawCase> {};

TEST_P(G711Laws, EveryCodeDecodesAsFfmpegDoes) {
    std::string missing = MissingProgram("/usr/bin/ffmpeg", "ffmpeg");
    ASSERT_TRUE(missing.empty()) << missing;
    TempFolder folder("g711");
    Bytes codes(256);
    for (int i = 0; i < 256; ++i) codes[size_t(i)] = uint8_t(i);
    {
        std::ofstream out(folder.File("codes.g711"), std::ios::binary);
        out.write(reinterpret_cast<const char*>(codes.data()), std::streamsize(codes.size()));
    }
    std::vector<int16_t> theirs = FfmpegDecode(GetParam().ffmpegName, folder.File("codes.g711"), folder.File("c.pcm"));
    ASSERT_EQ(theirs.size(), 256u);
    std::vector<int16_t> ours(256);
    DecodeG711(GetParam().formatCode, codes.data(), codes.size(), ours.data());
    EXPECT_EQ(ours, theirs);
}

INSTANTIATE_TEST_SUITE_P(Laws, G711Laws, ::testing::Values(LawCase{"alaw", 1}, LawCase{"mulaw", 2}),
                         [](const ::testing::TestParamInfo<LawCase>& info) { return info.param.ffmpegName; });

TEST(AudTone, OpensOnlyTheTwoLaws) {
    AudioCodecFormat format{0, 1, 8000, 16, 320};
    EXPECT_EQ(AudioCodecOpen(&format), nullptr);
    EXPECT_EQ(AudioCodecOpen(nullptr), nullptr);
    format.formatCode = 2;
    AudioCodecHandle handle = AudioCodecOpen(&format);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(AudioCodecDecode(handle, nullptr, 10), -100);
    uint8_t block[4] = {};
    EXPECT_EQ(AudioCodecDecode(nullptr, block, 4), -100);
    EXPECT_EQ(AudioCodecDecode(handle, block, 0), -100);
    AudioCodecClose(handle);
    AudioCodecClose(nullptr);
}

struct Expected {
    std::vector<int16_t> samples;
};

// Whether the played samples appear, in order, in what the sink gave.
bool ContainsPlayed(const std::vector<int16_t>& sink, const void* context) {
    const auto& played = static_cast<const Expected*>(context)->samples;
    return std::search(sink.begin(), sink.end(), played.begin(), played.end()) != sink.end();
}

TEST(AudTone, PlaysDecodedSamplesOnTheSoundOutput) {
    std::string missing = MissingProgram("/usr/bin/ffmpeg", "ffmpeg");
    ASSERT_TRUE(missing.empty()) << missing;
    TempFolder folder("audtone");
    int status = 0;
    RunCommand("/usr/bin/ffmpeg -nostdin -v error -f lavfi -i anoisesrc=r=8000:a=0.3:seed=7 -t 0.4 -f alaw '" +
                   folder.File("noise.alaw") + "'",
               &status);
    ASSERT_EQ(status, 0);
    Bytes noise = ReadFileBytes(folder.File("noise.alaw"));
    ASSERT_EQ(noise.size(), 3200u);
    Expected expected{FfmpegDecode("alaw", folder.File("noise.alaw"), folder.File("noise.pcm"))};

    // The second server comes after the first has gone: the stream this
    // thread kept from the first round is dead then, and must not swallow the sound.
    for (const char* server : {"first", "second"}) {
        PulseTestServer pulse;
        std::string error = pulse.Start();
        ASSERT_TRUE(error.empty()) << error;
        AudioCodecFormat format{kAudioFormatAlaw, 1, 8000, 16, 320};
        AudioCodecHandle handle = AudioCodecOpen(&format);
        ASSERT_NE(handle, nullptr);
        // Played again until the sink holds it whole: on a loaded machine the
        // sink's own recording can lose a stretch of what was played.
        std::vector<int16_t> sink;
        for (int round = 0; round < 5 && !ContainsPlayed(sink, &expected); ++round) {
            for (size_t at = 0; at < noise.size(); at += 320)
                ASSERT_EQ(AudioCodecDecode(handle, noise.data() + at, 320), 320) << server << " server";
            sink = pulse.ReadSink(&ContainsPlayed, &expected, 5000);
        }
        AudioCodecClose(handle);
        EXPECT_TRUE(ContainsPlayed(sink, &expected))
            << server << " server: the sink gave " << sink.size() << " samples without ours";
    }
}

}  // namespace
