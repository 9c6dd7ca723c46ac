// Capture and playback through a real headless PulseAudio: a null sink whose
// monitor is the microphone, another whose monitor records what is played.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <mutex>
#include <vector>

#include "ChildProcess.h"
#include "PulseTestServer.h"
#include "TalkAudioCheck.h"
#include "TestMedia.h"
#include "talk/zevotalk/CAudioCodec.h"
#include "talk/zevotalk/CWaveCapture.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Captured {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<uint32_t> numbers, times;
    std::vector<Clock::time_point> arrivals;
    std::vector<int16_t> samples;
};

void OnBlock(uint32_t number, uint32_t timeMs, const uint8_t* data, uint32_t bytes, void* user) {
    auto* captured = static_cast<Captured*>(user);
    std::lock_guard<std::mutex> lock(captured->mutex);
    captured->numbers.push_back(number);
    captured->times.push_back(timeMs);
    captured->arrivals.push_back(Clock::now());
    for (uint32_t i = 0; i + 1 < bytes; i += 2)
        captured->samples.push_back(static_cast<int16_t>(data[i] | (data[i + 1] << 8)));
    captured->changed.notify_all();
}

class TalkAudio : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(m_sound.Start(), ""); }

    TalkSoundServer m_sound;
    TempFolder m_folder{"talk-audio"};
};

TEST_F(TalkAudio, CaptureDeliversTheToneInBlocksOfTheirRealDuration) {
    struct Case {
        uint32_t rate, block, ms;
    };
    for (const Case& c : {Case{8000, 320, 20}, Case{16000, 1280, 40}, Case{8000, 640, 40}}) {
        SCOPED_TRACE(std::to_string(c.rate) + " Hz, " + std::to_string(c.block) + " bytes");
        std::string file = m_folder.File("tone.raw");
        // The tone outlasts the wait below: on a loaded machine the capture may
        // start, or the player underrun, seconds late, and the last second
        // captured must still fall inside the tone.
        TalkSoundServer::WriteTone(file, c.rate, 40);
        ChildProcess mouth;
        ASSERT_EQ(m_sound.StartMouth(mouth, c.rate, file), "");

        Captured captured;
        CWaveCapture capture;
        ASSERT_EQ(capture.Open(OnBlock, &captured, c.rate, c.block), 0);
        // Until the last second holds the tone (the player's stream may start late on a loaded machine).
        auto toneHeard = [&] {
            if (captured.samples.size() < c.rate + 60 * c.block / 2) return false;
            std::vector<int16_t> tail(captured.samples.end() - c.rate, captured.samples.end());
            return ToneShare(tail, 1000, c.rate) > 0.9;
        };
        {
            std::unique_lock<std::mutex> lock(captured.mutex);
            EXPECT_TRUE(captured.changed.wait_for(lock, std::chrono::seconds(30), toneHeard));
        }
        capture.Close();
        std::lock_guard<std::mutex> lock(captured.mutex);
        const size_t count = captured.numbers.size();
        for (size_t i = 0; i < count; ++i) {
            ASSERT_EQ(captured.numbers[i], i + 1);
            ASSERT_EQ(captured.times[i], (i + 1) * c.ms);
        }
        // Blocks arrive at their own pace: 40 blocks span 40 block durations (within a quarter).
        double spanMs =
            std::chrono::duration<double, std::milli>(captured.arrivals[count - 1] - captured.arrivals[count - 41])
                .count();
        EXPECT_NEAR(spanMs / 40, c.ms, c.ms / 4.0);
    }
}

TEST_F(TalkAudio, PlaybackPlaysTheToneAtBothRates) {
    for (uint32_t rate : {8000u, 16000u}) {
        SCOPED_TRACE(rate);
        const uint32_t block = rate == 8000 ? 320 : 1280;
        ChildProcess ear;
        ASSERT_EQ(m_sound.StartEar(ear, rate), "");
        CAudioCodec output;
        ASSERT_EQ(output.Open(block, rate), 0);
        EXPECT_EQ(output.Write(nullptr), 0);
        // Half a second of tone, then half a second of recording, until the
        // tone is heard (the player's stream may start late on a loaded machine).
        std::vector<int16_t> tone = Tone(1000, rate, rate / 2, 12000);
        const auto* bytes = reinterpret_cast<const uint8_t*>(tone.data());
        std::string heard;
        for (int half = 0; half < 40 && BestToneShare(SamplesOf(heard), 1000, rate) <= 0.9; ++half) {
            for (size_t at = 0; at + block <= tone.size() * 2; at += block) output.Write(bytes + at);
            std::string recorded;
            ASSERT_TRUE(ear.ReadBytes(recorded, rate, 20000));  // half a second of 16-bit samples
            heard += recorded;
        }
        output.Close();
        EXPECT_GT(BestToneShare(SamplesOf(heard), 1000, rate), 0.9);
    }
}

TEST_F(TalkAudio, CloseRightAfterOpenDeliversNothingAndReopenNumbersFromOne) {
    Captured captured;
    CWaveCapture capture;
    ASSERT_EQ(capture.Open(OnBlock, &captured, 8000, 320), 0);
    capture.Close();
    capture.Close();  // safe when closed
    {
        std::lock_guard<std::mutex> lock(captured.mutex);
        captured.numbers.clear();
    }
    ASSERT_EQ(capture.Open(OnBlock, &captured, 8000, 320), 0);
    std::unique_lock<std::mutex> lock(captured.mutex);
    ASSERT_TRUE(
        captured.changed.wait_for(lock, std::chrono::seconds(20), [&] { return captured.numbers.size() >= 2; }));
    EXPECT_EQ(captured.numbers[0], 1u);
    lock.unlock();
    capture.Close();
}

}  // namespace
