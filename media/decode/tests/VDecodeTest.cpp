// libvdecode against ffmpeg: pictures of x264 streams fed as ZFrameHeader
// frames equal ffmpeg's own decoding, picture for picture.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <fstream>

extern "C" {
#include <libavutil/log.h>
}

#include "TestMedia.h"
#include "common/ModulePath.h"
#include "decode/VDecode.h"
#include "stream/ZFrameHeader.h"

namespace {

// What one callback delivered. The hash is taken during the call, while the bytes are valid; the
// pointers are kept only to compare addresses later and must not be read through once the callback
// has returned.
struct Picture {
    FFPictureInfo info;
    std::string md5;  // of Y, U, V in that order, as ffmpeg's framemd5 hashes them
    const uint8_t* planes[3];
    int32_t sizes[3];
    const uint8_t* block;
};

struct Collector {
    std::vector<Picture> pictures;
    static int32_t OnPicture(FFChannel, const FFPictureInfo* info, const uint8_t* const planes[3],
                             const int32_t sizes[3], void* user) {
        auto* self = static_cast<Collector*>(user);
        Picture p{*info, {}, {planes[0], planes[1], planes[2]}, {sizes[0], sizes[1], sizes[2]}, planes[0]};
        Bytes yuv;
        // Treats each size as a whole plane's length, which holds for the block form only. In form
        // 0 the sizes are line sizes, so this would hash just one row of each plane; PlaneRows
        // serves that form.
        for (int i = 0; i < 3; ++i) yuv.insert(yuv.end(), planes[i], planes[i] + sizes[i]);
        p.md5 = Md5Hex(yuv.data(), yuv.size());
        self->pictures.push_back(p);
        return 0;
    }
};

// Feeds frames as the play engine does: header read, payload to FFInputData.
void FeedFrames(FFChannel channel, const std::vector<Bytes>& frames) {
    for (const Bytes& frame : frames) {
        ZFrameHeader header;
        // Copied out rather than cast in place, so the byte buffer needs no particular alignment.
        // Each frame must hold at least a whole header, with the payload directly behind it.
        std::memcpy(&header, frame.data(), sizeof header);
        // Widened to 64 bits before multiplying, since the milliseconds outgrow 32 bits: 4,294,968
        // seconds give 4,294,968,000 ms, which is passed on as low word 704 and high word 1.
        uint64_t ms = uint64_t(header.seconds) * 1000 + header.microseconds / 1000;
        // The answer is not looked at here; a refused frame shows up in the tests as a missing
        // picture.
        FFInputData(channel, static_cast<int32_t>(header.frameType), frame.data() + sizeof header,
                    static_cast<int32_t>(header.payloadLength), static_cast<uint32_t>(ms),
                    static_cast<uint32_t>(ms >> 32));
    }
}

class VDecode : public ::testing::Test {
protected:
    // A failed ASSERT here skips the test body, but TearDown still runs. FFUninit therefore has to
    // work without a preceding FFInit, which it does by merely putting FFmpeg's default log
    // callback back.
    void SetUp() override {
        std::string missing = MissingProgram("/usr/bin/ffmpeg", "ffmpeg");
        ASSERT_TRUE(missing.empty()) << missing;
        ASSERT_EQ(FFInit(), 0);
    }
    void TearDown() override { FFUninit(); }

    // Encodes a test stream into the temporary folder and returns its path. It reports failure
    // with EXPECT because gtest's ASSERT macros can't be used in a function that returns a value,
    // so the caller carries on with the path and fails at its own checks.
    std::string Make(const char* name, int width, int height, int frames, int keyInterval = 25) {
        std::string path = m_folder.File(name);
        std::string error = MakeH264(path, width, height, frames, keyInterval);
        EXPECT_TRUE(error.empty()) << error;
        return path;
    }

