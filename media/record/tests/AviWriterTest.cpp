// The AVI writer against ffprobe, ffmpeg and mediainfo (read, decoded and
// copied into other containers without a warning), and its header and index
// read back byte by byte.
#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <sstream>

#include "TestMedia.h"
#include "record/CH264ToAvi.h"
#include "stream/ZFrameHeader.h"

namespace {

// Copied because the offset may not be aligned. AVI numbers are little-endian and are taken in the
// machine's own order, so the tests expect a little-endian machine. The caller sees to it that
// four bytes are there.
uint32_t U32At(const Bytes& file, size_t offset) {
    uint32_t value = 0;
    std::memcpy(&value, file.data() + offset, 4);
    return value;
}

// Runs a tool and returns what it printed. It uses EXPECT because ASSERT needs a void function, so
// after a wrong status the test goes on with the output it got.
std::string Tool(const std::string& command, int expectedStatus = 0) {
    int status = 0;
    std::string out = RunCommand(command, &status);
    EXPECT_EQ(status, expectedStatus) << command << "\n" << out;
    return out;
}

int Write(IZRecordMKV& writer, const Bytes& frame) { return writer.WriteFrame(frame.data(), int(frame.size())); }

// Pictures 320x240 with, when `sound` is not empty, 40 ms of its A-law after each.
void WriteAvi(const std::string& file, const std::vector<Bytes>& units, const Bytes& sound) {
    CH264ToAvi writer;
    ASSERT_EQ(writer.Open(file.c_str(), "wb+"), 0);
    std::vector<Bytes> video = WrapVideo(units, 1, 320, 240);
    for (size_t i = 0; i < video.size(); ++i) {
        // WriteFrame returns the payload's size, without the frame header.
        ASSERT_EQ(Write(writer, video[i]), int(units[i].size()));
        if (sound.empty()) continue;
        // Picture i takes bytes i x 320 up to the next 320, so `sound` must hold 320 bytes for
        // each picture: 16000 for 50.
        Bytes chunk(sound.begin() + long(i * 320), sound.begin() + long(i * 320 + 320));
        ASSERT_EQ(Write(writer, WrapFrame(chunk, uint32_t(i + 1), kZFrameTypeAudio, kZFrameCodecPcma, 8000, 0)), 320);
    }
    EXPECT_EQ(writer.Close(), 0);
}

}  // namespace

// Gives each test its own temporary folder and the paths of the sources. The source files exist
// only after MakeSources.
class AviWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // MissingProgram returns "" when the program is there; otherwise its text shows up in the
        // failure.
        ASSERT_EQ(MissingProgram("/usr/bin/ffmpeg", "ffmpeg"), "");
        ASSERT_EQ(MissingProgram("/usr/bin/mediainfo", "mediainfo"), "");
    }
    // The sources of a recording: 50 pictures of 320 x 240 (m_h264, and as
    // access units) and 2 s of a 440 Hz tone in A-law (m_alaw).
    void MakeSources(std::vector<Bytes>& units) {
        // A failed ASSERT leaves just this method, so callers wrap it in ASSERT_NO_FATAL_FAILURE
        // to stop as well.
        ASSERT_EQ(MakeH264(m_h264, 320, 240, 50), "");
        Tool("/usr/bin/ffmpeg -nostdin -v error -f lavfi -i sine=frequency=440:sample_rate=8000 -t 2 -ac 1 -f alaw '" +
             m_alaw + "'");
        units = SplitAccessUnits(ReadFileBytes(m_h264));
        ASSERT_EQ(units.size(), 50u);
    }
    // Declared before the two paths, because members are initialised in order of declaration and
    // both paths ask it for a file name.
    TempFolder m_folder{"avi"};
    const std::string m_h264 = m_folder.File("source.h264");
    const std::string m_alaw = m_folder.File("source.alaw");
};

