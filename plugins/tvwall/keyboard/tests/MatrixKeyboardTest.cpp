// The keyboard on a real pseudo-terminal pair: what the test writes into the
// far end, as a keyboard would, arrives at the sink as key events.
#include "SerialPairTest.h"
#include "plugins/tvwall/keyboard/CMatrixKeyboard.h"

#include <sys/ioctl.h>

#include <mutex>
#include <vector>

// Collects what the sink receives. The lock lets a test poll Size() while events may still be
// arriving.
struct KeyLog {
    std::mutex lock;
    std::vector<std::pair<int, MatrixKeyEvent>> events;

    // Takes the lock itself, so a test must not call it while holding that lock: std::mutex cannot
    // be locked twice by one thread.
    size_t Size() {
        std::lock_guard<std::mutex> hold(lock);
        return events.size();
    }
};

class MatrixKeyboardTest : public SerialPairTest {
protected:
    void SetUp() override {
        SerialPairTest::SetUp();
        // The sink is set before Open, so no event can arrive while there is nowhere to put it.
        m_keyboard.SetSink([this](int code, const MatrixKeyEvent& event) {
            std::lock_guard<std::mutex> hold(m_log.lock);
            m_log.events.emplace_back(code, event);
        });
        ASSERT_EQ(m_keyboard.Open(PortPath(), {9600, 0, 8, 0}), 0) << m_keyboard.LastError();
    }
    // Waits until the port has read everything written so far.
    bool Drained() {
        // Zero bytes waiting means the reader has taken them, not that the event has reached the
        // sink, so tests still wait on m_log.Size().
        return WaitUntil([&] {
            int queued = 0;
            return ioctl(m_keeper, FIONREAD, &queued) == 0 && queued == 0;
        });
    }

    // Declared before the keyboard and so destroyed after it: the keyboard's sink writes into this
    // log.
    KeyLog m_log;
    CMatrixKeyboard m_keyboard;
};

namespace {
// Builds two five-byte frames for each key, alike except for the last byte, 0x01 and then 0x00.
// Three keys make 30 bytes.
std::vector<uint8_t> KeyFrames(const std::vector<uint8_t>& keys) {
    std::vector<uint8_t> bytes;
    for (uint8_t key : keys) {
        for (uint8_t edge : {0x01, 0x00}) bytes.insert(bytes.end(), {0xCC, 0xDD, 0x05, key, edge});
    }
    return bytes;
}
}  // namespace

TEST_F(MatrixKeyboardTest, KeySequencesArriveWholeSplitAndThroughNoise) {
    // 4 2 C2, then 7 C1 3 C2 split into single bytes with noise between frames.
    const std::vector<uint8_t> first = KeyFrames({0xA4, 0xA2, 0xC2});
    ASSERT_TRUE(WriteAll(m_far, first.data(), first.size()));
    std::vector<uint8_t> second;
    for (uint8_t key : {0xA7, 0xC1, 0xA3, 0xC2}) {
        const std::vector<uint8_t> frames = KeyFrames({key});
        // The noise holds the two header bytes in the wrong order, DD CC, which must not be taken
        // for the start of a frame.
        second.insert(second.end(), {0x00, 0x5A, 0xDD, 0xCC, 0x13});
        second.insert(second.end(), frames.begin(), frames.end());
    }
    for (uint8_t byte : second) {
        // Waiting after each byte keeps the bytes from being read together, so a frame has to be
        // assembled across many reads.
        ASSERT_TRUE(WriteAll(m_far, &byte, 1));
        ASSERT_TRUE(Drained());
    }
    ASSERT_TRUE(WaitUntil([&] { return m_log.Size() >= 2; }));
    std::lock_guard<std::mutex> hold(m_log.lock);
    // The wait ends at two or more events; this check also catches a surplus one made out of
    // noise.
    ASSERT_EQ(m_log.events.size(), 2u);
    EXPECT_EQ(m_log.events[0].first, 31);
    EXPECT_EQ(m_log.events[0].second.numbers[0], 42);
    EXPECT_EQ(m_log.events[1].first, 31);
    EXPECT_EQ(m_log.events[1].second.count, 2);
    EXPECT_EQ(m_log.events[1].second.numbers[0], 7);
    EXPECT_EQ(m_log.events[1].second.codes[0], 30);
    EXPECT_EQ(m_log.events[1].second.numbers[1], 3);
}

