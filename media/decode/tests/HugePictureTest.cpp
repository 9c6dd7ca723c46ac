// Streams whose parameter sets announce pictures larger than H.264's levels
// allow: refused by the decoder without keeping their memory. Resident memory
// is measured, so this runs in the plain build only (the sanitizers' allocator
// keeps freed memory aside on purpose).
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>

#include "TestMedia.h"
#include "decode/VDecode.h"
#include "stream/ZFrameHeader.h"
#include "tests/support/ResidentMemory.h"

namespace {

int32_t CountPicture(FFChannel, const FFPictureInfo*, const uint8_t* const[3], const int32_t[3], void* user) {
    return ++*static_cast<int*>(user);
}

TEST(HugePictures, RefusedWithoutKeepingTheirMemoryAndTheChannelGoesOn) {
    // A sane 64 x 64 stream whose parameter sets announce 16000 x 16000: the
    // decoder would make gigabytes of pictures from it.
    const std::string missing = MissingProgram("/usr/bin/ffmpeg", "ffmpeg");
    ASSERT_TRUE(missing.empty()) << missing;
    ASSERT_EQ(FFInit(), 0);
    TempFolder folder("huge-pictures");
    const std::string small = folder.File("small.h264");
    ASSERT_EQ(MakeH264(small, 64, 64, 6, 3), "");
    std::vector<Bytes> units = SplitAccessUnits(ReadFileBytes(small));
    for (Bytes& unit : units) unit = WithAnnouncedSize(unit, 1000, 1000);
    std::vector<Bytes> frames = WrapVideo(units, 1, 64, 64);
    const std::string sane = folder.File("sane.h264");
    ASSERT_EQ(MakeH264(sane, 320, 240, 3), "");
    std::vector<Bytes> after = WrapVideo(SplitAccessUnits(ReadFileBytes(sane)), 7, 320, 240);

    for (int32_t form : {FF_FORM_YUV420P, FF_FORM_YV12_BLOCK}) {
        int pictures = 0;
        FFChannel channel = FFOpenChannelEx(form, &CountPicture, &pictures);
        const size_t before = ResidentBytes();
        size_t refused = 0;
        for (const Bytes& frame : frames) {
            ZFrameHeader header;
            std::memcpy(&header, frame.data(), sizeof header);
            const int32_t result =
                FFInputData(channel, static_cast<int32_t>(header.frameType), frame.data() + sizeof header,
                            static_cast<int32_t>(header.payloadLength), 0, 0);
            if (result == FF_ERR_PICTURE_TOO_LARGE) ++refused;
            EXPECT_TRUE(result == 0 || result == FF_ERR_PICTURE_TOO_LARGE) << result;
        }
        const size_t now = ResidentBytes();
        const size_t grown = now - std::min(now, before);
        EXPECT_EQ(refused, 2u) << "each key frame";
        EXPECT_EQ(pictures, 0);
        EXPECT_LT(grown, size_t{64} << 20) << "bytes kept after the refused pictures";
        for (const Bytes& frame : after) {
            ZFrameHeader header;
            std::memcpy(&header, frame.data(), sizeof header);
            FFInputData(channel, static_cast<int32_t>(header.frameType), frame.data() + sizeof header,
                        static_cast<int32_t>(header.payloadLength), 0, 0);
        }
        EXPECT_EQ(pictures, 3) << "the channel decodes what comes next";
        FFCloseChannel(channel);
    }
    FFUninit();
}

}  // namespace
