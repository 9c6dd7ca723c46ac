// Device input of HBN talks, the reconnect back-off and the received-block bound.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/SimulatedClock.h"
#include "talk/zevotalk/CReconnectBackoff.h"
#include "talk/zevotalk/HbnSubFrames.h"
#include "talk/zevotalk/TalkBlockQueue.h"
#include "talk/zevotalk/TalkModes.h"

namespace {

// The audio part is all `fill`, and the rate goes into the third header word in kHz from bit 9 up,
// so 8 is stored as 0x1000.
std::vector<uint8_t> SubFrame(uint32_t rateKhz, uint8_t fill) {
    std::vector<uint8_t> bytes(kHbnSubFrameBytes, fill);
    std::memcpy(bytes.data(), "MSV2", 4);
    // All ones, so a rewrite of bits 9-27 that also cleared a neighbouring bit would show in the
    // test below.
    uint32_t second = 0xFFFFFFFF, third = rateKhz << 9;
    std::memcpy(&bytes[4], &second, 4);
    std::memcpy(&bytes[8], &third, 4);
    return bytes;
}

// Offsets point at the audio behind each 20-byte header: 20 for the first sub-frame, 340 + 20 =
// 360 for the second. The second header asks for 16 kHz, yet the format stays at 8000.
TEST(HbnSubFrames, WholeSubFramesAreCutAndTheFirstHeaderIsKept) {
    std::vector<uint8_t> payload = SubFrame(8, 0x11), second = SubFrame(16, 0x22);
    payload.insert(payload.end(), second.begin(), second.end());
    payload.resize(payload.size() + 100, 0x33);  // a partial third is ignored
    HbnFormat format;
    std::vector<size_t> audio;
    ASSERT_TRUE(SplitHbnPayload(payload.data(), payload.size(), format, audio));
    EXPECT_EQ(audio, (std::vector<size_t>{20, 360}));
    EXPECT_EQ(format.sampleRate, 8000u);
    uint32_t word;
    std::memcpy(&word, format.header + 4, 4);
    // Bits 9-27 now hold 320; the bits around them are kept.
    EXPECT_EQ(word, (0xFFFFFFFFu & ~(0x7FFFFu << 9)) | (320u << 9));
    // A later frame keeps the first header's rate.
    audio.clear();
    ASSERT_TRUE(SplitHbnPayload(second.data(), second.size(), format, audio));
    EXPECT_EQ(format.sampleRate, 8000u);
}

TEST(HbnSubFrames, RefusesWhatPlaybackCannotTake) {
    struct Case {
        const char* name;
        std::vector<uint8_t> payload;
    };
    // Rate 8 is accepted elsewhere, so only the changed first byte can cause the refusal.
    std::vector<uint8_t> notMsv2 = SubFrame(8, 0);
    notMsv2[0] = 'X';
    const Case cases[] = {{"not MSV2", notMsv2},
                          {"rate 0", SubFrame(0, 0)},
                          {"rate 127 kHz", SubFrame(127, 0)},
                          {"shorter than a header", std::vector<uint8_t>{'M', 'S', 'V', '2', 0}},
                          {"empty", {}}};
    // Each case gets a new format, because one kept from an earlier payload would decide the rate.
    // A refused payload must leave no offsets and no kept format behind.
    for (const Case& c : cases) {
        HbnFormat format;
        std::vector<size_t> audio;
        EXPECT_FALSE(SplitHbnPayload(c.payload.data(), c.payload.size(), format, audio)) << c.name;
        EXPECT_TRUE(audio.empty()) << c.name;
        EXPECT_FALSE(format.kept) << c.name;
    }
}

TEST(ReconnectBackoff, WaitsDoubleUpToFiveSecondsAndRestartAfterSuccess) {
    SimulatedClock clock(1000);
    CReconnectBackoff backoff(clock);
    EXPECT_TRUE(backoff.MayTry());
    int attempts = 0;
    // Over one minute of 20 ms blocks against a refusing device.
    for (int block = 0; block < 3000; ++block, clock.Advance(20)) {
        if (!backoff.MayTry()) continue;
        backoff.Tried();
        ++attempts;
    }
    // Tries fall at 0, 0.2, 0.6, 1.4, 3.0 and 6.2 s, then every 5 s up to 56.2 s: 16 in all.
    // Doubling without the cap would give only 9, which the lower bound catches.
    EXPECT_LE(attempts, 20);  // 0.2, 0.4, 0.8, 1.6, 3.2, then every 5 s
    EXPECT_GE(attempts, 12);
    // The last try was at 56.2 s, so at 60 s its wait is still running; success ends it at once.
    backoff.Succeeded();
    EXPECT_TRUE(backoff.MayTry());
    backoff.Tried();
    // The wait is back at its first length, and a try is allowed exactly when it has passed, not
    // one block earlier.
    clock.Advance(CReconnectBackoff::kFirstWaitMs - 20);
    EXPECT_FALSE(backoff.MayTry());
    clock.Advance(20);
    EXPECT_TRUE(backoff.MayTry());
}

// Push returns true when it drops: the 52nd block clears the 51 waiting and stays as the only one.
// Dropped counts blocks, not clearings.
TEST(TalkBlockQueue, TheFiftySecondArrivalDropsTheBacklog) {
    CTalkBlockQueue queue;
    uint8_t byte = 0;
    for (int i = 0; i < 51; ++i) EXPECT_FALSE(queue.Push(&byte, 1));
    EXPECT_EQ(queue.Size(), 51u);
    EXPECT_TRUE(queue.Push(&byte, 1));
    EXPECT_EQ(queue.Size(), 1u);
    EXPECT_EQ(queue.Dropped(), 51u);
}

TEST(TalkModes, AdapterNamesFollowOneCaseRule) {
    EXPECT_EQ(TalkModeForAdapter("zevoplayctrlhik"), ZevoTalkMode::Pcm16k);
    EXPECT_TRUE(TalkAdapterSupported("zevoplayctrlhik"));  // the connection agrees with the mode
    EXPECT_EQ(TalkModeForAdapter("ZevoPlayCtrlDAH"), ZevoTalkMode::Dah);
    EXPECT_EQ(TalkModeForAdapter("ZevoPlayCtrlTav"), ZevoTalkMode::ALaw);
    EXPECT_EQ(TalkModeForAdapter("ZEVOPLAYCTRLHBN"), ZevoTalkMode::Hbn);
    // Having a mode is not enough: this adapter maps to Hbn above but is still refused for a
    // connection.
    EXPECT_FALSE(TalkAdapterSupported("ZevoPlayCtrlHBN"));
    EXPECT_FALSE(TalkAdapterSupported("ZevoPlayCtrlXMT"));
    // 40 ms of 16-bit mono at 16 kHz: 640 samples of two bytes.
    EXPECT_EQ(CaptureFormatOf(ZevoTalkMode::Pcm16k).blockBytes, 1280u);
    EXPECT_EQ(CaptureFormatOf(ZevoTalkMode::Hbn).blockBytes, 640u);
}

}  // namespace
