// A file port of the play core under the sanitizers: container files of
// H.264 (with B-frames), MJPEG (with PCM sound) and MPEG-4 video and a bare
// H.264 stream play at their pace, give their length as ffprobe does, seek
// (at once for the caller, carried out on the play thread) while playing and
// while paused, give a snapshot of the picture they stand on, reach their end
// and start again; a recording cut short ends where its data ends; a port
// closed while it plays, seeks or pauses, over and over, leaves nothing behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>

#include "TestMedia.h"
#include "vendor/playcore/CElementaryFile.h"
#include "vendor/playcore/CVendorPort.h"

namespace {

// Waits until `done`, looking every few ms, for at most `seconds`.
bool WaitFor(const std::function<bool()>& done, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

std::string Make(const TempFolder& folder, const std::string& name, const std::string& options) {
    int status = -1;
    const std::string path = folder.File(name);
    const std::string out = RunCommand(
        "/usr/bin/ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=320x240:rate=25 -f lavfi -i "
        "sine=frequency=440:sample_rate=8000 -frames:v 125 -pix_fmt yuv420p " +
            options + " -shortest '" + path + "' 2>&1",
        &status);
    EXPECT_EQ(status, 0) << out;
    return path;
}

double ProbedMs(const std::string& path) {
    int status = -1;
    const std::string out = RunCommand(
        "/usr/bin/ffprobe -v error -show_entries format=duration -of default=nw=1:nk=1 '" + path + "'", &status);
    return status == 0 ? std::atof(out.c_str()) * 1000 : -1;
}

struct FileCase {
    const char* name;
    const char* file;
    const char* options;
    bool bare;  // no times: 25 pictures a second
    bool programStream = false;
};

}  // namespace

TEST(VendorPortFile, PlaysSeeksSnapsAndEndsWhateverTheVideoCodec) {
    ASSERT_EQ(MissingProgram("/usr/bin/ffmpeg", "ffmpeg"), "");
    TempFolder folder("vendor-port-file");
    const FileCase cases[] = {
        {"H.264 with B-frames in Matroska", "h264.mkv", "-c:v libx264 -bf 2 -g 25 -c:a aac", false},
        {"MJPEG and PCM in AVI", "mjpeg.avi", "-c:v mjpeg -q:v 5 -c:a pcm_s16le", false},
        {"MPEG-4 and MP3 in AVI", "mpeg4.avi", "-c:v mpeg4 -g 25", false},
        {"bare H.264", "bare.h264", "-an -c:v libx264 -bf 0 -g 25 -f h264", true},
        {"H.264 in a program stream", "ps.hik", "-c:v libx264 -bf 0 -g 25 -c:a mp2 -f vob", true, true},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Make(folder, c.file, c.options);
        CVendorPort port(0, c.programStream);
        ASSERT_TRUE(port.OpenFile(path));
        EXPECT_FALSE(port.OpenFile(path)) << "one file at a time";
        const uint32_t length = port.FileTimeMs();
        EXPECT_NEAR(length, c.bare ? 5000 : ProbedMs(path), 50);
        ASSERT_TRUE(port.Play(nullptr));
        ASSERT_TRUE(WaitFor([&] { return port.PlayedTimeMs() >= 400; }, 30)) << "it plays";
        EXPECT_GT(port.BufferedFrames(), 0);

        // Paused, a seek lands on the picture there; the caller reads its time at once.
        ASSERT_TRUE(port.Pause(true));
        ASSERT_TRUE(port.Seek(3000));
        EXPECT_EQ(port.PlayedTimeMs(), 3000u);
        int32_t width = 0, height = 0;
        ASSERT_TRUE(WaitFor([&] { return port.PictureSize(&width, &height); }, 30));
        EXPECT_EQ(width, 320);
        EXPECT_EQ(height, 240);
        const std::vector<uint8_t> bmp = port.Picture(false);
        ASSERT_GT(bmp.size(), 320u * 240u);
        EXPECT_EQ(bmp[0], 'B');
        ASSERT_TRUE(port.Pause(false));
        ASSERT_TRUE(WaitFor([&] { return port.PlayedTimeMs() >= 3040; }, 30)) << "and goes on from there";
        EXPECT_LT(port.PlayedTimeMs(), 4000u);

        // Faster to the end, then from the start again.
        ASSERT_TRUE(port.SetSpeed(8));
        // The last of the 125 pictures (5 s) is played. (Its time is in decoding order,
        // from the first picture: with B-frames two pictures before the last shown.)
        ASSERT_TRUE(WaitFor([&] { return port.BufferedFrames() == 0; }, 30)) << port.PlayedTimeMs();
        EXPECT_GE(port.PlayedTimeMs(), 4800u);
        EXPECT_LE(port.PlayedTimeMs(), length);
        ASSERT_TRUE(port.SetSpeed(1));
        ASSERT_TRUE(port.Seek(0));
        EXPECT_LT(port.PlayedTimeMs(), 100u);
        ASSERT_TRUE(WaitFor([&] { return port.PlayedTimeMs() >= 200; }, 30));
        EXPECT_LT(port.PlayedTimeMs(), 2000u);
        port.CloseAll();
        EXPECT_EQ(port.FileTimeMs(), 0u);
    }
}

// A recording cut after its index (an interrupted download or copy) declares
// a length its data does not reach. Played through, or moved past the cut
// while playing or paused, its played time becomes that length, as at the
// end of a whole file, and it plays again from its start.
TEST(VendorPortFile, ARecordingCutAfterItsIndexEndsWhereItsDataEnds) {
    ASSERT_EQ(MissingProgram("/usr/bin/ffmpeg", "ffmpeg"), "");
    TempFolder folder("vendor-port-cut");
    const std::string mp4 = Make(folder, "faststart.mp4", "-c:v libx264 -g 25 -c:a aac -movflags +faststart");
    const std::string mkv = Make(folder, "whole.mkv", "-c:v libx264 -bf 2 -g 25 -c:a aac");
    struct CutCase {
        const char* name;
        std::string whole;
        int percent;     // of the bytes kept
        int32_t seekMs;  // moved there after it began to play, -1 played through
        bool paused;     // moved there while paused
    } cases[] = {
        {"MP4 with its index first, cut at 45 %", mp4, 45, -1, false},
        {"MP4 with its index first, cut at 45 %, moved past the cut", mp4, 45, 4500, false},
        {"MP4 with its index first, cut at 45 %, moved past the cut while paused", mp4, 45, 4500, true},
        {"Matroska cut short", mkv, 50, -1, false},
        {"Matroska cut short, moved past the cut", mkv, 50, 4500, false},
        {"Matroska cut short, moved past the cut while paused", mkv, 50, 4500, true},
    };
    for (const CutCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string cut = folder.File("cut" + std::filesystem::path(c.whole).extension().string());
        std::filesystem::copy_file(c.whole, cut, std::filesystem::copy_options::overwrite_existing);
        std::filesystem::resize_file(cut, std::filesystem::file_size(c.whole) * uintmax_t(c.percent) / 100);
        CVendorPort port(0, false);
        ASSERT_TRUE(port.OpenFile(cut));
        const uint32_t length = port.FileTimeMs();
        EXPECT_NEAR(length, ProbedMs(c.whole), 50) << "the length the whole file declares";
        ASSERT_TRUE(port.Play(nullptr));
        ASSERT_TRUE(WaitFor([&] { return port.PlayedTimeMs() >= 400; }, 30)) << "it plays";
        uint32_t latest = 0;
        if (c.seekMs < 0) {
            ASSERT_TRUE(port.SetSpeed(4));
        } else {
            ASSERT_TRUE(port.Pause(c.paused));
            ASSERT_TRUE(port.Seek(uint32_t(c.seekMs)));
        }
        EXPECT_TRUE(WaitFor(
            [&] {
                const uint32_t played = port.PlayedTimeMs();
                if (played < length) latest = std::max(latest, played);
                return played == length && port.BufferedFrames() == 0;
            },
            15))
            << "still at " << port.PlayedTimeMs() << " of " << length;
        if (c.seekMs < 0) {
            EXPECT_GE(latest, 1500u) << "what the file holds was played first";
        }
        // And from its start again, as after the end of a whole file.
        ASSERT_TRUE(port.Pause(false));
        ASSERT_TRUE(port.SetSpeed(1));
        ASSERT_TRUE(port.Seek(0));
        EXPECT_LT(port.PlayedTimeMs(), 100u);
        EXPECT_TRUE(WaitFor(
            [&] {
                const uint32_t p = port.PlayedTimeMs();
                return p >= 200 && p < 2000;
            },
            30))
            << port.PlayedTimeMs();
        port.CloseAll();
    }
}

TEST(VendorPortFile, ClosesWhilePlayingSeekingAndPausedOverAndOver) {
    ASSERT_EQ(MissingProgram("/usr/bin/ffmpeg", "ffmpeg"), "");
    TempFolder folder("vendor-port-close");
    const std::string path = Make(folder, "close.mkv", "-c:v libx264 -bf 2 -g 50 -c:a aac");
    CVendorPort port(0, false);
    for (int round = 0; round < 60; ++round) {
        ASSERT_TRUE(port.OpenFile(path)) << round;
        ASSERT_TRUE(port.Play(nullptr));
        if (round % 2 == 0) WaitFor([&] { return port.PlayedTimeMs() > 0; }, 5);
        if (round % 3 == 0) port.Seek(uint32_t(round * 80));
        if (round % 4 == 0) port.Pause(true);
        if (round % 5 == 0) port.Seek(4900);
        port.CloseAll();
    }
    // And a port freed while its file plays.
    auto playing = std::make_unique<CVendorPort>(1, false);
    ASSERT_TRUE(playing->OpenFile(path));
    ASSERT_TRUE(playing->Play(nullptr));
    playing->Seek(2500);
    playing.reset();
}

// A program stream is read as it plays, as a bare stream is: from any seek it
// gives the very units of the bare stream it carries, across many chunks.
TEST(ElementaryFile, AProgramStreamGivesTheUnitsOfItsBareStreamFromEverySeek) {
    ASSERT_EQ(MissingProgram("/usr/bin/ffmpeg", "ffmpeg"), "");
    TempFolder folder("elementary-file");
    // Noisy lossless pictures: some MiB of video, so reading spans several chunks.
    int status = -1;
    const std::string bare = folder.File("noise.h264");
    const std::string out = RunCommand(
        "/usr/bin/ffmpeg -nostdin -v error -y -f lavfi -i "
        "testsrc2=size=320x240:rate=25,noise=alls=60:allf=t -frames:v 40 -pix_fmt yuv420p "
        "-c:v libx264 -preset ultrafast -qp 0 -bf 0 -g 5 -f h264 '" +
            bare + "' 2>&1",
        &status);
    ASSERT_EQ(status, 0) << out;
    const std::string packed = folder.File("noise.hik");
    RunCommand("/usr/bin/ffmpeg -nostdin -v error -y -i '" + bare + "' -c copy -f vob '" + packed + "' 2>&1", &status);
    ASSERT_EQ(status, 0);
    ASSERT_GT(ReadFileBytes(bare).size(), 3 * CElementaryFile::kChunkBytes);

    std::unique_ptr<CElementaryFile> plain = CElementaryFile::Open(bare, false);
    std::unique_ptr<CElementaryFile> program = CElementaryFile::Open(packed, true);
    ASSERT_TRUE(plain && program);
    EXPECT_EQ(program->DurationMs(), plain->DurationMs());
    EXPECT_EQ(program->DurationMs(), 40 * CElementaryFile::kFrameMs);
    // Through the whole file once, then a few units from each seek and through the end.
    bool whole = true;
    for (uint32_t ms : {0u, 440u, 800u, 1000u, 1240u, 1560u}) {
        SCOPED_TRACE(ms);
        ASSERT_TRUE(plain->Seek(ms));
        ASSERT_TRUE(program->Seek(ms));
        FilePacket a, b;
        int units = 0;
        const int most = whole || ms == 1560u ? 1000 : 6;
        whole = false;
        while (units < most && plain->Read(a)) {
            ASSERT_TRUE(program->Read(b)) << "unit " << units;
            EXPECT_EQ(b.ms, a.ms);
            EXPECT_EQ(b.key, a.key);
            ASSERT_EQ(std::vector<uint8_t>(b.data, b.data + b.size), std::vector<uint8_t>(a.data, a.data + a.size))
                << "unit " << units;
            ++units;
        }
        if (units < most) {
            EXPECT_FALSE(program->Read(b));
        }
        EXPECT_GT(units, 0);
    }
}
