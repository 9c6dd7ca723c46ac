// Smooth display on simulated time: the ring's bound and drop rules, the
// pacing of its pictures and the display thread's order of waiting and drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/SimulatedClock.h"
#include "playsdk/CAudioCodec.h"
#include "playsdk/CPictureBuffer.h"
#include "playsdk/CSmoothDisplay.h"
#include "playsdk/CSoundPlayer.h"
#include "playsdk/SmoothPacer.h"

namespace {

// A tiny picture whose bytes say which one it is.
struct TinyPicture {
    explicit TinyPicture(uint8_t mark, int width = 4, int height = 4)
        : y(size_t(width) * height, mark), u(y.size() / 4, mark), v(y.size() / 4, mark) {
        sizes[0] = int32_t(y.size());
        sizes[1] = sizes[2] = int32_t(u.size());
        planes[0] = y.data();
        planes[1] = u.data();
        planes[2] = v.data();
    }
    std::vector<uint8_t> y, u, v;
    int32_t sizes[3];
    const uint8_t* planes[3];
    // As the decoder hands it over.
    DecodedPicture Decoded(uint32_t counter, uint64_t timeMs, int width, int height) const {
        return DecodedPicture{{planes[0], planes[1], planes[2]},
                              {width, width / 2, width / 2},
                              width,
                              height,
                              counter,
                              uint32_t(timeMs),
                              uint32_t(timeMs >> 32)};
    }
};

void Put(CPictureBuffer& ring, uint32_t counter, uint64_t timeMs, int width = 4, int height = 4) {
    TinyPicture p(static_cast<uint8_t>(counter), width, height);
    EXPECT_EQ(ring.Put(p.Decoded(counter, timeMs, width, height)), 1);
}

// The ring is a component: made on the heap, released by its holder.
struct Ring {
    CPictureBuffer* buffer = new CPictureBuffer(24);
    ~Ring() { buffer->Release(); }
    CPictureBuffer& operator*() { return *buffer; }
};

TEST(PictureRing, TakesInOrderAndCountsWaiting) {
    Ring holder;
    CPictureBuffer& ring = *holder;
    for (uint32_t i = 1; i <= 3; ++i) Put(ring, i, i * 40);
    SmoothPicture out;
    int waiting = 0;
    ASSERT_TRUE(ring.Take(out, &waiting));
    EXPECT_EQ(waiting, 3);
    EXPECT_EQ(out.counter, 1u);
    EXPECT_EQ(out.Y()[0], 1);
    EXPECT_EQ(out.U() - out.Y(), 16);
    EXPECT_EQ(out.V() - out.U(), 4);
    ASSERT_TRUE(ring.Take(out, &waiting));
    EXPECT_EQ(waiting, 2);
    EXPECT_EQ(out.counter, 2u);
}

TEST(PictureRing, ThirteenthPictureEmptiesTheFullRing) {
    Ring holder;
    CPictureBuffer& ring = *holder;
    for (uint32_t i = 1; i <= 12; ++i) Put(ring, i, i * 40);
    EXPECT_EQ(ring.Waiting(), 12);
    Put(ring, 13, 13 * 40);
    EXPECT_EQ(ring.Waiting(), 1);
    SmoothPicture out;
    int waiting = 0;
    ASSERT_TRUE(ring.Take(out, &waiting));
    EXPECT_EQ(out.counter, 13u);
    EXPECT_FALSE(ring.Take(out, &waiting));
}

TEST(PictureRing, NewPictureSizeEmptiesTheRingAndResizesSlots) {
    Ring holder;
    CPictureBuffer& ring = *holder;
    Put(ring, 1, 40);
    Put(ring, 2, 80);
    Put(ring, 3, 120, 8, 8);
    EXPECT_EQ(ring.Waiting(), 1);
    EXPECT_EQ(ring.PictureLength(), 96);
    // The slots of the old size are gone; one slot holds the new picture.
    EXPECT_EQ(ring.MemoryBytes(), 12u * 24 + 96);
    SmoothPicture out;
    int waiting = 0;
    ASSERT_TRUE(ring.Take(out, &waiting));
    EXPECT_EQ(out.counter, 3u);
    EXPECT_EQ(out.bytes.size(), 96u);
}

TEST(PictureRing, TakenPictureIsNotOverwrittenByLaterPuts) {
    Ring holder;
    CPictureBuffer& ring = *holder;
    Put(ring, 1, 40);
    SmoothPicture taken;
    int waiting = 0;
    ASSERT_TRUE(ring.Take(taken, &waiting));
    for (uint32_t i = 2; i <= 30; ++i) Put(ring, i, i * 40);
    EXPECT_EQ(taken.counter, 1u);
    EXPECT_EQ(taken.Y()[0], 1);
}

// A 1080p picture drawn in a sixteenth of a screen: the ring keeps it at that
// size, brought down by area, so 12 slots fit in a few MiB.
TEST(PictureRing, KeepsPicturesAtTheDrawnSize) {
    Ring holder;
    CPictureBuffer& ring = *holder;
    const int width = 1920, height = 1080;
    std::vector<uint8_t> y(size_t(width) * height), u(size_t(width / 2) * (height / 2), 128), v(u.size(), 128);
    // Columns alternate 0 and 200: kept at a quarter of the width, each pixel is their mean.
    for (int row = 0; row < height; ++row)
        for (int x = 0; x < width; ++x) y[size_t(row) * width + x] = x % 2 ? 200 : 0;
    const DecodedPicture picture{
        {y.data(), u.data(), v.data()}, {width, width / 2, width / 2}, width, height, 1, 40, 0};
    for (int i = 0; i < CPictureBuffer::kCapacity; ++i) ASSERT_EQ(ring.Put(picture, 480, 270), 1);
    EXPECT_LT(ring.MemoryBytes(), size_t(12) << 20) << "at most 12 MiB per channel";
    EXPECT_EQ(ring.MemoryBytes(), 12u * (24 + CPictureBuffer::PlanarBytes(480, 270)));
    SmoothPicture out;
    int waiting = 0;
    ASSERT_TRUE(ring.Take(out, &waiting));
    EXPECT_EQ(out.width, width);
    EXPECT_EQ(out.planeWidth, 480);
    EXPECT_EQ(out.planeHeight, 270);
    EXPECT_NEAR(out.Y()[270 * 480 / 2 + 240], 100, 1);
    EXPECT_EQ(out.U()[0], 128);
    // A window larger than the picture: the picture is kept whole, and exactly.
    ASSERT_EQ(ring.Put(picture, 2560, 1440), 1);
    for (int i = 1; i < CPictureBuffer::kCapacity; ++i) ASSERT_TRUE(ring.Take(out, &waiting));
    ASSERT_TRUE(ring.Take(out, &waiting));
    EXPECT_EQ(out.planeWidth, width);
    EXPECT_TRUE(std::equal(y.begin(), y.end(), out.Y()));
}

// A picture kept whole that the decoder lets be kept is held, not copied:
// the slot reads the decoder's planes while it keeps the keeper, and counts
// them as its memory; one kept smaller is copied and the keeper let go.
TEST(PictureRing, PicturesKeptWholeAreHeldNotCopied) {
    Ring holder;
    CPictureBuffer& ring = *holder;
    TinyPicture whole(7, 8, 8);
    const auto owner = std::make_shared<int>(0);
    DecodedPicture picture = whole.Decoded(1, 40, 8, 8);
    picture.strides[0] = 4;  // every other line: line sizes of their own, as a decoder's
    picture.strides[1] = picture.strides[2] = 2;
    picture.height = 4;
    picture.keeper = owner;
    ASSERT_EQ(ring.Put(picture), 1);
    EXPECT_EQ(owner.use_count(), 3);
    EXPECT_EQ(ring.MemoryBytes(), 12u * 24 + 4 * 4 + 2 * 2 * 2);
    SmoothPicture out;
    int waiting = 0;
    ASSERT_TRUE(ring.Take(out, &waiting));
    ASSERT_TRUE(out.IsHeld());
    EXPECT_EQ(out.Y(), whole.y.data());
    EXPECT_EQ(out.V(), whole.v.data());
    EXPECT_EQ(out.LumaStride(), 4);
    EXPECT_EQ(out.ChromaStride(), 2);
    EXPECT_TRUE(out.bytes.empty());

    ASSERT_EQ(ring.Put(picture, 2, 2), 1);
    ASSERT_TRUE(ring.Take(out, &waiting));
    EXPECT_FALSE(out.IsHeld());
    EXPECT_EQ(out.planeWidth, 2);
    EXPECT_EQ(owner.use_count(), 2) << "only the test's picture keeps it";
}

// The ring holds at most 8 MiB: two whole 1080p pictures held from the
// decoder wait, a third empties it; pictures copied at a cell's size reuse the
// buffers of taken ones, so a ring that is put and taken in turn keeps a few
// buffers, not one for each of its 12 slots.
TEST(PictureRing, KeepsAtMostEightMiBAndReusesTakenBuffers) {
    Ring holder;
    CPictureBuffer& ring = *holder;
    const int width = 1920, height = 1080;
    TinyPicture whole(9, width, height);
    DecodedPicture held = whole.Decoded(1, 40, width, height);
    held.keeper = std::make_shared<int>(0);
    for (uint32_t i = 1; i <= 2; ++i) {
        held.counter = i;
        ASSERT_EQ(ring.Put(held), 1);
    }
    EXPECT_EQ(ring.Waiting(), 2);
    held.counter = 3;
    ASSERT_EQ(ring.Put(held), 1);
    EXPECT_EQ(ring.Waiting(), 1) << "a third whole picture is past 8 MiB";
    EXPECT_LE(ring.MemoryBytes(), CPictureBuffer::kBudgetBytes);
    SmoothPicture out;
    int waiting = 0, room = 0;
    ASSERT_TRUE(ring.Take(out, &waiting, &room));
    EXPECT_EQ(out.counter, 3u);
    EXPECT_EQ(room, 2);

    const DecodedPicture copied = whole.Decoded(10, 400, width, height);
    for (int i = 0; i < 30; ++i) {
        ASSERT_EQ(ring.Put(copied, 480, 270), 1);
        ASSERT_TRUE(ring.Take(out, &waiting, &room));
        EXPECT_EQ(waiting, 1);
    }
    EXPECT_EQ(room, CPictureBuffer::kCapacity);
    EXPECT_LE(ring.MemoryBytes(), 12u * 24 + 2 * CPictureBuffer::PlanarBytes(480, 270));
}

struct PaceCase {
    const char* name;
    uint32_t counter;
    uint64_t timeMs;
    int waiting;
    uint32_t expected;
};

class PacingTable : public ::testing::TestWithParam<PaceCase> {};

TEST_P(PacingTable, IntervalAfterAPictureAt1000Ms) {
    const PaceCase c = GetParam();
    CSmoothPacer pacer;
    pacer.Next(9, 960, 5);
    pacer.Next(10, 1000, 5);  // the previous picture: counter 10 at 1000 ms, 40 ms after its own
    EXPECT_EQ(pacer.Next(c.counter, c.timeMs, c.waiting), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Examples, PacingTable,
                         ::testing::Values(PaceCase{"FourWaiting", 11, 1040, 4, 40},
                                           PaceCase{"SixWaiting", 11, 1040, 6, 40},
                                           PaceCase{"OneWaitingStretches", 11, 1040, 1, 42},  // 40 x 1.06 truncated
                                           PaceCase{"TwoWaiting", 11, 1040, 2, 41},           // 40 x 1.04
                                           PaceCase{"ThreeWaiting", 11, 1040, 3, 40},         // 40 x 1.02 = 40.8
                                           PaceCase{"SevenWaiting", 11, 1040, 7, 39},         // 40 x 0.98
                                           PaceCase{"FullRingShortens", 11, 1040, 12, 35},    // 40 x 0.88
                                           PaceCase{"JumpIsCappedAt500", 11, 3000, 5, 500},
                                           PaceCase{"EarlierTimeKeepsInterval", 11, 900, 5, 40},
                                           PaceCase{"CounterGapKeepsInterval", 13, 1100, 5, 40}),
                         [](const ::testing::TestParamInfo<PaceCase>& info) { return std::string(info.param.name); });

// A ring with room for two pictures (whole 1080p): one waiting is its
// middle, two its top, read as 6 and 12 of a ring of 12.
TEST(Pacing, WaitingIsReadAgainstTheRingsRoom) {
    for (const auto& [waiting, expected] : {std::pair<int, uint32_t>{1, 40}, {2, 35}}) {
        CSmoothPacer pacer;
        pacer.Next(1, 1000, 1, 2);
        EXPECT_EQ(pacer.Next(2, 1040, waiting, 2), expected) << waiting;
    }
}

TEST(Pacing, KeptIntervalIsTheLastComputedOne) {
    CSmoothPacer pacer;
    pacer.Next(1, 1000, 5);
    EXPECT_EQ(pacer.Next(2, 1060, 5), 60u);
    EXPECT_EQ(pacer.Next(9, 1100, 5), 60u);  // gap: the previous 60 stays
    EXPECT_EQ(pacer.Next(10, 1140, 5), 40u);
}

// Simulated time that notices a wait made while the channel is held.
class WatchedClock : public SimulatedClock {
public:
    using SimulatedClock::SimulatedClock;
    void SleepMs(uint32_t ms) override {
        if (channelHeld) sleptWhileHeld = true;
        SimulatedClock::SleepMs(ms);
    }
    std::atomic<bool> channelHeld{false};
    std::atomic<bool> sleptWhileHeld{false};
};

TEST(SmoothDisplayThread, ShowsPicturesAtTheirPaceOnSimulatedTime) {
    WatchedClock clock(100000);
    std::mutex mutex;
    std::vector<std::pair<uint32_t, uint32_t>> shown;  // counter, time drawn
    CSmoothDisplay smooth(
        [&](const SmoothPicture& p) {
            // The channel's drawing: the channel is held only here.
            clock.channelHeld = true;
            {
                std::lock_guard<std::mutex> lock(mutex);
                shown.emplace_back(p.counter, clock.TickMs());
            }
            clock.channelHeld = false;
        },
        clock);
    smooth.MakeRing(24);
    for (uint32_t i = 1; i <= 6; ++i) Put(*smooth.Ring(), i, 5000 + i * 40);
    smooth.StartThread();
    for (;;) {
        std::lock_guard<std::mutex> lock(mutex);
        if (shown.size() == 6) break;
    }
    smooth.Stop();
    ASSERT_EQ(shown.size(), 6u);
    // Waiting 6, 5, 4 pictures: 40 ms; then 3, 2, 1 waiting: 40, 41, 42 ms.
    const uint32_t gaps[5] = {40, 40, 40, 41, 42};
    for (size_t i = 1; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i].first, i + 1);
        EXPECT_EQ(shown[i].second - shown[i - 1].second, gaps[i - 1]) << "before picture " << i + 1;
    }
    EXPECT_FALSE(clock.sleptWhileHeld) << "the display thread waited while holding the channel";
}

