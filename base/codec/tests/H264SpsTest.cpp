/*
 * Checks the size parser and the bit reader on three kinds of input: frames encoded by x264
 * through ffmpeg, a parameter set written out bit by bit, and sets generated for chosen
 * dimensions. The encoded frames are made once and shared by the fixture's tests through static
 * members, with ffprobe's answer as the reference. A problem while making them is kept as text and
 * fails each of those tests. The other tests run no outside program.
 */
#include "codec/BitReader.h"
#include "codec/H264Sps.h"
#include "common/tests/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <unistd.h>
#include <vector>

namespace {

// One encoded case: the raw Annex B bytes and the size ffprobe reported for them.
struct Encoded {
    std::string name;
    std::vector<uint8_t> bytes;
    int width = 0;
    int height = 0;
};

// The name is part of the file name and the key for Stream(); size and options go into the shell
// command unquoted.
struct StreamCase {
    const char* name;
    const char* size;
    const char* options;
};

// The rows vary what the cropping arithmetic depends on: chroma format and interlacing. The odd
// size needs a crop unit of one sample, which 4:4:4 has.
const StreamCase kStreams[] = {
    {"cif-baseline", "352x288", "-profile:v baseline -pix_fmt yuv420p"},
    {"1080-main", "1920x1080", "-profile:v main -pix_fmt yuv420p"},  // coded 1088, cropped
    {"1080-interlaced", "1920x1080", "-pix_fmt yuv420p -flags +ildct+ilme -x264-params interlaced=1"},
    {"576-interlaced", "720x576", "-pix_fmt yuv420p -flags +ildct+ilme -x264-params interlaced=1"},
    {"1080-422", "1920x1080", "-profile:v high422 -pix_fmt yuv422p"},
    {"1080-422-interlaced", "1920x1080", "-pix_fmt yuv422p -flags +ildct+ilme -x264-params interlaced=1"},
    {"odd-444", "351x287", "-pix_fmt yuv444p"},
    {"scaling-matrix", "640x360", "-pix_fmt yuv420p -x264-params cqm=jvt"},
};

// One x264 frame per case, made in one ffmpeg run (its start-up is the slow part),
// each measured by ffprobe.
class H264SpsStreams : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The process id keeps test runs going on at the same time from overwriting each other's
        // files.
        std::string base = std::string(ZEVO_ARTIFACT_DIR) + "/sps-" + std::to_string(getpid()) + "-";
        std::string command = "ffmpeg -nostdin -v error -y";
        // Inputs are added in table order, so the number given to -map below picks the input of
        // the same row.
        for (const StreamCase& c : kStreams) command += std::string(" -f lavfi -i testsrc=size=") + c.size + ":rate=25";
        int index = 0;
        for (const StreamCase& c : kStreams)
            command += " -map " + std::to_string(index++) + " -frames:v 1 -c:v libx264 -preset ultrafast " + c.options +
                       " -f h264 '" + base + c.name + ".h264'";
        int status = 0;
        std::string output = RunCommand(command + " 2>&1", &status);
        if (status != 0) {
            // Only recorded here; SetUp asserts on it before each test, so the reason shows up in
            // every failure.
            failure = "ffmpeg could not make the test streams (package ffmpeg): " + output;
            return;
        }
        for (const StreamCase& c : kStreams) {
            Encoded stream;
            stream.name = c.name;
            std::string path = base + c.name + ".h264";
            // The csv output without a section name is plain "352,288", which sscanf splits below.
            std::string probed = RunCommand(
                "ffprobe -v error -select_streams v:0 -show_entries stream=width,height -of csv=p=0 '" + path + "'",
                &status);
            // The loop goes on after a failure so that the remaining files are still removed.
            if (status != 0 || std::sscanf(probed.c_str(), "%d,%d", &stream.width, &stream.height) != 2)
                failure = "ffprobe failed on " + path + " (package ffmpeg): " + probed;
            std::ifstream in(path, std::ios::binary);
            stream.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            unlink(path.c_str());
            streams.push_back(stream);
        }
    }

    void SetUp() override { ASSERT_TRUE(failure.empty()) << failure; }

    static const Encoded& Stream(const std::string& name) {
        for (const Encoded& s : streams)
            if (s.name == name) return s;
        // An unknown name gives a stream without bytes, which the callers' assertions on the size
        // catch. It is static because a reference to it is returned.
        static Encoded none;
        return none;
    }

    static std::vector<Encoded> streams;
    static std::string failure;
};

std::vector<Encoded> H264SpsStreams::streams;
std::string H264SpsStreams::failure;

TEST_F(H264SpsStreams, SizesAgreeWithFfprobe) {
    for (const Encoded& stream : streams) {
        ASSERT_FALSE(stream.bytes.empty()) << stream.name;
        int width = 0;
        int height = 0;
        // The results start at 0, so a parser that returned 1 without setting them would fail the
        // comparisons below.
        EXPECT_EQ(ParseH264SpsSize(stream.bytes.data(), static_cast<int>(stream.bytes.size()), &width, &height), 1)
            << stream.name;
        EXPECT_EQ(width, stream.width) << stream.name;
        EXPECT_EQ(height, stream.height) << stream.name;
    }
}

