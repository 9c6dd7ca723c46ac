// The Matroska writer against real tools: mkvinfo and mkvmerge read the
// structure, ffmpeg decodes the pictures and the sound.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <regex>
#include <sstream>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "TestMedia.h"
#include "recordmkv/CZRecordMKV.h"
#include "stream/ZFrameHeader.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr int kFrames = 100;         // 4 s at 25 per second
constexpr size_t kAudioBytes = 320;  // 40 ms of G.711 at 8000 per second

// Test media made once: a four-slice H.264 stream and A-law and µ-law sound of the same length.
struct Media {
    // Declared first because the paths below are built from it, and members are initialised in the
    // order of declaration.
    TempFolder folder{"mkv-media"};
    std::string h264 = folder.File("source.h264");
    std::string alaw = folder.File("source.alaw");
    std::string ulaw = folder.File("source.ulaw");
    std::vector<Bytes> units;
    Bytes alawBytes, ulawBytes;
    std::string error;

    // Fatal gtest assertions cannot be used in a constructor, so failures are gathered in the
    // error text, which SetUp checks before each test body.
    Media() {
        error = MissingProgram("/usr/bin/ffmpeg", "ffmpeg") + MissingProgram("/usr/bin/mkvinfo", "mkvtoolnix");
        if (!error.empty()) return;
        int status = 0;
        // A fixed interval of 25 with scene cuts off puts key frames at pictures 0, 25, 50 and 75,
        // which the cluster and cue counts rely on. Without B-frames the pictures are coded in
        // display order, so their times only rise. Four slices make each picture several NAL
        // units.
        std::string out = RunCommand(
            "/usr/bin/ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=320x240:rate=25"
            " -frames:v 100 -c:v libx264 -preset ultrafast -bf 0 -pix_fmt yuv420p"
            " -x264-params aud=1:keyint=25:min-keyint=25:scenecut=0:slices=4:sliced-threads=0"
            " -threads 1 -f h264 '" +
                h264 + "' 2>&1",
            &status);
        for (const char* law : {"alaw", "mulaw"}) {
            std::string path = std::string(law) == "alaw" ? alaw : ulaw;
            out += RunCommand(
                "/usr/bin/ffmpeg -nostdin -v error -y -f lavfi -i sine=frequency=440:sample_rate=8000"
                " -t 4 -ac 1 -f " +
                    std::string(law) + " '" + path + "' 2>&1",
                &status);
        }
        // At this log level ffmpeg prints nothing on success, so any output from the three runs
        // counts as the error.
        if (!out.empty()) error = out;
        units = SplitAccessUnits(ReadFileBytes(h264));
        alawBytes = ReadFileBytes(alaw);
        ulawBytes = ReadFileBytes(ulaw);
    }
};

const Media& TheMedia() {
    // Built on the first call and then shared, so ffmpeg makes the media once per test process.
    static Media media;
    return media;
}

Bytes AudioFrame(const Bytes& sound, size_t index, uint32_t codec) {
    // The caller must make sure the whole chunk exists: index 2 takes bytes 640 to 959, and
    // nothing here checks the end of the sound.
    Bytes chunk(sound.begin() + long(index * kAudioBytes), sound.begin() + long((index + 1) * kAudioBytes));
    return WrapFrame(chunk, uint32_t(index), kZFrameTypeAudio, codec, 8000, 0);
}

int Write(IZRecordMKV& writer, const Bytes& frame) { return writer.WriteFrame(frame.data(), int(frame.size())); }