TEST(SmoothDisplayThread, StopEndsAnEmptyRingsThread) {
    SimulatedClock clock;
    CSmoothDisplay smooth([](const SmoothPicture&) {}, clock);
    smooth.Start(24);
    EXPECT_TRUE(smooth.IsOn());
    EXPECT_GT(smooth.RingBytes(), 0u);  // the slots' headers
    smooth.Stop();
    EXPECT_FALSE(smooth.IsOn());
    EXPECT_EQ(smooth.RingBytes(), 0u);
    // Dropped without a ring.
    TinyPicture p(1);
    smooth.Put(p.Decoded(1, 0, 4, 4));
}

// A fake audio codec library that counts what it is asked.
struct FakeAudio {
    static inline int opens = 0, closes = 0, decodes = 0;
    static inline std::vector<int32_t> openedLengths;
    static inline int32_t refuseCode = 0;
    static AudioCodecHandle Open(const AudioCodecFormat* f) {
        if (f->formatCode == refuseCode) return nullptr;
        ++opens;
        const int32_t length = f->blockLength;  // a field of a packed record: copied, not referred to
        openedLengths.push_back(length);
        return reinterpret_cast<AudioCodecHandle>(uintptr_t(opens));
    }
    static int32_t Decode(AudioCodecHandle, const uint8_t*, int32_t length) {
        ++decodes;
        return length;
    }
    static void Close(AudioCodecHandle) { ++closes; }
    static void Reset() {
        opens = closes = decodes = 0;
        openedLengths.clear();
    }
};
const AudioCodecApi kFakeAudio{&FakeAudio::Open, &FakeAudio::Decode, &FakeAudio::Close};