TEST_F(MatrixKeyboardTest, AJoystickStreamArrivesInOrder) {
    constexpr int kFrames = 500;
    std::vector<uint8_t> bytes;
    for (int i = 0; i < kFrames; ++i) {
        // Runs from 1 to 255 and starts again at 1 when i is 255. The event carries the byte less
        // 128, so i = 0 gives x = -127 and z = 127, and the constant 0x80 gives y = 0.
        const auto x = static_cast<uint8_t>(1 + i % 255);
        bytes.insert(bytes.end(), {0xCC, 0xDD, 0x06, x, 0x80, static_cast<uint8_t>(255 - i % 255)});
    }
    ASSERT_TRUE(WriteAll(m_far, bytes.data(), bytes.size()));
    ASSERT_TRUE(WaitUntil([&] { return m_log.Size() >= kFrames; })) << m_log.Size();
    std::lock_guard<std::mutex> hold(m_log.lock);
    ASSERT_EQ(m_log.events.size(), static_cast<size_t>(kFrames));
    for (int i = 0; i < kFrames; ++i) {
        const MatrixKeyEvent& event = m_log.events[i].second;
        ASSERT_EQ(m_log.events[i].first, kMatrixJoystickEvent);
        ASSERT_EQ(event.x, 1 + i % 255 - 128) << i;
        ASSERT_EQ(event.y, 0);
        ASSERT_EQ(event.z, 255 - i % 255 == 0 ? 0 : 127 - i % 255) << i;
    }
}

TEST_F(MatrixKeyboardTest, ALostLineArrivesAsThePortErrorEvent) {
    close(m_far);
    // The descriptor is closed, and its number could be reused by another open.
    m_far = -1;
    m_pair.Stop();
    ASSERT_TRUE(WaitUntil([&] { return m_log.Size() >= 1; }));
    std::lock_guard<std::mutex> hold(m_log.lock);
    EXPECT_EQ(m_log.events[0].first, kMatrixPortErrorEvent);
    EXPECT_GT(m_log.events[0].second.numbers[0], 0);
}

TEST_F(MatrixKeyboardTest, ClosedKeyboardDeliversNothingAndReopens) {
    m_keyboard.Close();
    const std::vector<uint8_t> keys = KeyFrames({0xA5, 0xC2});
    ASSERT_TRUE(WriteAll(m_far, keys.data(), keys.size()));
    // Here the 20 bytes must stay unread. This shows that the closed keyboard takes nothing, and
    // that there is something to discard before the reopening.
    ASSERT_TRUE(WaitUntil([&] {
        int queued = 0;
        return ioctl(m_keeper, FIONREAD, &queued) == 0 && queued == static_cast<int>(keys.size());
    }));
    ASSERT_EQ(m_keyboard.Open(PortPath(), {115200, 0, 8, 0}), 0) << m_keyboard.LastError();
    // What arrived while closed is discarded by the open; a new sequence goes through.
    const std::vector<uint8_t> again = KeyFrames({0xA6, 0xC2});
    ASSERT_TRUE(WriteAll(m_far, again.data(), again.size()));
    ASSERT_TRUE(WaitUntil([&] { return m_log.Size() >= 1; }));
    std::lock_guard<std::mutex> hold(m_log.lock);
    // Had the old 5 C2 survived, there would be a second event, and the first would hold 5 instead
    // of 6.
    ASSERT_EQ(m_log.events.size(), 1u);
    EXPECT_EQ(m_log.events[0].second.numbers[0], 6);
}