// Writes video frame n and then the audio of the same 40 ms, for every n.
// Sound starts with video frame `firstAudio`.
void WriteRecording(const std::string& path, uint32_t audioCodec, size_t firstAudio = 0) {
    const Media& media = TheMedia();
    CZRecordMKV writer;
    RecordWriterParam param{kWidth, kHeight, 8000.0f};
    writer.SetParam(&param);
    // A failed ASSERT leaves only this helper; the calling test still goes on to its own checks.
    ASSERT_EQ(writer.Open(path.c_str(), "wb+"), 0);
    const Bytes& sound = audioCodec == kZFrameCodecPcma ? media.alawBytes : media.ulawBytes;
    std::vector<Bytes> video = WrapVideo(media.units, 0, kWidth, kHeight);
    for (size_t i = 0; i < video.size(); ++i) {
        ASSERT_GT(Write(writer, video[i]), 0) << "video frame " << i;
        // The second condition drops a last chunk that is not complete. Four seconds at 8000 bytes
        // per second are 32000 bytes, just enough for 100 chunks of 320.
        if (i >= firstAudio && (i + 1) * kAudioBytes <= sound.size()) {
            ASSERT_EQ(Write(writer, AudioFrame(sound, i, audioCodec)), int(kAudioBytes * 2)) << "audio frame " << i;
        }
    }
    EXPECT_EQ(writer.Close(), 0);
}

std::string RunTool(const std::string& command) {
    int status = 0;
    std::string out = RunCommand(command, &status);
    // Not fatal, so the output is still returned and the caller's checks can show more of what
    // went wrong.
    EXPECT_EQ(status, 0) << command << "\n" << out;
    return out;
}

// Seconds of an mkvinfo time "hh:mm:ss.nnnnnnnnn".
double Seconds(const std::string& text) {
    int h = 0, m = 0;
    double s = 0;
    // "00:01:02.500000000" gives 62.5. Text that does not parse leaves the zeros in place and
    // reads as time 0.
    std::sscanf(text.c_str(), "%d:%d:%lf", &h, &m, &s);
    return h * 3600 + m * 60 + s;
}

size_t Count(const std::string& text, const std::string& what) {
    size_t count = 0;
    // The search moves on by one character only, so overlapping matches count too; the phrases
    // searched for here cannot overlap themselves.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
    return count;
}

std::vector<double> Column(const std::string& csv) {
    std::vector<double> values;
    std::istringstream lines(csv);
    std::string line;
    while (std::getline(lines, line))
        if (!line.empty()) values.push_back(std::atof(line.c_str()));
    return values;
}

}  // namespace

class MatroskaWriterTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test works on media that
    // was not made.
    void SetUp() override { ASSERT_EQ(TheMedia().error, "") << "test media could not be made"; }
    TempFolder m_folder{"mkv"};
};