TEST_F(AviWriterTest, ToolsReadBothStreamsAndGetThePayloadsBack) {
    std::vector<Bytes> units;
    ASSERT_NO_FATAL_FAILURE(MakeSources(units));
    Bytes sound = ReadFileBytes(m_alaw);

    std::string file = m_folder.File("rec.avi");
    WriteAvi(file, units, sound);
    // WriteAvi used 320 bytes per picture, so the expected sound is cut to 16000 bytes, whatever
    // the source holds beyond that.
    Bytes videoBytes, soundBytes(sound.begin(), sound.begin() + long(units.size() * 320));
    for (const Bytes& unit : units) videoBytes.insert(videoBytes.end(), unit.begin(), unit.end());

    std::string streams = Tool(
        "/usr/bin/ffprobe -v error -show_entries stream=codec_name,width,height,sample_rate"
        " -of compact '" +
        file + "' 2>&1");
    EXPECT_NE(streams.find("codec_name=h264|width=320|height=240"), std::string::npos) << streams;
    EXPECT_NE(streams.find("codec_name=pcm_alaw|sample_rate=8000"), std::string::npos) << streams;
    // Matches "Error" as well as "error".
    EXPECT_EQ(streams.find("rror"), std::string::npos) << streams;

    // One line per video packet, in file order, starting with "K" for a key frame. The line's
    // number is therefore the picture's index.
    std::string flags =
        Tool("/usr/bin/ffprobe -v error -select_streams v -show_entries packet=flags -of csv=p=0 '" + file + "'");
    std::istringstream lines(flags);
    std::string line;
    std::vector<size_t> keys;
    for (size_t i = 0; std::getline(lines, line); ++i)
        if (!line.empty() && line[0] == 'K') keys.push_back(i);
    EXPECT_EQ(keys, (std::vector<size_t>{0, 25}));

    // Copied out without re-encoding, the payloads must come back byte for byte.
    Tool("/usr/bin/ffmpeg -nostdin -v error -i '" + file + "' -map 0:v -c:v copy -f h264 '" +
         m_folder.File("back.h264") + "'");
    // Compared inside EXPECT_TRUE so that a mismatch does not print both files.
    EXPECT_TRUE(ReadFileBytes(m_folder.File("back.h264")) == videoBytes) << "video payloads differ";
    Tool("/usr/bin/ffmpeg -nostdin -v error -i '" + file + "' -map 0:a -c:a copy -f alaw '" +
         m_folder.File("back.alaw") + "'");
    EXPECT_TRUE(ReadFileBytes(m_folder.File("back.alaw")) == soundBytes) << "audio payloads differ";

    std::string info = Tool("/usr/bin/mediainfo '" + file + "' 2>&1");
    EXPECT_NE(info.find("AVC"), std::string::npos) << info;
    EXPECT_NE(info.find("A-Law"), std::string::npos) << info;
    EXPECT_NE(info.find("320 pixels"), std::string::npos) << info;

    Bytes bytes = ReadFileBytes(file);
    // The RIFF size leaves out its own 8 bytes, the tag and the size field.
    EXPECT_EQ(U32At(bytes, 4), bytes.size() - 8);
    // The main header's data starts at 32: after RIFF, size and "AVI " (12), LIST, size and "hdrl"
    // (12), "avih" and its size (8). The frame time is its first field, and 48 and 56 lie 16 and
    // 24 bytes further on.
    EXPECT_EQ(U32At(bytes, 32), 40000u) << "microseconds per frame from the key-frame interval";
    EXPECT_EQ(U32At(bytes, 48), 100u) << "chunks of both streams";
    EXPECT_EQ(U32At(bytes, 56), 2u) << "streams";
    // Length field of the video stream header, whose data starts at 108: 108 + 32 = 140.
    EXPECT_EQ(U32At(bytes, 140), 50u);
    // The video stream's list starts at 88 and takes 8 + 116 bytes, so the sound stream's list
    // begins at 212.
    EXPECT_EQ(std::string(bytes.begin() + 212, bytes.begin() + 216), "LIST");
    // The sound stream's length, 32 bytes into its header at 232. It counts chunks, one per
    // picture, not samples.
    EXPECT_EQ(U32At(bytes, 264), 50u);
    // First byte of the sound format, the format tag; 6 is A-law in WAVE files.
    EXPECT_EQ(bytes[296], 6) << "A-law";
}