TEST(AudioCodecHolder, AnotherBlockLengthReopensTheInstance) {
    FakeAudio::Reset();
    auto* codec = new CAudioCodec(kFakeAudio);
    AudioCodecFormat format{1, 1, 8000, 16, 320};
    ASSERT_EQ(codec->Open(&format), 0);
    uint8_t block[320] = {};
    EXPECT_EQ(codec->Decode(&format, block, 320), 320);
    EXPECT_EQ(codec->Decode(&format, block, 320), 320);
    AudioCodecFormat shorter{1, 1, 8000, 16, 160};
    EXPECT_EQ(codec->Decode(&shorter, block, 160), 160);
    EXPECT_EQ(FakeAudio::openedLengths, (std::vector<int32_t>{320, 160}));
    EXPECT_EQ(FakeAudio::closes, 1);
    codec->Release();
    EXPECT_EQ(FakeAudio::closes, 2);
}

TEST(AudioCodecHolder, RefusedFormatsAndMissingInput) {
    FakeAudio::Reset();
    FakeAudio::refuseCode = 0;
    auto* codec = new CAudioCodec(kFakeAudio);
    AudioCodecFormat other{0, 1, 8000, 16, 320};
    EXPECT_EQ(codec->Open(&other), -1);
    uint8_t block[320] = {};
    EXPECT_EQ(codec->Decode(&other, block, 320), -100);  // no instance
    EXPECT_EQ(codec->Open(nullptr), -100);
    AudioCodecFormat alaw{1, 1, 8000, 16, 320};
    ASSERT_EQ(codec->Open(&alaw), 0);
    EXPECT_EQ(codec->Decode(&alaw, nullptr, 320), -100);
    EXPECT_EQ(codec->Decode(&alaw, block, 0), -100);
    EXPECT_EQ(codec->Decode(&other, block, 320), -1);  // the new format cannot be opened: dropped
    codec->Release();
}