TEST_F(MatroskaWriterTest, ToolsReadTheTracksAndStructure) {
    std::string file = m_folder.File("rec.mkv");
    WriteRecording(file, kZFrameCodecPcma);

    std::string json = RunTool("/usr/bin/mkvmerge -J '" + file + "'");
    EXPECT_NE(json.find("\"pixel_dimensions\": \"320x240\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"codec\": \"AVC/H.264/MPEG-4p10\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"type\": \"audio\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"audio_sampling_frequency\": 8000"), std::string::npos) << json;
    // Matches only a list with an entry, whose text starts on a new line; an empty list prints
    // differently and passes.
    EXPECT_EQ(json.find("\"errors\": [\n    \""), std::string::npos) << json;

    std::string info = RunTool("/usr/bin/mkvinfo -v '" + file + "' 2>&1");
    EXPECT_EQ(info.find("ended prematurely"), std::string::npos) << info;
    // Leaving out the first letter catches both "Error" and "error".
    EXPECT_EQ(info.find("rror"), std::string::npos) << info;
    EXPECT_NE(info.find("Seek head"), std::string::npos);
    EXPECT_NE(info.find("Cues"), std::string::npos);
    EXPECT_NE(info.find("Writing application: kestrelVW"), std::string::npos);
    EXPECT_NE(info.find("Algorithm: 3 (header removal)"), std::string::npos) << info.substr(0, 4000);

    // Every cluster's timestamp is its first block's; no block lies before its cluster.
    std::regex clusterLine(R"(Cluster timestamp: (\d+:\d+:[\d.]+))");
    // Group 1 is the track, group 2 the frame count and group 3 the time. Track 1 is video.
    std::regex blockLine(R"(Block: track number (\d), (\d+) frame\(s\), timestamp (\d+:\d+:[\d.]+))");
    std::istringstream lines(info);
    std::string line;
    double cluster = -1;
    bool firstBlock = false;
    int clusters = 0, videoBlocks = 0;
    while (std::getline(lines, line)) {
        std::smatch match;
        if (std::regex_search(line, match, clusterLine)) {
            cluster = Seconds(match[1]);
            firstBlock = true;
            ++clusters;
        } else if (std::regex_search(line, match, blockLine)) {
            double block = Seconds(match[3]);
            // Video is written before the sound of the same 40 ms, and the sound is never ahead of
            // it, so the first block of each cluster is also its earliest and must carry the
            // cluster's own time.
            if (firstBlock) {
                EXPECT_DOUBLE_EQ(block, cluster) << line;
            }
            EXPECT_GE(block, cluster) << line;
            firstBlock = false;
            if (match[1] == "1") ++videoBlocks;
        }
    }
    // 100 pictures with a key frame every 25 make 4 clusters. At 40 ms per picture they start at
    // 0, 1, 2 and 3 seconds, the cue times looked for below.
    EXPECT_EQ(clusters, 4) << "a cluster per key frame once the frame interval is known";
    EXPECT_EQ(videoBlocks, kFrames);
    // At 25 pictures per second each lasts 40 ms. The last picture has no successor to measure its
    // duration against, yet must have one as well.
    EXPECT_EQ(Count(info, "Block duration: 00:00:00.040000000"), size_t(kFrames)) << "the last block's too";
    std::string all = RunTool("/usr/bin/mkvinfo -a '" + file + "' 2>&1");
    EXPECT_EQ(Count(all, "+ Cue point"), 4u) << "one per cluster, at its key frame";
    for (const char* time : {"00:00:00.000000000", "00:00:01.000000000", "00:00:02.000000000", "00:00:03.000000000"})
        EXPECT_NE(all.find(std::string("+ Cue time: ") + time), std::string::npos)
            << time << all.substr(all.size() - 1500);
}

TEST_F(MatroskaWriterTest, PicturesDecodeBitExactAndSoundMatchesTheInput) {
    const Media& media = TheMedia();
    // Both laws end up as the same kind of 16-bit PCM track, so each needs its own run to prove
    // its expansion.
    for (uint32_t codec : {kZFrameCodecPcma, kZFrameCodecPcmu}) {
        std::string file = m_folder.File("rec" + std::to_string(codec) + ".mkv");
        WriteRecording(file, codec);

        // Decoding the source stream directly gives the reference: one checksum per picture.
        std::vector<std::string> expected = FfmpegFrameMd5(media.h264);
        ASSERT_EQ(expected.size(), size_t(kFrames));
        int status = 0;
        // With -xerror ffmpeg stops at an error and reports it in its status, instead of hiding
        // damage and going on.
        std::string out = RunCommand(
            "/usr/bin/ffmpeg -nostdin -v error -xerror -i '" + file + "' -map 0:v -f framemd5 - 2>&1", &status);
        ASSERT_EQ(status, 0) << out;
        std::vector<std::string> sums;
        std::istringstream lines(out);
        std::string line;
        // Lines with # are the header. The checksum is the last field, so cutting after the last
        // space leaves timestamps and sizes out of the comparison.
        while (std::getline(lines, line))
            if (!line.empty() && line[0] != '#') sums.push_back(line.substr(line.rfind(' ') + 1));
        EXPECT_EQ(sums, expected);

        std::string law = codec == kZFrameCodecPcma ? "alaw" : "mulaw";
        std::string input = codec == kZFrameCodecPcma ? media.alaw : media.ulaw;
        // ffmpeg's own G.711 decoder makes the reference, so the writer's expansion is checked
        // sample for sample against an independent one.
        RunTool("/usr/bin/ffmpeg -nostdin -v error -y -f " + law + " -ar 8000 -ac 1 -i '" + input + "' -f s16le '" +
                m_folder.File("expected.pcm") + "'");
        RunTool("/usr/bin/ffmpeg -nostdin -v error -xerror -y -i '" + file + "' -map 0:a -f s16le '" +
                m_folder.File("got.pcm") + "'");
        Bytes expectedPcm = ReadFileBytes(m_folder.File("expected.pcm"));
        Bytes gotPcm = ReadFileBytes(m_folder.File("got.pcm"));
        EXPECT_EQ(gotPcm.size(), expectedPcm.size());
        // Compared inside EXPECT_TRUE so that a mismatch does not print both sound buffers; the
        // size check before it already reports a wrong length.
        EXPECT_TRUE(gotPcm == expectedPcm) << law;
    }
}

