// The alarm sounds as they ship, played through a PulseAudio of the test's
// own; a missing or foreign file is refused and logged, never fatal.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "PulseTestServer.h"
#include "platform/audio/WaveFile.h"
#include "plugins/rtvideo/models/AlarmSettingsModel.h"
#include "plugins/rtvideo/models/CAlarmSound.h"
#include "plugins/rtvideo/models/CWaveCache.h"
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

// A burst of alarms reads its sound once; a file replaced since is read
// again; a missing one is not read at all; the cache keeps a few files only.
TEST(AlarmSoundTest, SoundsAreReadOncePerFileWithinTheCachesBound) {
    namespace fs = std::filesystem;
    const std::string shipped = InstallFolder() + "tav/sound/";
    const fs::path folder = fs::temp_directory_path() / ("wave-cache-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const std::string sound = (folder / "alarm.wav").string();
    fs::copy_file(AlarmSoundPath(shipped, 1), sound);

    CWaveCache cache;
    std::shared_ptr<const WaveSamples> first = cache.Get(sound);
    ASSERT_NE(first, nullptr);
    for (int alarm = 0; alarm < 1000; ++alarm) ASSERT_EQ(cache.Get(sound), first);
    EXPECT_EQ(cache.Reads(), 1u);

    fs::copy_file(AlarmSoundPath(shipped, 2), sound, fs::copy_options::overwrite_existing);
    fs::last_write_time(sound, fs::last_write_time(sound) + std::chrono::seconds(5));
    std::shared_ptr<const WaveSamples> replaced = cache.Get(sound);
    ASSERT_NE(replaced, nullptr);
    EXPECT_NE(replaced, first);
    EXPECT_EQ(cache.Reads(), 2u);

    for (int alarm = 0; alarm < 100; ++alarm) EXPECT_EQ(cache.Get((folder / "gone.wav").string()), nullptr);
    EXPECT_EQ(cache.Reads(), 2u);

    // Four more files: the one used longest ago is read again.
    static_assert(CWaveCache::kMaxSounds == 4, "four shipped sounds fill the cache");
    for (int number = 1; number <= 4; ++number) ASSERT_NE(cache.Get(AlarmSoundPath(shipped, number)), nullptr);
    const uint64_t reads = cache.Reads();
    cache.Get(sound);
    EXPECT_EQ(cache.Reads(), reads + 1);

    CAlarmSound player;
    for (int alarm = 0; alarm < 100; ++alarm) EXPECT_FALSE(player.Play((folder / "gone.wav").string()));
    fs::remove_all(folder);
}
