// The elementary-stream decoder on H.264 and H.265 streams made by ffmpeg,
// fed whole, in small pieces and unit by unit.
#include <gtest/gtest.h>

#include "TestMedia.h"
#include "vendor/playcore/EsDecoder.h"
#include "vendor/playcore/PictureFile.h"

namespace {

// One codec under test. `encoder` goes into the ffmpeg command unquoted, so it can carry further
// options, as the H.265 case does; `name` becomes part of the test's name.
struct Stream {
    const char* name;
    const char* encoder;
    const char* format;
    VideoCodec codec;
};

// Makes a fresh stream for each test in a temporary folder. A failed assertion in SetUp keeps the
// test body from running on a missing stream.
class EsDecoderTest : public ::testing::TestWithParam<Stream> {
protected:
    void SetUp() override {
        ASSERT_EQ(MissingProgram("/usr/bin/ffmpeg", "ffmpeg"), "");
        std::string path = m_folder.File("stream.es");
        int status = -1;
        // Twelve frames with a key frame at least every six, and no B-frames, so pictures come out
        // in the order they are coded.
        RunCommand(std::string("/usr/bin/ffmpeg -v error -y -f lavfi -i testsrc2=size=176x144:rate=25 -frames:v 12 "
                               "-bf 0 -g 6 -c:v ") +
                       GetParam().encoder + " -f " + GetParam().format + " '" + path + "' 2>/dev/null",
                   &status);
        ASSERT_EQ(status, 0);
        m_stream = ReadFileBytes(path);
    }
    TempFolder m_folder{"esdecoder"};
    Bytes m_stream;
};

TEST_P(EsDecoderTest, DecodesEveryPictureWhateverThePieces) {
    EXPECT_EQ(DetectVideoCodec(m_stream.data(), m_stream.size()), GetParam().codec);
    // The whole stream at once, then pieces that cut units at arbitrary places; at 7 bytes even a
    // unit's header can be split between two calls.
    for (size_t piece : {m_stream.size(), size_t(1000), size_t(7)}) {
        EsDecoder decoder;
        int pictures = 0;
        VideoPicture last;
        auto sink = [&](const VideoPicture& picture, bool) {
            ++pictures;
            last = picture;
        };
        for (size_t at = 0; at < m_stream.size(); at += piece)
            ASSERT_TRUE(decoder.Input(m_stream.data() + at, std::min(piece, m_stream.size() - at), sink));
        // The parser knows a unit has ended only when the next one begins, so the last picture
        // needs the flush to reach twelve.
        decoder.Flush(sink);
        EXPECT_EQ(pictures, 12) << "pieces of " << piece;
        EXPECT_EQ(last.width, 176);
        EXPECT_EQ(last.height, 144);
        EXPECT_EQ(decoder.Codec(), GetParam().codec);
        std::vector<uint8_t> jpeg = EncodeJpeg(last);
        // FF D8 opens every JPEG file. A BMP starts with 'B' and has 54 bytes of headers before
        // its pixels, so a larger size shows that pixels were written.
        ASSERT_GT(jpeg.size(), 3u);
        EXPECT_EQ(jpeg[0], 0xFF);
        EXPECT_EQ(jpeg[1], 0xD8);
        std::vector<uint8_t> bmp = EncodeBmp(last);
        ASSERT_GT(bmp.size(), 54u);
        EXPECT_EQ(bmp[0], 'B');
    }
}

// Units found ahead of time go straight to DecodeUnit, past the parser, so this checks the cutting
// apart from Input. The last unit must reach the stream's end, or trailing bytes would be lost.
TEST_P(EsDecoderTest, FindsTheAccessUnitsAndDecodesThemOneByOne) {
    std::vector<EsUnit> units = FindAccessUnits(m_stream.data(), m_stream.size());
    ASSERT_EQ(units.size(), 12u);
    EXPECT_TRUE(units[0].key);
    EXPECT_EQ(units.back().offset + units.back().size, m_stream.size());
    EsDecoder decoder;
    int pictures = 0;
    for (const EsUnit& unit : units)
        decoder.DecodeUnit(m_stream.data() + unit.offset, unit.size, [&](const VideoPicture&, bool) { ++pictures; });
    // Counted into the same total, so it does not matter whether the decoder gives a picture at
    // once or holds it until the flush.
    decoder.Flush([&](const VideoPicture&, bool) { ++pictures; });
    EXPECT_EQ(pictures, 12);
}

TEST(EsDecoderDetect, BytesWithoutTellingUnitsAreNotDecoded) {
    Bytes rubbish(500, 0xD5);  // G.711 silence
    EXPECT_EQ(DetectVideoCodec(rubbish.data(), rubbish.size()), VideoCodec::Unknown);
    EXPECT_FALSE(StartsWithStartCode(rubbish.data(), rubbish.size()));
    EsDecoder decoder;
    int pictures = 0;
    // Input still returns true: no codec was recognized, so no decoder was needed and none failed
    // to open.
    EXPECT_TRUE(decoder.Input(rubbish.data(), rubbish.size(), [&](const VideoPicture&, bool) { ++pictures; }));
    EXPECT_EQ(pictures, 0);
    EXPECT_TRUE(FindAccessUnits(rubbish.data(), rubbish.size()).empty());
}

// Runs both parameterized tests once for each codec. The last argument names the cases H264 and
// H265 instead of by index; GoogleTest allows only letters, digits and underscores there.
INSTANTIATE_TEST_SUITE_P(Codecs, EsDecoderTest,
                         ::testing::Values(Stream{"H264", "libx264", "h264", VideoCodec::H264},
                                           Stream{"H265", "libx265 -x265-params log-level=none", "hevc",
                                                  VideoCodec::H265}),
                         [](const ::testing::TestParamInfo<Stream>& info) { return std::string(info.param.name); });

}  // namespace