TEST_F(MatroskaWriterTest, StreamsStartTogetherAndPacketTimesStepAsWritten) {
    std::string file = m_folder.File("rec.mkv");
    WriteRecording(file, kZFrameCodecPcma);
    std::vector<double> starts =
        Column(RunTool("/usr/bin/ffprobe -v error -show_entries stream=start_time -of csv=p=0 '" + file + "'"));
    ASSERT_EQ(starts.size(), 2u);
    // One frame of 40 ms is the largest gap allowed between the two starts.
    EXPECT_LE(std::fabs(starts[0] - starts[1]), 0.040);

    std::string late = m_folder.File("late.mkv");
    WriteRecording(late, kZFrameCodecPcma, 5);
    starts = Column(RunTool("/usr/bin/ffprobe -v error -show_entries stream=start_time -of csv=p=0 '" + late + "'"));
    ASSERT_EQ(starts.size(), 2u);
    // Sound begins with video frame 5, and 5 times 40 ms is 200 ms. The difference is signed:
    // video is stream 0 and sound stream 1.
    EXPECT_NEAR(starts[1] - starts[0], 0.200, 1e-6) << "sound that starts 200 ms late keeps its place";

    std::vector<double> video =
        Column(RunTool("/usr/bin/ffprobe -v error -select_streams v -show_entries packet=pts_time"
                       " -of csv=p=0 '" +
                       file + "'"));
    ASSERT_EQ(video.size(), size_t(kFrames));
    for (size_t i = 0; i < video.size(); ++i) EXPECT_NEAR(video[i], 0.040 * double(i), 1e-6) << i;
    std::vector<double> audio =
        Column(RunTool("/usr/bin/ffprobe -v error -select_streams a -show_entries packet=pts_time"
                       " -of csv=p=0 '" +
                       file + "'"));
    ASSERT_FALSE(audio.empty());
    EXPECT_NEAR(audio.front(), 0.0, 1e-6);
    // For sound only the first time and a strict rise are checked; the step between packets is
    // left open.
    for (size_t i = 1; i < audio.size(); ++i) EXPECT_GT(audio[i], audio[i - 1]) << i;
}