TEST_F(H264SpsStreams, OnlyTheFirst256BytesBeforeAnIdrSliceCount) {
    const Encoded& stream = Stream("cif-baseline");
    ASSERT_FALSE(stream.bytes.empty());
    int width = 0;
    int height = 0;

    // The filler has no zero bytes and so cannot form a start code; 300 of them push the real
    // stream beyond the 256 bytes searched.
    std::vector<uint8_t> late(300, 0xAB);
    late.insert(late.end(), stream.bytes.begin(), stream.bytes.end());
    EXPECT_EQ(ParseH264SpsSize(late.data(), static_cast<int>(late.size()), &width, &height), 0);

    // 0x65 & 0x1F is 5, an IDR slice, so the search stops before it gets to the valid parameter
    // set behind it.
    std::vector<uint8_t> afterIdr = {0, 0, 0, 1, 0x65, 0x88, 0x84};
    afterIdr.insert(afterIdr.end(), stream.bytes.begin(), stream.bytes.end());
    EXPECT_EQ(ParseH264SpsSize(afterIdr.data(), static_cast<int>(afterIdr.size()), &width, &height), 0);

    // With 100 bytes of filler the parameter set still lies inside the window and must be found.
    std::vector<uint8_t> early(100, 0xAB);
    early.insert(early.end(), stream.bytes.begin(), stream.bytes.end());
    EXPECT_EQ(ParseH264SpsSize(early.data(), static_cast<int>(early.size()), &width, &height), 1);
    EXPECT_EQ(width, 352);
    EXPECT_EQ(height, 288);
}

// Cuts the stream at each length from 0 to 256. A cut may be refused or, once the cropping fields
// are complete, accepted, but an accepted one must give the full stream's size.
TEST_F(H264SpsStreams, EveryCutOfTheStreamIsSafe) {
    const Encoded& stream = Stream("1080-422-interlaced");
    // Makes sure that begin() + length stays inside the stream for every cut.
    ASSERT_GT(stream.bytes.size(), 256u);
    for (int length = 0; length <= 256; ++length) {
        // A copy of exactly this length, so that a read past the cut leaves the vector instead of
        // finding the rest of the stream.
        std::vector<uint8_t> cut(stream.bytes.begin(), stream.bytes.begin() + length);
        int width = -1;
        int height = -1;
        if (ParseH264SpsSize(cut.data(), length, &width, &height) == 1) {
            EXPECT_EQ(width, 1920) << length;
            EXPECT_EQ(height, 1080) << length;
        }
    }
}

TEST(H264Sps, HandMadeMainProfileParameterSet) {
    // profile 77, level 40; sps_id 0, log2_max_frame_num 0, poc type 0 (lsb 0), 1 ref frame,
    // no gaps, width 119+1 MBs, height 67+1 map units, frame_mbs_only, direct 8x8,
    // cropping with bottom offset 4: coded 1920x1088, shown 1920x1080.
    std::string bits =
        "1"
        "1"
        "1"
        "1"
        "010"
        "0"
        "0000001111000"
        "0000001000100"
        "1"
        "1"
        "1"
        "1"
        "1"
        "1"
        "00101"
        "1";
    // Start code, NAL header (0x67 & 0x1F is 7, a parameter set), profile, flags and level. The
    // finished bytes have no two zeros in a row after the start code, so nothing needs escaping.
    std::vector<uint8_t> sps = {0, 0, 0, 1, 0x67, 77, 0x40, 40};
    for (size_t i = 0; i < bits.size(); i += 8) {
        std::string byte = bits.substr(i, 8);
        // Pads on the right because bits are read from the top: the last group "001011" becomes
        // 00101100.
        byte.resize(8, '0');
        sps.push_back(static_cast<uint8_t>(std::stoi(byte, nullptr, 2)));
    }
    int width = 0;
    int height = 0;
    ASSERT_EQ(ParseH264SpsSize(sps.data(), static_cast<int>(sps.size()), &width, &height), 1);
    EXPECT_EQ(width, 1920);
    EXPECT_EQ(height, 1080);
}

TEST(BitReader, ExpGolombNumbers) {
    // ue: 1 -> 0, 010 -> 1, 011 -> 2, 00100 -> 3, 00111 -> 6; then se of 00101 (k=4) -> -2
    const uint8_t data[] = {0b10100110, 0b01000011, 0b10010100};
    // The six numbers take 1 + 3 + 3 + 5 + 5 + 5 = 22 of the 24 bits.
    CBitReader reader(data, sizeof data);
    EXPECT_EQ(reader.ReadUe(), 0u);
    EXPECT_EQ(reader.ReadUe(), 1u);
    EXPECT_EQ(reader.ReadUe(), 2u);
    EXPECT_EQ(reader.ReadUe(), 3u);
    EXPECT_EQ(reader.ReadUe(), 6u);
    EXPECT_EQ(reader.ReadSe(), -2);
    EXPECT_FALSE(reader.Overrun());
    // Asking for no bits must not count as an overrun.
    EXPECT_EQ(reader.ReadBits(0), 0u);
    EXPECT_EQ(reader.ReadBits(8), 0u);  // only 2 bits were left
    EXPECT_TRUE(reader.Overrun());

    // ReadUe gives up at the 32nd zero, with 8 of the 40 bits still unread: the length limit ends
    // it, not the end of the data.
    const uint8_t zeros[5] = {};
    CBitReader endless(zeros, sizeof zeros);
    EXPECT_EQ(endless.ReadUe(), 0u);
    EXPECT_TRUE(endless.Overrun());
}

