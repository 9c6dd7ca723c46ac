// The alarm sounds as they ship, played through a PulseAudio of the test's
// own; a missing or foreign file is refused and logged, never fatal.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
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

// The sound server stops answering (its process stopped) while an alarm
// plays: ending the player (the view closing) does not wait for the server.
TEST(AlarmSoundTest, EndingThePlayerDoesNotWaitForAStalledSoundServer) {
    PulseTestServer pulse;
    const std::string failure = pulse.Start();
    ASSERT_TRUE(failure.empty()) << failure;
    auto player = std::make_unique<CAlarmSound>();
    ASSERT_TRUE(player->Play(AlarmSoundPath(InstallFolder() + "tav/sound/", 1)));
    ASSERT_TRUE(HasLoudSamples(pulse.ReadSink(&HasLoudSamples, nullptr, 10000), nullptr));
    pulse.Stall(8000);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto before = std::chrono::steady_clock::now();
    player.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(2));
}

// The file's own form is checked by the wave reader's tests (platform/audio).
TEST(AlarmSoundTest, MissingFilesAreRefused) {
    CAlarmSound player;
    EXPECT_FALSE(player.Play("/nonexistent/tav/sound/1.wav"));
    EXPECT_FALSE(player.Play(""));
}