// What the tools make of a recording with and without sound: ffprobe reads
// it, ffmpeg decodes it and copies it into another container (MP4 holds no
// A-law, so one with sound goes to Matroska), and none of them says more than
// it says of ffmpeg's own AVI of the same streams (where ffmpeg guesses the
// layout of mono sound and a copy finds no presentation times).
TEST_F(AviWriterTest, ToolsTakeEveryRecordingAsTheyTakeFfmpegsOwn) {
    std::vector<Bytes> units;
    ASSERT_NO_FATAL_FAILURE(MakeSources(units));
    // One recording to compare. `streams` is the exact text ffprobe must print, and `copy` is the
    // extension that picks the container for the copy.
    struct Case {
        const char* name;
        Bytes sound;
        std::string soundInput;  // the same sound as ffmpeg's input
        const char* streams;
        const char* copy;
    } cases[] = {
        {"silent", {}, "", "h264\n", ".mp4"},
        {"sound", ReadFileBytes(m_alaw), " -f alaw -ar 8000 -ac 1 -i '" + m_alaw + "'", "h264\npcm_alaw\n", ".mkv"},
    };
    // What a tool prints, without the addresses of its objects.
    auto said = [](const std::string& command) {
        // ffmpeg tags its messages with an object address, as in "[avi @ 0x55d0]", which changes
        // from run to run and would spoil the comparison. Error output is merged in so that
        // warnings are compared too.
        return std::regex_replace(Tool(command + " 2>&1"), std::regex(" @ 0x[0-9a-f]+"), "");
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string ours = m_folder.File(std::string(c.name) + ".avi");
        WriteAvi(ours, units, c.sound);
        const std::string theirs = m_folder.File(std::string(c.name) + "-ffmpeg.avi");
        // The rate stands before -i because the elementary stream has no times of its own.
        Tool("/usr/bin/ffmpeg -nostdin -v error -r 25 -i '" + m_h264 + "'" + c.soundInput + " -c copy '" + theirs +
             "'");
        for (const std::string& file : {ours, theirs}) {
            // At warning level any message would be part of the output, so equality with the bare
            // stream list also proves silence.
            EXPECT_EQ(said("/usr/bin/ffprobe -v warning -show_entries stream=codec_name -of csv=p=0 '" + file + "'"),
                      c.streams)
                << file;
        }
        // Decodes everything and throws the result away; what counts is the messages.
        EXPECT_EQ(said("/usr/bin/ffmpeg -nostdin -v warning -i '" + ours + "' -f null -"),
                  said("/usr/bin/ffmpeg -nostdin -v warning -i '" + theirs + "' -f null -"));
        EXPECT_EQ(said("/usr/bin/ffmpeg -nostdin -v warning -i '" + ours + "' -c copy '" + ours + c.copy + "'"),
                  said("/usr/bin/ffmpeg -nostdin -v warning -i '" + theirs + "' -c copy '" + theirs + c.copy + "'"));
        // -count_frames decodes the copy, so the 50 are pictures that could be decoded, not a
        // number read from a header.
        EXPECT_EQ(Tool("/usr/bin/ffprobe -v error -count_frames -select_streams v -show_entries stream=nb_read_frames"
                       " -of csv=p=0 '" +
                       ours + c.copy + "' 2>&1"),
                  "50\n");
    }
    // Converted as a user would, without saying how.
    Tool("/usr/bin/ffmpeg -nostdin -v error -i '" + m_folder.File("silent.avi") + "' '" +
         m_folder.File("converted.mp4") + "' 2>&1");
}

