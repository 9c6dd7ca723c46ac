// The alarm sounds as they ship, played through a PulseAudio of the test's
// own; a missing or foreign file is refused and logged, never fatal.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "PulseTestServer.h"
#include "platform/audio/WaveFile.h"
#include "plugins/rtvideo/models/AlarmSettingsModel.h"
#include "plugins/rtvideo/models/CAlarmSound.h"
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
        WaveSamples sound;
        ASSERT_TRUE(ReadWaveFile(AlarmSoundPath(folder, number), sound)) << number;
        EXPECT_GT(sound.samples.size(), sound.sampleRate / 2) << "at least half a second";
    }
    PulseTestServer pulse;
    const std::string failure = pulse.Start();
    ASSERT_TRUE(failure.empty()) << failure;
    CAlarmSound player;
    ASSERT_TRUE(player.Play(AlarmSoundPath(folder, 1)));
    const std::vector<int16_t> heard = pulse.ReadSink(&HasLoudSamples, nullptr, 10000);
    EXPECT_TRUE(HasLoudSamples(heard, nullptr)) << "the sink heard " << heard.size() << " samples";
    player.Stop();
}

// The file's own form is checked by the wave reader's tests (platform/audio).
TEST(AlarmSoundTest, MissingFilesAreRefused) {
    CAlarmSound player;
    EXPECT_FALSE(player.Play("/nonexistent/tav/sound/1.wav"));
    EXPECT_FALSE(player.Play(""));
}
