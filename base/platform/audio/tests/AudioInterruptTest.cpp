// The sound layer's waits against a real PulseAudio that stops answering (its
// process stopped): a thread blocked on it in any wait ends as soon as its
// interrupt fires, so whoever closes a player or recorder never waits for the
// server.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <thread>
#include <vector>

#include "PulseTestServer.h"
#include "platform/audio/AudioCapture.h"
#include "platform/audio/AudioInterrupt.h"
#include "platform/audio/AudioPlayback.h"

namespace {

using namespace std::chrono_literals;
constexpr auto kPromptly = 2s;
constexpr int kStallLimitMs = 8000;  // longer than any bound checked here

// A thread of the test's own with its interrupt installed, as a player's.
class SoundThread {
public:
    explicit SoundThread(std::function<void(CAudioInterrupt&)> body) {
        m_thread = std::thread([this, body] {
            CAudioInterrupt::Scope interruptible(m_interrupt);
            body(m_interrupt);
            m_done.set_value();
        });
    }
    ~SoundThread() {
        m_interrupt.Interrupt();
        m_thread.join();
    }
    // Fires the interrupt; true when the thread ended within the bound.
    bool InterruptEndsIt() {
        m_interrupt.Interrupt();
        return m_finished.wait_for(kPromptly) == std::future_status::ready;
    }

private:
    CAudioInterrupt m_interrupt;
    std::promise<void> m_done;
    std::future<void> m_finished = m_done.get_future();
    std::thread m_thread;
};

// The test's chunks are loud; the sink plays silence besides them.
bool HeardSomething(const std::vector<int16_t>& samples, const void*) {
    int loud = 0;
    for (int16_t sample : samples)
        if (sample > 1000) ++loud;
    return loud > 400;
}

class AudioInterruptTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(m_server.Start(), ""); }
    // The server once it has played something of ours, then stopped.
    void StallAfterSound() {
        ASSERT_TRUE(HeardSomething(m_server.ReadSink(&HeardSomething, nullptr, 10000), nullptr));
        m_server.Stall(kStallLimitMs);
        std::this_thread::sleep_for(400ms);  // more than the 300 ms the stream holds: the writer now waits
    }
    PulseTestServer m_server;
    std::atomic<int> m_failures{0};
};

const std::vector<int16_t> kChunk(800, 3000);  // 100 ms at 8000 Hz

TEST_F(AudioInterruptTest, WriteWaitingForRoomEnds) {
    SoundThread thread([this](CAudioInterrupt& interrupt) {
        CAudioPlayback playback;
        if (!playback.Open(8000, 1, "interrupt test")) {
            ++m_failures;
            return;
        }
        while (!interrupt.Interrupted())
            if (!playback.Write(kChunk.data(), kChunk.size())) break;
        playback.Close();
    });
    ASSERT_NO_FATAL_FAILURE(StallAfterSound());
    EXPECT_TRUE(thread.InterruptEndsIt());
    EXPECT_EQ(m_failures, 0);
}

TEST_F(AudioInterruptTest, DrainWaitingForThePlayEnds) {
    std::atomic<bool> drained{false};
    SoundThread thread([&](CAudioInterrupt&) {
        CAudioPlayback playback;
        if (!playback.Open(8000, 1, "interrupt test")) {
            ++m_failures;
            return;
        }
        for (int i = 0; i < 20; ++i) playback.Write(kChunk.data(), kChunk.size());  // two seconds
        drained = playback.Drain();
    });
    ASSERT_NO_FATAL_FAILURE(StallAfterSound());
    EXPECT_TRUE(thread.InterruptEndsIt());
    EXPECT_FALSE(drained);
    EXPECT_EQ(m_failures, 0);
}

TEST_F(AudioInterruptTest, ReadWaitingForSamplesEnds) {
    std::atomic<int> reads{0};
    SoundThread thread([&](CAudioInterrupt& interrupt) {
        CAudioCapture capture;  // the default source: the test sink's monitor
        if (!capture.Open(8000, 1, 320, "interrupt test")) {
            ++m_failures;
            return;
        }
        std::vector<uint8_t> block(320);
        while (!interrupt.Interrupted() && capture.Read(block.data(), block.size())) ++reads;
    });
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (reads < 10 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(10ms);
    ASSERT_GE(reads, 10) << "nothing recorded";
    m_server.Stall(kStallLimitMs);
    std::this_thread::sleep_for(200ms);
    EXPECT_TRUE(thread.InterruptEndsIt());
    EXPECT_EQ(m_failures, 0);
}

TEST_F(AudioInterruptTest, ConnectingToAStoppedServerEndsOnInterruptOrItsLimit) {
    m_server.Stall(kStallLimitMs);
    std::atomic<bool> opened{true};
    {
        SoundThread thread([&](CAudioInterrupt&) {
            CAudioPlayback playback;
            opened = playback.Open(8000, 1, "interrupt test");
        });
        std::this_thread::sleep_for(300ms);
        EXPECT_TRUE(thread.InterruptEndsIt());
        EXPECT_FALSE(opened);
    }
    // Without an interrupt the attempt still ends, after its own limit.
    const auto before = std::chrono::steady_clock::now();
    CAudioPlayback playback;
    EXPECT_FALSE(playback.Open(8000, 1, "interrupt test"));
    EXPECT_LT(std::chrono::steady_clock::now() - before, 7s);
}

// Closed in every phase (connecting, writing, waiting for room, draining),
// over and over, while the server plays: each ends promptly and cleanly.
TEST_F(AudioInterruptTest, InterruptedInEveryPhaseManyTimes) {
    for (int round = 0; round < 100; ++round) {
        SCOPED_TRACE(round);
        SoundThread thread([](CAudioInterrupt& interrupt) {
            CAudioPlayback playback;
            if (!playback.Open(8000, 1, "interrupt test")) return;
            for (int i = 0; i < 5 && !interrupt.Interrupted(); ++i) playback.Write(kChunk.data(), kChunk.size());
            playback.Drain();
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(round % 4 * 25));
        EXPECT_TRUE(thread.InterruptEndsIt());
    }
}

TEST_F(AudioInterruptTest, AnInterruptedThreadStartsNoNewWaitUntilReset) {
    CAudioInterrupt interrupt;
    CAudioInterrupt::Scope interruptible(interrupt);
    interrupt.Interrupt();
    CAudioPlayback playback;
    EXPECT_FALSE(playback.Open(8000, 1, "interrupt test"));
    interrupt.Reset();
    ASSERT_TRUE(playback.Open(8000, 1, "interrupt test"));
    EXPECT_TRUE(playback.Write(kChunk.data(), kChunk.size()));
}

}  // namespace