    TempFolder m_folder{"vdecode"};
};

struct StreamCase {
    int width;
    int height;
    int frames;
};

class VDecodeSizes : public VDecode, public ::testing::WithParamInterface<StreamCase> {};

// Compares the channel's output with ffmpeg's hashes, one picture at a time. The key interval of
// 10 puts a second key picture into the 12-frame streams, while the 6-frame stream has only its
// first.
TEST_P(VDecodeSizes, PicturesEqualFfmpegFrameMd5) {
    const StreamCase c = GetParam();
    std::string path = Make("s.h264", c.width, c.height, c.frames, 10);
    std::vector<std::string> expected = FfmpegFrameMd5(path);
    // Without this check an empty list from a failed ffmpeg run could match an empty collector,
    // and the test would pass having compared nothing.
    ASSERT_EQ(expected.size(), size_t(c.frames));

    Collector collector;
    FFChannel channel = FFOpenChannelEx(FF_FORM_YV12_BLOCK, &Collector::OnPicture, &collector);
    ASSERT_NE(channel, nullptr);
    FeedFrames(channel, WrapVideo(SplitAccessUnits(ReadFileBytes(path)), 1, c.width, c.height));

    ASSERT_EQ(collector.pictures.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const Picture& p = collector.pictures[i];
        EXPECT_EQ(p.md5, expected[i]) << "picture " << i;
        EXPECT_EQ(p.info.width, c.width);
        EXPECT_EQ(p.info.height, c.height);
        EXPECT_EQ(p.info.outputForm, FF_FORM_YV12_BLOCK);
        // Deliver stamps a picture with the time of the input call that produced it, so this also
        // shows that no picture arrives a call late: the first must carry 40 and the twelfth 480.
        EXPECT_EQ(p.info.timeLow, (i + 1) * 40) << "the frame's time comes back with its picture";
    }
    FFCloseChannel(channel);
}

INSTANTIATE_TEST_SUITE_P(Sizes, VDecodeSizes,
                         ::testing::Values(StreamCase{176, 144, 12}, StreamCase{640, 360, 12},
                                           StreamCase{1920, 1080, 6}),
                         [](const ::testing::TestParamInfo<StreamCase>& info) {
                             // Forms names such as 640x360, because gtest accepts only letters,
                             // digits and underscores in a parameter name and requires each name
                             // to be unique.
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

// Form 0 as the play engine uses it: the decoder's own planes and line
// sizes, read row by row, equal ffmpeg's decoding bit for bit.
struct PlaneRows {
    std::vector<std::string> md5s;
    std::vector<Bytes> pictures;  // Y, U, V rows without padding
    static int32_t OnPicture(FFChannel, const FFPictureInfo* info, const uint8_t* const planes[3],
                             const int32_t lines[3], void* user) {
        auto* self = static_cast<PlaneRows*>(user);
        Bytes yuv;
        for (int i = 0; i < 3; ++i) {
            // Chroma is halved rounding up, as the decoder side does it: 640 x 360 gives 320 x
            // 180, and an odd width of 5 would give 3.
            const int width = i == 0 ? info->width : (info->width + 1) / 2;
            const int height = i == 0 ? info->height : (info->height + 1) / 2;
            // Steps by the line size but copies only the visible width, since a decoder's rows may
            // be followed by padding. Hashing that padding would make equal pictures differ.
            for (int row = 0; row < height; ++row)
                yuv.insert(yuv.end(), planes[i] + size_t(row) * lines[i], planes[i] + size_t(row) * lines[i] + width);
        }
        self->md5s.push_back(Md5Hex(yuv.data(), yuv.size()));
        self->pictures.push_back(std::move(yuv));
        return 0;
    }
};

// The channel can be closed before the comparison because PlaneRows copied the rows and hashed
// them inside each callback; nothing here reads decoder memory afterwards.
TEST_F(VDecode, DecodersOwnPlanesAreBitExact) {
    std::string path = Make("own.h264", 640, 360, 12, 10);
    std::vector<std::string> expected = FfmpegFrameMd5(path);
    PlaneRows rows;
    FFChannel channel = FFOpenChannelEx(FF_FORM_YUV420P, &PlaneRows::OnPicture, &rows);
    ASSERT_NE(channel, nullptr);
    FeedFrames(channel, WrapVideo(SplitAccessUnits(ReadFileBytes(path)), 1, 640, 360));
    FFCloseChannel(channel);
    EXPECT_EQ(rows.md5s, expected);
}

// A 4:2:2 stream in form 0 comes as 4:2:0 planes (read as such, its own
// layout would be misread): close to ffmpeg's own conversion of the same pictures.
// A picture held inside its callback keeps its planes, unchanged, while the
// decoder goes on and after the channel is closed; there is nothing to hold
// outside a callback or in the block form (the block is the channel's own).
struct Holder {
    FFChannel channel = nullptr;
    std::vector<FFHeldPicture> held;
    std::vector<PlaneRows> seen;  // the held pictures' rows as they were in their callback
    std::vector<std::array<const uint8_t*, 3>> planes;
    std::vector<std::array<int32_t, 3>> lines;
    bool blockHeld = false;
    static int32_t OnPicture(FFChannel channel, const FFPictureInfo* info, const uint8_t* const planes[3],
                             const int32_t lines[3], void* user) {
        auto* self = static_cast<Holder*>(user);
        if (info->outputForm == FF_FORM_YV12_BLOCK) {
            // Once a hold has succeeded the flag stays set and no further hold is tried, so a
            // single success among all the pictures is enough to fail the test.
            self->blockHeld = self->blockHeld || FFHoldPicture(channel) != nullptr;
            return 0;
        }
        // The decoder's count starts at 1, so of 12 pictures those numbered 1, 5 and 9 are held.
        // The pictures decoded between and after them give the decoder the chance to overwrite
        // memory that was not really kept.
        if (info->pictureCounter % 4 != 1) return 0;
        // Has to happen inside the callback, the only time the channel knows which frame it is
        // delivering.
        self->held.push_back(FFHoldPicture(channel));
        self->seen.emplace_back();
        PlaneRows::OnPicture(channel, info, planes, lines, &self->seen.back());
        // These are the original plane addresses, not copies. Reading them after the callback is
        // valid only while the matching entry in held has not been released.
        self->planes.push_back({planes[0], planes[1], planes[2]});
        self->lines.push_back({lines[0], lines[1], lines[2]});
        return 0;
    }
};

TEST_F(VDecode, HeldPicturesKeepTheirPlanesAfterTheCallbackAndTheChannel) {
    const std::string path = Make("held.h264", 320, 240, 12, 10);
    const std::vector<Bytes> frames = WrapVideo(SplitAccessUnits(ReadFileBytes(path)), 1, 320, 240);
    Holder holder;
    FFChannel channel = FFOpenChannelEx(FF_FORM_YUV420P, &Holder::OnPicture, &holder);
    ASSERT_NE(channel, nullptr);
    FeedFrames(channel, frames);
    // The frame pointer is cleared as soon as the callback returns, so between input calls there
    // is nothing to take a reference to.
    EXPECT_EQ(FFHoldPicture(channel), nullptr) << "outside a callback";
    FFCloseChannel(channel);
    ASSERT_EQ(holder.held.size(), 3u);
    for (size_t i = 0; i < holder.held.size(); ++i) {
        ASSERT_NE(holder.held[i], nullptr);
        FFPictureInfo info{};
        info.width = 320;
        info.height = 240;
        PlaneRows now;
        // Calls the collector by hand to read the planes again through the saved addresses. It
        // ignores the channel, hence null, and takes only width and height from the info, so the
        // other fields may stay zero.
        PlaneRows::OnPicture(nullptr, &info, holder.planes[i].data(), holder.lines[i].data(), &now);
        EXPECT_EQ(now.md5s, holder.seen[i].md5s) << "held picture " << i << " changed";
        // Released only after the rows have been read again: this may be the last reference, and
        // the saved plane addresses are dead from here on.
        FFReleasePicture(holder.held[i]);
    }

    // The same holder can serve again because its callback returns early for the block form and
    // touches nothing but blockHeld, leaving the released handles alone.
    FFChannel block = FFOpenChannelEx(FF_FORM_YV12_BLOCK, &Holder::OnPicture, &holder);
    ASSERT_NE(block, nullptr);
    FeedFrames(block, frames);
    FFCloseChannel(block);
    EXPECT_FALSE(holder.blockHeld);
}

TEST_F(VDecode, OtherLayoutsComeAs420) {
    const std::string path = m_folder.File("422.h264"), raw = m_folder.File("422.yuv");
    int status = 0;
    // The two commands are joined by &&, so the conversion runs only if the encoding succeeded and
    // the one status covers both. The first writes a 4:2:2 stream, the second ffmpeg's own 4:2:0
    // version of it to compare with.
    RunCommand(
        "/usr/bin/ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=320x240:rate=25 -frames:v 3 -c:v "
        "libx264 -preset ultrafast -bf 0 -pix_fmt yuv422p -x264-params aud=1 -threads 1 -f h264 '" +
            path + "' && /usr/bin/ffmpeg -nostdin -v error -y -i '" + path + "' -pix_fmt yuv420p -f rawvideo '" + raw +
            "'",
        &status);
    ASSERT_EQ(status, 0);
    Bytes theirs = ReadFileBytes(raw);
    // 76,800 luma bytes plus two chroma planes of 19,200 make 115,200 per picture, so the raw file
    // of three pictures must hold 345,600.
    const size_t pictureBytes = 320 * 240 * 3 / 2;
    ASSERT_EQ(theirs.size(), 3 * pictureBytes);
    // The row reader fits here although the picture comes from the channel's block: for form 0 the
    // block is delivered with line sizes 320, 160 and 160. Plane lengths in their place would send
    // the row steps far outside it.
    PlaneRows rows;
    FFChannel channel = FFOpenChannelEx(FF_FORM_YUV420P, &PlaneRows::OnPicture, &rows);
    FeedFrames(channel, WrapVideo(SplitAccessUnits(ReadFileBytes(path)), 1, 320, 240));
    FFCloseChannel(channel);
    ASSERT_EQ(rows.pictures.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        ASSERT_EQ(rows.pictures[i].size(), pictureBytes);
        double total = 0;
        for (size_t b = 0; b < pictureBytes; ++b)
            total += std::abs(int(rows.pictures[i][b]) - int(theirs[i * pictureBytes + b]));
        // The two conversions need not filter and round alike, so hashes would be too strict. The
        // mean difference must stay below one step per byte; planes misread as another layout
        // would be expected to differ by far more.
        EXPECT_LT(total / double(pictureBytes), 1.0) << "picture " << i;
    }
}

// Checks the memory order against the callback's order: planes are passed as Y, U, V while V lies
// before U in the block. Luma takes 1920 x 1080 = 2,073,600 bytes and each chroma plane 960 x 540
// = 518,400, so U begins at 2,073,600 + 518,400 = 2,592,000. The height is the visible 1080, not
// the 1088 lines that whole macroblocks need.
TEST_F(VDecode, FullHdBlockIsYThenVThenU) {
    std::string path = Make("hd.h264", 1920, 1080, 1);
    Collector collector;
    FFChannel channel = FFOpenChannelEx(FF_FORM_YV12_BLOCK, &Collector::OnPicture, &collector);
    FeedFrames(channel, WrapVideo(SplitAccessUnits(ReadFileBytes(path)), 1, 1920, 1080));
    ASSERT_EQ(collector.pictures.size(), 1u);
    const Picture& p = collector.pictures[0];
    EXPECT_EQ(p.sizes[0], 2073600);
    EXPECT_EQ(p.sizes[1], 518400);
    EXPECT_EQ(p.sizes[2], 518400);
    EXPECT_EQ(p.planes[1], p.block + 2592000);  // U behind Y and V
    EXPECT_EQ(p.planes[2], p.block + 2073600);  // V right behind Y
    FFCloseChannel(channel);
}

// Feeds two streams to one channel without a flush or a reopening between them. The block has to
// grow from 115,200 to 460,800 bytes on the way, and hashes on both sides of the change show that
// neither the last small picture nor the first large one is lost or damaged.
TEST_F(VDecode, SizeChangeMidStream) {
    std::string first = Make("a.h264", 320, 240, 5), second = Make("b.h264", 640, 480, 5);
    std::vector<std::string> expected = FfmpegFrameMd5(first), more = FfmpegFrameMd5(second);
    expected.insert(expected.end(), more.begin(), more.end());

    std::vector<Bytes> frames = WrapVideo(SplitAccessUnits(ReadFileBytes(first)), 1, 320, 240);
    std::vector<Bytes> after = WrapVideo(SplitAccessUnits(ReadFileBytes(second)), 6, 640, 480);
    frames.insert(frames.end(), after.begin(), after.end());

    Collector collector;
    FFChannel channel = FFOpenChannelEx(FF_FORM_YV12_BLOCK, &Collector::OnPicture, &collector);
    FeedFrames(channel, frames);
    ASSERT_EQ(collector.pictures.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(collector.pictures[i].md5, expected[i]) << i;
    EXPECT_EQ(collector.pictures.back().info.width, 640);
    FFCloseChannel(channel);
}

// Extended input: the 16-bit numbering decides what is decoded.
struct ContinuityCase {
    const char* name;
    std::vector<uint16_t> numbers;  // frame numbers given to consecutive units
    // Only these indexes let the channel get into step, since the check reads the given frame type
    // and not the stream. They must therefore name units that really are key pictures, here every
    // third one.
    std::vector<int> keyIndexes;    // units given as key frames (type 1)
    size_t pictures;                // pictures expected
};

class VDecodeContinuity : public VDecode, public ::testing::WithParamInterface<ContinuityCase> {};

TEST_P(VDecodeContinuity, DecodesOnlyInSequence) {
    const ContinuityCase c = GetParam();
    // Key frames every 3 units, so "resumes at the next key frame" can be seen.
    std::string path = Make("c.h264", 160, 120, static_cast<int>(c.numbers.size()), 3);
    std::vector<Bytes> units = SplitAccessUnits(ReadFileBytes(path));
    ASSERT_EQ(units.size(), c.numbers.size());
    Collector collector;
    FFChannel channel = FFOpenChannelEx(FF_FORM_YV12_BLOCK, &Collector::OnPicture, &collector);
    for (size_t i = 0; i < units.size(); ++i) {
        bool key = std::find(c.keyIndexes.begin(), c.keyIndexes.end(), int(i)) != c.keyIndexes.end();
        // Filled by position, so the values must follow the field order of FFFrameInput. The
        // payload is borrowed from units, which outlives the call.
        FFFrameInput input{c.numbers[i], key ? 1 : 2, 0, 0, int32_t(units[i].size()), units[i].data()};
        // Dropped and decoded frames both answer 0, so this catches only a refusal for size; the
        // picture count below is what tells them apart.
        EXPECT_EQ(FFInputDataEx(channel, &input), 0);
    }
    EXPECT_EQ(collector.pictures.size(), c.pictures);
    FFCloseChannel(channel);
}

// In LostFrame, 10 is a key frame and sets the counter. At 12 the counter moves to 11, differs,
// and the channel loses step and flushes; at 13 it stands at 12 and differs again. Key frame 14
// sets it to 13, it steps to 14 and matches, and 15 and 16 follow. In WrapIsNoLoss the 16-bit
// counter steps from 65535 to 0 by itself.
INSTANTIATE_TEST_SUITE_P(Numbers, VDecodeContinuity,
                         ::testing::Values(ContinuityCase{"InOrder", {10, 11, 12, 13, 14, 15}, {0, 3}, 6},
                                           // 11 is missing: 12 and 13 are dropped until the key frame 14.
                                           ContinuityCase{"LostFrame", {10, 12, 13, 14, 15, 16}, {0, 3}, 1 + 3},
                                           ContinuityCase{"WrapIsNoLoss", {65534, 65535, 0, 1}, {0, 3}, 4},
                                           ContinuityCase{"NonKeyFirstIsDropped", {5, 6, 7, 8}, {3}, 1}),
                         [](const ::testing::TestParamInfo<ContinuityCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(VDecode, PlainCallbackGetsConvertedBgra) {
    std::string path = Make("p.h264", 320, 240, 3);
    struct Plain {
        std::vector<int32_t> lengths;
        static int32_t On(FFChannel, const FFPictureInfo* info, const uint8_t* picture, int32_t length, void* user) {
            EXPECT_NE(picture, nullptr);
            EXPECT_EQ(info->outputForm, FF_FORM_BGRA);
            static_cast<Plain*>(user)->lengths.push_back(length);
            return 0;
        }
    } plain;
    FFChannel channel = FFOpenChannel(FF_FORM_BGRA, &Plain::On, &plain);
    ASSERT_NE(channel, nullptr);
    FeedFrames(channel, WrapVideo(SplitAccessUnits(ReadFileBytes(path)), 1, 320, 240));
    // The length is line size times height, 1280 x 240 = 307,200. The channel opens with a 352 x
    // 288 conversion picture, whose lines would be 1408 bytes, so this also shows that the buffer
    // is made anew for the stream's size.
    EXPECT_EQ(plain.lengths, (std::vector<int32_t>{320 * 4 * 240, 320 * 4 * 240, 320 * 4 * 240}));
    FFCloseChannel(channel);
}

TEST_F(VDecode, BrokenInputIsSkippedAndChannelStaysUsable) {
    std::string path = Make("r.h264", 160, 120, 2);
    Collector collector;
    FFChannel channel = FFOpenChannelEx(FF_FORM_YV12_BLOCK, &Collector::OnPicture, &collector);
    // Equal bytes contain no start code, so there is no NAL unit to find in them. Decode answers 0
    // whether or not FFmpeg reports an error for this, and the two pictures counted below prove
    // that the channel recovered.
    Bytes junk(5000, 0x5A);
    EXPECT_EQ(FFInputData(channel, 1, junk.data(), int32_t(junk.size()), 0, 0), 0);
    EXPECT_EQ(FFInputData(channel, 1, nullptr, 10, 0, 0), 0);
    EXPECT_EQ(FFInputData(nullptr, 1, junk.data(), 10, 0, 0), 0);
    FeedFrames(channel, WrapVideo(SplitAccessUnits(ReadFileBytes(path)), 1, 160, 120));
    EXPECT_EQ(collector.pictures.size(), 2u);
    FFFlushBuffer(channel);
    FFFlushBuffer(nullptr);
    FFCloseChannel(channel);
    FFCloseChannel(nullptr);
}

TEST_F(VDecode, FfmpegLogMovesAsideAboveTenMegabytes) {
    // The log folder beside this test program; made here and removed again.
    std::string logDir = GetExeDirectory() + "log";
    // True only if this call created the folder, so one that was already there is left in place at
    // the end.
    bool made = mkdir(logDir.c_str(), 0700) == 0;
    std::string log = logDir + "/ffmpeg-0.11.2.log";
    {
        // The inner scope closes the stream, which puts all its bytes on disk before the log hook
        // asks for the file's size.
        std::ofstream big(log, std::ios::binary);
        // One byte more than 10 x 1,048,576. The size matters to the byte, because the hook moves
        // a file only when it is larger than the limit and leaves one of exactly that size.
        big << std::string(10485761, 'x');
    }
    // The hook writes and closes the file within this call, so the checks below need not wait. The
    // debug message that follows lies beyond FFmpeg's default level and is dropped before the file
    // is touched.
    av_log(nullptr, AV_LOG_ERROR, "message %d", 42);
    av_log(nullptr, AV_LOG_DEBUG, "not for the file");
    struct stat back {
    }, fresh{};
    EXPECT_EQ(stat((log + ".back").c_str(), &back), 0);
    EXPECT_EQ(back.st_size, 10485761);
    ASSERT_EQ(stat(log.c_str(), &fresh), 0);
    std::ifstream in(log);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("]message 42"), std::string::npos) << text;
    // The new file must begin with a message's own line break and bracket, which shows it was
    // started afresh and not appended to the old content.
    EXPECT_EQ(text.compare(0, 3, "\r\n["), 0);
    EXPECT_EQ(text.find("not for the file"), std::string::npos);
    std::remove(log.c_str());
    std::remove((log + ".back").c_str());
    if (made) rmdir(logDir.c_str());
}

TEST_F(VDecode, FfmpegLogIsOwnerOnlyAndNeverFollowsALink) {
    std::string logDir = GetExeDirectory() + "log";
    bool made = mkdir(logDir.c_str(), 0700) == 0;
    std::string log = logDir + "/ffmpeg-0.11.2.log", target = logDir + "/ffmpeg-link-target";
    // Permissions given at opening apply only when a file is created, so a log left from earlier
    // would keep its old mode and make the check below meaningless.
    std::remove(log.c_str());
    // With no mask, the 0600 must come from the opening itself; a strict mask such as 077 would
    // make even a careless 0666 look right. The mask belongs to the whole process, so it is
    // restored before any ASSERT can leave the test.
    mode_t previous = umask(0);
    av_log(nullptr, AV_LOG_ERROR, "under umask 000");
    umask(previous);
    struct stat info {};
    ASSERT_EQ(stat(log.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    std::remove(log.c_str());
    // The temporary stream is destroyed at the end of this statement, so the text is in the file
    // before the link is made. The log itself was removed just above because symlink fails if the
    // name exists.
    std::ofstream(target, std::ios::binary) << "precious";
    ASSERT_EQ(symlink(target.c_str(), log.c_str()), 0);
    av_log(nullptr, AV_LOG_ERROR, "must not land in the target");
    std::ifstream in(target);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Comparing the whole text catches both an appended message and a truncated target.
    EXPECT_EQ(text, "precious");
    std::remove(log.c_str());
    std::remove(target.c_str());
    if (made) rmdir(logDir.c_str());
}

}  // namespace
