// The alarm sounds as they ship, played through a PulseAudio of the test's
// own; a missing or foreign file is refused and logged, never fatal.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "PulseTestServer.h"
#include "plugins/rtvideo/models/AlarmSettingsModel.h"
#include "plugins/rtvideo/models/CSoundFilePlayer.h"
#include "plugins/rtvideo/models/WaveFile.h"
#include "tests/support/InstallFolder.h"

namespace {

bool HasLoudSamples(const std::vector<int16_t>& samples, const void*) {
    int loud = 0;
    for (int16_t sample : samples)
        if (sample > 4000 || sample < -4000) ++loud;
    return loud > 800;
}

}  // namespace

TEST(AlarmSoundTest, TheFourShippedSoundsReadAndOnePlays) {
    const std::string folder = InstallFolder() + "tav/sound/";
    for (int number = 1; number <= 4; ++number) {
        WaveSound sound;
        std::string error;
        ASSERT_TRUE(ReadWaveFile(AlarmSoundPath(folder, number), sound, error)) << number << ": " << error;
        EXPECT_GT(sound.samples.size(), sound.sampleRate / 2) << "at least half a second";
    }
    PulseTestServer pulse;
    const std::string failure = pulse.Start();
    ASSERT_TRUE(failure.empty()) << failure;
    CSoundFilePlayer player;
    ASSERT_TRUE(player.Play(AlarmSoundPath(folder, 1)));
    const std::vector<int16_t> heard = pulse.ReadSink(&HasLoudSamples, nullptr, 10000);
    EXPECT_TRUE(HasLoudSamples(heard, nullptr)) << "the sink heard " << heard.size() << " samples";
    player.Stop();
}

TEST(AlarmSoundTest, MissingAndForeignFilesAreRefused) {
    CSoundFilePlayer player;
    EXPECT_FALSE(player.Play("/nonexistent/tav/sound/1.wav"));
    EXPECT_FALSE(player.Play(""));
    struct Case {
        std::vector<uint8_t> bytes;
        bool ok;
    };
    auto le32 = [](std::vector<uint8_t>& b, uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto wave = [&](uint16_t format, uint16_t bits, uint32_t dataSize, size_t dataBytes) {
        std::vector<uint8_t> b = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
        le32(b, 16);
        const uint8_t fmt[16] = {static_cast<uint8_t>(format), 0, 1, 0, 0x40, 0x1F, 0, 0, 0x80, 0x3E, 0, 0, 2, 0,
                                 static_cast<uint8_t>(bits),   0};
        b.insert(b.end(), fmt, fmt + 16);
        b.insert(b.end(), {'d', 'a', 't', 'a'});
        le32(b, dataSize);
        b.resize(b.size() + dataBytes, 0x10);
        return b;
    };
    const Case cases[] = {
        {wave(1, 16, 8, 8), true},  {wave(1, 16, 0xFFFFFFF0u, 6), true},  // a cut file plays what is there
        {wave(3, 32, 8, 8), false},                                       // floating point
        {wave(1, 24, 8, 8), false}, {{'R', 'I', 'F', 'F'}, false},       {{}, false},
    };
    for (const Case& c : cases) {
        WaveSound sound;
        std::string error;
        EXPECT_EQ(ParseWave(c.bytes, sound, error), c.ok) << error;
    }
    // Every split of a good file parses without reading past its end.
    const std::vector<uint8_t> good = wave(1, 16, 8, 8);
    for (size_t length = 0; length < good.size(); ++length) {
        WaveSound sound;
        std::string error;
        ParseWave(std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(length)), sound, error);
    }
}