TEST_F(MatroskaWriterTest, ResultsSkipsAndRefusals) {
    const Media& media = TheMedia();
    std::string file = m_folder.File("small.mkv");
    CZRecordMKV writer;
    // No SetParam has been called, so the default 1280x720 goes into the track template here. The
    // last check of this test expects that size, not the 320x240 of the frames or the 640x480 set
    // afterwards.
    ASSERT_EQ(writer.Open(file.c_str(), "wb+"), 0);
    RecordWriterParam later{640, 480, 8000.0f};
    writer.SetParam(&later);  // too late for this file

    Bytes key = WrapFrame(media.units[0], 1, kZFrameTypeVideoKey, kZFrameCodecH264, kWidth, kHeight);
    Bytes other = WrapFrame({0, 0, 0, 1, 0x41, 0x9A, 0x02}, 2, kZFrameTypeVideo, kZFrameCodecH264, kWidth, kHeight);
    Bytes sound = WrapFrame(Bytes(160, 0xD5), 2, kZFrameTypeAudio, kZFrameCodecPcma, 8000, 0);
    Bytes cut = key;
    cut.resize(cut.size() - 1);  // the header claims one byte more than handed over

    // Tracks are written at the first key frame, so earlier frames have nowhere to go. They are
    // skipped with 0, which tells the caller to carry on, unlike the -1 of the two malformed calls
    // that follow.
    EXPECT_EQ(Write(writer, other), 0) << "video before the first key frame";
    EXPECT_EQ(Write(writer, sound), 0) << "audio before the first key frame";
    EXPECT_EQ(writer.WriteFrame(cut.data(), int(cut.size())), -1);
    EXPECT_EQ(writer.WriteFrame(nullptr, 100), -1);
    EXPECT_GT(Write(writer, key), 0);
    // The payload is a 4-byte start code and a 3-byte unit. Stored it is a 4-byte length and 3
    // bytes, less the stripped first length byte: 4 + 3 - 1 = 6.
    EXPECT_EQ(Write(writer, other), 6) << "a single unit behind a 4-byte start code stores its length minus one";
    EXPECT_EQ(Write(writer, sound), 320) << "audio stores two bytes per sample";
    struct Skip {
        const char* what;
        Bytes frame;
    } skips[] = {
        {"payload under 5 bytes", WrapFrame({0, 0, 0, 1}, 3, kZFrameTypeVideo, kZFrameCodecH264, 1, 1)},
        {"no start code", WrapFrame({9, 9, 9, 9, 9, 9}, 3, kZFrameTypeVideo, kZFrameCodecH264, 1, 1)},
        {"video other than H.264", WrapFrame({0, 0, 0, 1, 0x41, 1}, 3, kZFrameTypeVideo, kZFrameCodecMpeg4, 1, 1)},
        {"audio other than G.711", WrapFrame({1, 2}, 3, kZFrameTypeAudio, kZFrameCodecGeneric, 1, 1)},
        {"end of record", WrapFrame({}, 3, kZFrameTypeEndOfStream, 0, 0, 0)},
    };
    // A key frame has already been stored, so each of these is skipped for its own content and not
    // for want of one.
    for (const Skip& skip : skips) EXPECT_EQ(Write(writer, skip.frame), 0) << skip.what;
    EXPECT_EQ(writer.Close(), 0);
    // The first Close dropped the packer, so the second finds nothing to finish and still returns
    // 0.
    EXPECT_EQ(writer.Close(), 0);

    std::string json = RunTool("/usr/bin/mkvmerge -J '" + file + "'");
    EXPECT_NE(json.find("\"pixel_dimensions\": \"1280x720\""), std::string::npos) << json;
}

TEST_F(MatroskaWriterTest, ReleaseRightAfterOpenLeavesAFileWithoutTracks) {
    std::string file = m_folder.File("empty.mkv");
    // Release deletes the object, so it must come from new and cannot be touched afterwards.
    IZRecordMKV* writer = new CZRecordMKV();
    ASSERT_EQ(writer->Open(file.c_str(), "wb+"), 0);
    writer->Release();
    std::string info = RunTool("/usr/bin/mkvinfo '" + file + "' 2>&1");
    EXPECT_NE(info.find("Seek head"), std::string::npos) << info;
    EXPECT_NE(info.find("Duration: 00:00:00.000000000"), std::string::npos) << info;
    // Without a key frame there are no tracks, and without clusters there is nothing for cues to
    // point at; the header, seek head and info must still be readable.
    EXPECT_EQ(info.find("Tracks"), std::string::npos) << info;
    EXPECT_EQ(info.find("Cues"), std::string::npos) << info;
}

TEST_F(MatroskaWriterTest, AFileThatCannotBeCreatedFailsEveryWrite) {
    std::string file = m_folder.File("missing-folder/rec.mkv");
    CZRecordMKV writer;
    // fopen does not create folders, so the missing parent makes the creation fail, and Open
    // passes that on.
    EXPECT_EQ(writer.Open(file.c_str(), "wb+"), -1);
    Bytes key = WrapFrame(TheMedia().units[0], 1, kZFrameTypeVideoKey, kZFrameCodecH264, kWidth, kHeight);
    EXPECT_EQ(Write(writer, key), -1);
    // The packer exists even though its file does not, so Close runs the whole finishing sequence
    // against a callback without a stream and must survive it.
    EXPECT_EQ(writer.Close(), 0);
    EXPECT_NE(access(file.c_str(), F_OK), 0);

    CZRecordMKV neverOpened;
    // Here there is no packer at all, a different path to the same -1.
    EXPECT_EQ(Write(neverOpened, key), -1);
}