// Writes two pictures, the smallest recording with both a key and another frame, and checks the
// layout by offset. The refused frames before and between must leave no trace, which the exact
// file size proves.
TEST_F(AviWriterTest, HeaderAndIndexOfASmallRecording) {
    std::string file = m_folder.File("small.avi");
    CH264ToAvi writer;
    ASSERT_EQ(writer.Open(file.c_str(), "wb+"), 0);
    Bytes keyPayload = {0, 0, 0, 1, 0x65, 0x88, 0x84};  // odd length: one pad byte follows
    Bytes otherPayload = {0, 0, 0, 1, 0x41, 0x9A};
    // A frame that is passed over returns 0, which sets it apart from -1 for a failure. The next
    // two are passed over as well.
    EXPECT_EQ(Write(writer, WrapFrame(otherPayload, 1, kZFrameTypeVideo, kZFrameCodecH264, 64, 48)), 0)
        << "before the first key frame";
    EXPECT_EQ(Write(writer, WrapFrame(keyPayload, 2, kZFrameTypeVideo, kZFrameCodecMpeg4, 64, 48)), 0)
        << "video other than H.264";
    EXPECT_EQ(Write(writer, WrapFrame({0, 0, 1, 0x65}, 2, kZFrameTypeVideoKey, kZFrameCodecH264, 64, 48)), 0)
        << "payload under 5 bytes";
    Bytes key = WrapFrame(keyPayload, 2, kZFrameTypeVideoKey, kZFrameCodecH264, 64, 48);
    // The header announces 7 payload bytes and the length given leaves room for 6. The same frame
    // is accepted right after, so the refusal does not end the recording.
    EXPECT_EQ(writer.WriteFrame(key.data(), int(key.size()) - 1), -1) << "payload length past the length given";
    EXPECT_EQ(Write(writer, key), 7);
    // Number 9 follows 2, so there are no neighbours to measure a frame time from, and the header
    // falls back to 40000.
    EXPECT_EQ(Write(writer, WrapFrame(otherPayload, 9, kZFrameTypeVideo, kZFrameCodecH264, 64, 48)), 6);
    // The end-of-stream frame adds no chunk.
    EXPECT_EQ(Write(writer, WrapFrame({}, 10, kZFrameTypeEndOfStream, 0, 0, 0)), 0);
    EXPECT_EQ(writer.Close(), 0);
    // A second Close does nothing and still succeeds.
    EXPECT_EQ(writer.Close(), 0);

    Bytes bytes = ReadFileBytes(file);
    // Header 326, key chunk 8 + 7 + 1 pad, other chunk 8 + 6, index header 8, two index entries of
    // 16: 396 bytes.
    ASSERT_EQ(bytes.size(), 326u + 16 + 14 + 8 + 32);
    // Counted from offset 20, so the list ends at 314, where the movi list starts.
    EXPECT_EQ(U32At(bytes, 16), 294u) << "hdrl list size";
    EXPECT_EQ(U32At(bytes, 32), 40000u) << "no two consecutive frames: 25 per second";
    EXPECT_EQ(U32At(bytes, 56), 1u) << "no sound: the video stream alone";
    EXPECT_EQ(U32At(bytes, 64), 64u);
    EXPECT_EQ(U32At(bytes, 68), 48u);
    // "strl" 4, stream header 8 + 56, format 8 + 40: 116.
    EXPECT_EQ(U32At(bytes, 92), 116u) << "video stream list size";
    EXPECT_EQ(std::string(bytes.begin() + 164, bytes.begin() + 168), "strf");
    EXPECT_EQ(U32At(bytes, 168), 40u) << "a plain BITMAPINFOHEADER";
    EXPECT_EQ(U32At(bytes, 172), 40u);
    EXPECT_EQ(std::string(bytes.begin() + 212, bytes.begin() + 216), "JUNK") << "in the sound stream's place";
    // 212 + 8 + 94 = 314: the filler is as long as the sound stream's list would be, so movi
    // starts at the same offset with and without sound.
    EXPECT_EQ(U32At(bytes, 216), 94u);
    EXPECT_EQ(std::string(bytes.begin() + 322, bytes.begin() + 326), "movi");
    size_t index = 326 + 8 + 8 + 8 + 6;  // the key chunk with its pad byte, then the other
    EXPECT_EQ(std::string(bytes.begin() + long(index), bytes.begin() + long(index) + 4), "idx1");
    EXPECT_EQ(U32At(bytes, index + 4), 32u);
    // The size counts the "movi" tag and both chunks: 4 + 16 + 14 = 34.
    EXPECT_EQ(U32At(bytes, 318), index - 326 + 4) << "movi list size";
    // An index entry is tag, flags, offset and size, 4 bytes each. The first starts at index + 8,
    // the second at index + 24.
    EXPECT_EQ(U32At(bytes, index + 8 + 4), 0x10u) << "key flag";
    EXPECT_EQ(U32At(bytes, index + 8 + 8), 326u) << "the first chunk's offset";
    EXPECT_EQ(U32At(bytes, index + 8 + 12), 7u) << "size without the pad byte";
    // The second chunk starts after the padded first one: 326 + 16 = 342. Offsets count from the
    // start of the file.
    EXPECT_EQ(U32At(bytes, index + 24 + 8), 342u);

    std::string probe =
        Tool("/usr/bin/ffprobe -v error -show_entries stream=codec_name -of csv=p=0 '" + file + "' 2>&1");
    EXPECT_NE(probe.find("h264"), std::string::npos) << probe;
}

// The folder "missing" does not exist and Open does not create it. Writing then returns -1, not
// the 0 of a frame passed over, while Close still succeeds.
TEST_F(AviWriterTest, AFileThatCannotBeOpenedFailsEveryWrite) {
    CH264ToAvi writer;
    EXPECT_EQ(writer.Open(m_folder.File("missing/rec.avi").c_str(), "wb+"), -1);
    Bytes key = WrapFrame({0, 0, 0, 1, 0x65, 1}, 1, kZFrameTypeVideoKey, kZFrameCodecH264, 64, 48);
    EXPECT_EQ(Write(writer, key), -1);
    EXPECT_EQ(writer.Close(), 0);
}