// An audio library whose output is stuck until the test lets it go, as a full
// sound server's buffer is; it notes the first byte of every block it plays.
struct StuckAudio {
    static inline std::mutex mutex;
    static inline std::condition_variable changed;
    static inline bool stuck = true;
    static inline std::vector<uint8_t> played;
    static AudioCodecHandle Open(const AudioCodecFormat*) { return &mutex; }
    static int32_t Decode(AudioCodecHandle, const uint8_t* block, int32_t length) {
        std::unique_lock<std::mutex> lock(mutex);
        played.push_back(block[0]);
        changed.notify_all();
        changed.wait(lock, [] { return !stuck; });
        return length;
    }
    static void Close(AudioCodecHandle) {}
    static void Let(bool go) {
        std::lock_guard<std::mutex> lock(mutex);
        stuck = !go;
        changed.notify_all();
    }
};
const AudioCodecApi kStuckAudio{&StuckAudio::Open, &StuckAudio::Decode, &StuckAudio::Close};

TEST(SoundPlayer, StuckOutputNeverHoldsUpTheFeederAndDropsTheOldest) {
    StuckAudio::played.clear();
    StuckAudio::Let(false);
    CSoundPlayer sound(kStuckAudio);
    AudioCodecFormat format{1, 1, 8000, 16, 320};
    ASSERT_EQ(sound.Open(&format), 0);
    std::vector<uint8_t> block(320);
    block[0] = 0;
    ASSERT_EQ(sound.Queue(format, block.data(), 320), 320);
    {
        std::unique_lock<std::mutex> lock(StuckAudio::mutex);
        StuckAudio::changed.wait(lock, [] { return StuckAudio::played.size() == 1; });
    }
    // The output is stuck in block 0; the queue takes its bound and then drops its oldest.
    const int fits = int(CSoundPlayer::kMaxQueuedBytes / 320);
    for (int i = 1; i <= fits + 2; ++i) {
        block[0] = uint8_t(i);
        ASSERT_EQ(sound.Queue(format, block.data(), 320), 320);
    }
    EXPECT_EQ(sound.Dropped(), 2u);
    StuckAudio::Let(true);
    sound.WaitIdle();
    ASSERT_EQ(StuckAudio::played.size(), size_t(fits) + 1);
    EXPECT_EQ(StuckAudio::played[1], 3) << "blocks 1 and 2 were the oldest waiting";
    EXPECT_EQ(StuckAudio::played.back(), uint8_t(fits + 2));
}

TEST(SoundPlayer, RefusedFormatTakesNoBlocks) {
    FakeAudio::Reset();
    FakeAudio::refuseCode = 0;
    CSoundPlayer sound(kFakeAudio);
    AudioCodecFormat other{0, 1, 8000, 16, 320};
    EXPECT_EQ(sound.Open(&other), -1);
    uint8_t block[320] = {};
    EXPECT_EQ(sound.Queue(other, block, 320), -100);
    EXPECT_EQ(sound.Open(nullptr), -100);
    AudioCodecFormat alaw{1, 1, 8000, 16, 320};
    ASSERT_EQ(sound.Open(&alaw), 0);
    EXPECT_EQ(sound.Queue(alaw, nullptr, 320), -100);
    EXPECT_EQ(sound.Queue(alaw, block, 320), 320);
    // A format that cannot be reopened: the sound thread meets it, later blocks are refused.
    sound.Queue(other, block, 320);
    sound.WaitIdle();
    EXPECT_EQ(sound.Queue(alaw, block, 320), -100);
    EXPECT_EQ(FakeAudio::decodes, 1);
}

}  // namespace