TEST_F(MatroskaWriterTest, TimesThatJumpOrGoBackStayReadable) {
    const Media& media = TheMedia();
    std::string file = m_folder.File("jumps.mkv");
    CZRecordMKV writer;
    ASSERT_EQ(writer.Open(file.c_str(), "wb+"), 0);
    std::vector<Bytes> video = WrapVideo(media.units, 0, kWidth, kHeight);
    // Takes the frame by value, so the source frame keeps its own time. The header is copied out
    // and back because a byte buffer need not be aligned for it. For example, 100040 ms becomes
    // 100 seconds and 40000 microseconds.
    auto at = [](Bytes frame, uint64_t ms) {
        ZFrameHeader header;
        std::memcpy(&header, frame.data(), sizeof header);
        header.seconds = uint32_t(ms / 1000);
        header.microseconds = uint32_t(ms % 1000) * 1000;
        std::memcpy(frame.data(), &header, sizeof header);
        return frame;
    };
    // Starting at 100 seconds rather than 0 shows that block times count from the first key frame
    // and not from the raw capture time.
    uint64_t ms = 100000;
    for (int i = 0; i < 30; ++i, ms += 40) ASSERT_GT(Write(writer, at(video[size_t(i)], ms)), 0);
    // Sound alone for 70 s: no block may lie more than 32 s after its cluster's time.
    for (int i = 0; i < 1750; ++i, ms += 40) ASSERT_GT(Write(writer, at(AudioFrame(media.alawBytes, 0, 21), ms)), 0);
    // The source's clock steps back by a minute, then on.
    ms -= 60000;
    // The clock had reached 171200 ms and now resumes at 111200. That is later than the last
    // picture, at 101160, but earlier than the cluster the sound has reached, so these pictures
    // could end up before their cluster if their times were used as they are.
    for (int i = 30; i < 60; ++i, ms += 40) ASSERT_GT(Write(writer, at(video[size_t(i)], ms)), 0);
    EXPECT_EQ(writer.Close(), 0);

    std::string info = RunTool("/usr/bin/mkvinfo -v '" + file + "' 2>&1");
    EXPECT_EQ(info.find("rror"), std::string::npos) << info.substr(0, 3000);
    std::regex clusterLine(R"(Cluster timestamp: (\d+:\d+:[\d.]+))");
    // The frame count is not captured here, so the time is group 2, not group 3 as in the
    // structure test.
    std::regex blockLine(R"(Block: track number (\d), \d+ frame\(s\), timestamp (\d+:\d+:[\d.]+))");
    std::istringstream lines(info);
    std::string line;
    // Indexed by track number, so entry 0 stays unused. Starting at -1 lets a first time of 0
    // pass.
    double cluster = -1, last[3] = {-1, -1, -1};
    while (std::getline(lines, line)) {
        std::smatch match;
        if (std::regex_search(line, match, clusterLine)) {
            EXPECT_GE(Seconds(match[1]), cluster) << line;
            cluster = Seconds(match[1]);
        } else if (std::regex_search(line, match, blockLine)) {
            double block = Seconds(match[2]);
            int track = match[1] == "1" ? 1 : 2;
            EXPECT_GE(block, cluster) << line;
            // A block stores its offset from the cluster as a signed 16-bit count of milliseconds,
            // at most 32767.
            EXPECT_LE(block, cluster + 32.767) << line;
            EXPECT_GE(block, last[track]) << line;
            last[track] = block;
        }
    }
    int status = 0;
    // Decodes both streams and throws the result away; only the status and the messages matter.
    std::string out = RunCommand("/usr/bin/ffmpeg -nostdin -v error -xerror -i '" + file + "' -f null - 2>&1", &status);
    EXPECT_EQ(status, 0) << out;
}