// Appends `value` as an unsigned Exp-Golomb code.
void PutUe(std::string& bits, uint32_t value) {
    std::string code;
    // Builds value + 1 in binary, then puts one zero fewer than its digits in front: 4 gives 101
    // and so 00101. In 64 bits the largest value plus one does not wrap to 0, which would leave
    // the code empty.
    for (uint64_t v = uint64_t{value} + 1; v != 0; v >>= 1) code.insert(code.begin(), (v & 1) ? '1' : '0');
    bits += std::string(code.size() - 1, '0') + code;
}

// A main-profile parameter set announcing `widthMbs` x `mapUnits` macroblocks (a camera
// may announce anything), as an Annex B buffer with emulation prevention.
std::vector<uint8_t> HostileSps(uint32_t widthMbs, uint32_t mapUnits, bool frameMbsOnly) {
    std::string bits;
    PutUe(bits, 0);  // seq_parameter_set_id
    PutUe(bits, 0);  // log2_max_frame_num_minus4
    PutUe(bits, 0);  // pic_order_cnt_type
    PutUe(bits, 0);  // log2_max_pic_order_cnt_lsb_minus4
    PutUe(bits, 1);  // max_num_ref_frames
    bits += "0";     // gaps
    // The stream stores sizes minus one, so both arguments must be at least 1.
    PutUe(bits, widthMbs - 1);
    PutUe(bits, mapUnits - 1);
    bits += frameMbsOnly ? "1" : "00";  // frame_mbs_only, then mb_adaptive_frame_field
    bits += "1";                        // direct_8x8_inference
    bits += "0";                        // no cropping
    bits += "0";                        // no VUI
    bits += "1";                        // stop bit
    // Profile 77 has no chroma fields, so the bits above follow these three bytes directly.
    std::vector<uint8_t> raw = {77, 0x40, 51};
    for (size_t i = 0; i < bits.size(); i += 8) {
        std::string byte = bits.substr(i, 8);
        byte.resize(8, '0');
        raw.push_back(static_cast<uint8_t>(std::stoi(byte, nullptr, 2)));
    }
    std::vector<uint8_t> sps = {0, 0, 0, 1, 0x67};
    int zeros = 0;
    for (uint8_t byte : raw) {
        // Puts a 03 before any byte from 0 to 3 that follows two zeros: 00 00 01 is sent as 00 00
        // 03 01, which Unescape reverses. Without it, a run of zeros in the fields could look like
        // a start code.
        if (zeros == 2 && byte <= 3) {
            sps.push_back(3);
            zeros = 0;
        }
        sps.push_back(byte);
        zeros = byte == 0 ? zeros + 1 : 0;
    }
    return sps;
}

TEST(H264Sps, SizesBeyondTheLevelsAreRefused) {
    // H.264's largest level holds 139,264 macroblocks per picture; no side may pass 8192.
    const struct {
        // Rows near the limits isolate one check each: 512 x 272 is exactly 139,264 macroblocks,
        // 512 x 273 breaks only the area limit, and 513 x 16 only the side limit. Interlaced, 137
        // map units are 274 rows.
        uint32_t widthMbs, mapUnits;
        bool frameMbsOnly;
        int width, height;  // 0: refused
    } cases[] = {
        {1000, 1000, true, 0, 0},       // 16000x16000: 1.5 GB of pictures in one cell
        {512, 272, true, 8192, 4352},   // exactly the largest level
        {512, 273, true, 0, 0},         // one row of macroblocks more
        {513, 16, true, 0, 0},          // 8208 wide
        {16, 513, true, 0, 0},          // 8208 high
        {512, 136, false, 8192, 4352},  // interlaced: two fields of 136 rows
        {512, 137, false, 0, 0},        // interlaced, one pair of rows more
        {1024, 1024, false, 0, 0},      // interlaced, far beyond
        {120, 68, true, 1920, 1088},    // an ordinary camera
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> sps = HostileSps(c.widthMbs, c.mapUnits, c.frameMbsOnly);
        int width = 0, height = 0;
        int found = ParseH264SpsSize(sps.data(), static_cast<int>(sps.size()), &width, &height);
        // An expected width of 0 marks a refused case; the text names the row, as they share one
        // loop.
        EXPECT_EQ(found, c.width != 0 ? 1 : 0) << c.widthMbs << "x" << c.mapUnits;
        if (found == 1) {
            EXPECT_EQ(width, c.width);
            EXPECT_EQ(height, c.height);
        }
    }
}

}  // namespace