// A recording whose writer dies before Close (killed, power lost) is still a
// Matroska file: mkvmerge identifies its tracks and ffmpeg decodes its pictures.
TEST_F(MatroskaWriterTest, ARecordingWhoseWriterIsKilledStaysReadable) {
    const Media& media = TheMedia();
    const std::string file = m_folder.File("killed.mkv");
    constexpr uint32_t kBeforeKill = 1000;  // 40 s of pictures, then the writer is killed while it writes on
    // The child sends one byte through this pipe once enough frames are written, so the kill
    // depends on progress and not on a guessed delay.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t writerProcess = fork();
    ASSERT_GE(writerProcess, 0);
    // The child leaves only through _exit or the kill, so it never runs the static destructors or
    // the remaining tests, which belong to the parent. Each exit code names the step that failed.
    if (writerProcess == 0) {
        close(ready[0]);
        CZRecordMKV writer;
        RecordWriterParam param{kWidth, kHeight, 8000.0f};
        writer.SetParam(&param);
        if (writer.Open(file.c_str(), "wb+") != 0) _exit(1);
        for (uint32_t number = 0;; ++number) {
            // The clip repeats while the frame number keeps growing. Its 100 pictures are a whole
            // number of 25-picture groups, so key frames stay evenly spaced across the seam.
            const Bytes& unit = media.units[number % media.units.size()];
            Bytes frame = WrapFrame(unit, number, IsKeyUnit(unit) ? kZFrameTypeVideoKey : kZFrameTypeVideo,
                                    kZFrameCodecH264, kWidth, kHeight);
            if (Write(writer, frame) <= 0) _exit(2);
            const auto sound = media.alawBytes.begin() + long(number % kFrames * kAudioBytes);
            Bytes chunk(sound, sound + long(kAudioBytes));
            if (Write(writer, WrapFrame(chunk, number, kZFrameTypeAudio, kZFrameCodecPcma, 8000, 0)) <= 0) _exit(3);
            if (number == kBeforeKill && write(ready[1], "k", 1) != 1) _exit(4);
            // From here on the child writes slowly but never stops, so the kill lands on a
            // recording still in progress.
            if (number > kBeforeKill) usleep(1000);
        }
    }
    // The parent must give up its copy of the write end. Otherwise a child that died early would
    // not end the pipe, and poll would wait the full 30 seconds.
    close(ready[1]);
    pollfd wait{ready[0], POLLIN, 0};
    char byte = 0;
    const bool signalled = poll(&wait, 1, 30000) == 1 && read(ready[0], &byte, 1) == 1;
    close(ready[0]);
    // SIGKILL cannot be caught, so neither Close nor a destructor runs and what is still buffered
    // in the process is lost. A child that has already exited keeps its process id until waitpid,
    // so the signal cannot hit another process.
    kill(writerProcess, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(writerProcess, &status, 0), writerProcess);
    // The status is the raw waitpid value: a child that left with code 2 shows as 512.
    ASSERT_TRUE(signalled) << "the writer failed with status " << status;

    int code = 0;
    const std::string identified = RunCommand("/usr/bin/mkvmerge -i '" + file + "' 2>&1", &code);
    EXPECT_EQ(code, 0) << identified;
    EXPECT_NE(identified.find("container: Matroska"), std::string::npos) << identified;
    EXPECT_NE(identified.find("video (AVC/H.264/MPEG-4p10)"), std::string::npos) << identified;
    EXPECT_NE(identified.find("audio (PCM)"), std::string::npos) << identified;

    // Unlike the other decodes, this one has no -xerror and drops the messages, since a file cut
    // off in the middle may well end in an error.
    const std::string sums =
        RunCommand("/usr/bin/ffmpeg -nostdin -v error -i '" + file + "' -map 0:v -f framemd5 - 2>/dev/null", &code);
    size_t pictures = 0;
    std::istringstream lines(sums);
    std::string line;
    while (std::getline(lines, line)) pictures += !line.empty() && line[0] != '#';
    // The cluster in memory and up to 1 MiB in the file buffer die with the process, so fewer
    // pictures than were written can be expected; half, 500, is the least accepted.
    EXPECT_GE(pictures, kBeforeKill / 2) << "pictures decoded of the " << kBeforeKill << " written before the kill";
}
