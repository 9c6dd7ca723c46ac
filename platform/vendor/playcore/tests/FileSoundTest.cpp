// A container file's sound track: read beside the video with the times
// ffprobe gives its packets, on the video's clock; and played by CFileSound
// into a PulseAudio of the test's own, which closes at once however often it
// is closed while it plays or while the sound server hangs.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <sstream>

#include "PulseTestServer.h"
#include "TestMedia.h"
#include "platform/vendor/playcore/CFileSound.h"
#include "platform/vendor/playcore/ContainerVideo.h"

namespace {

constexpr size_t kMaxBytes = size_t(64) << 20;

std::string MakeFile(const TempFolder& folder, const std::string& name, const std::string& sound) {
    int status = -1;
    const std::string path = folder.File(name);
    const std::string out = RunCommand(
        "/usr/bin/ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=160x120:rate=25 -f lavfi -i "
        "sine=frequency=440:sample_rate=8000 -frames:v 50 -pix_fmt yuv420p -c:v libx264 -bf 0 -g 25 " +
            sound + " -shortest '" + path + "' 2>&1",
        &status);
    EXPECT_EQ(status, 0) << out;
    return path;
}

// ffprobe's times of the file's sound packets, in ms.
std::vector<double> ProbedSoundMs(const std::string& path) {
    int status = -1;
    std::istringstream out(RunCommand(
        "/usr/bin/ffprobe -v error -select_streams a -show_entries packet=pts_time -of csv=p=0 '" + path + "'",
        &status));
    std::vector<double> ms;
    for (std::string line; std::getline(out, line);)
        if (!line.empty()) ms.push_back(std::atof(line.c_str()) * 1000);
    return ms;
}

}  // namespace

TEST(ContainerSound, PacketsComeWithTheirTimesOrNotAtAll) {
    ASSERT_EQ(MissingProgram("/usr/bin/ffmpeg", "ffmpeg"), "");
    TempFolder folder("container-sound");
    const struct {
        const char* name;
        const char* sound;
    } cases[] = {{"aac.mp4", "-c:a aac"}, {"alaw.avi", "-c:a pcm_alaw"}, {"pcm.mkv", "-c:a pcm_s16le"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = MakeFile(folder, c.name, c.sound);
        ContainerVideo file;
        ASSERT_TRUE(ReadContainerVideo(path, kMaxBytes, file));
        ASSERT_FALSE(file.sound.Empty());
        const std::vector<double> probed = ProbedSoundMs(path);
        ASSERT_EQ(file.sound.packets.size(), probed.size());
        // The video starts at 0 in these files, so the clocks agree; AAC's
        // priming packet before the start is played at the start.
        for (size_t i = 0; i < probed.size(); ++i)
            EXPECT_NEAR(file.sound.packets[i].ms, std::max(probed[i], 0.0), 1.0) << i;
    }

    // Without sound, or with more sound than the bound lets in beside the video.
    const std::string mute = MakeFile(folder, "mute.mkv", "-an");
    ContainerVideo file;
    ASSERT_TRUE(ReadContainerVideo(mute, kMaxBytes, file));
    EXPECT_TRUE(file.sound.Empty());
    const std::string big = MakeFile(folder, "big.mkv", "-c:a pcm_s16le");
    ASSERT_TRUE(ReadContainerVideo(big, kMaxBytes, file));
    const size_t videoBytes = file.stream.size();
    ASSERT_TRUE(ReadContainerVideo(big, videoBytes + 1000, file)) << "the video alone fits";
    EXPECT_TRUE(file.sound.Empty()) << "and plays without its sound";
    EXPECT_TRUE(file.sound.bytes.empty());
}

TEST(FileSound, ClosesAtOnceWhilePlayingAndWhileTheServerHangs) {
    ASSERT_EQ(MissingProgram("/usr/bin/ffmpeg", "ffmpeg"), "");
    TempFolder folder("file-sound");
    ContainerVideo file;
    ASSERT_TRUE(ReadContainerVideo(MakeFile(folder, "aac.mkv", "-c:a aac"), kMaxBytes, file));
    ASSERT_FALSE(file.sound.Empty());
    PulseTestServer pulse;
    const std::string error = pulse.Start();
    ASSERT_TRUE(error.empty()) << error;

    auto play = [&file](size_t packets) {
        CFileSound sound;
        ASSERT_TRUE(sound.Start(*file.sound.codec));
        for (size_t i = 0; i < packets && i < file.sound.packets.size(); ++i) {
            const SoundPacket& packet = file.sound.packets[i];
            sound.Queue(file.sound.bytes.data() + packet.offset, packet.size);
            if (i == packets / 2) sound.Flush();
        }
    };
    // The whole track reaches the sink.
    {
        CFileSound sound;
        ASSERT_TRUE(sound.Start(*file.sound.codec));
        for (const SoundPacket& packet : file.sound.packets)
            sound.Queue(file.sound.bytes.data() + packet.offset, packet.size);
        auto loud = [](const std::vector<int16_t>& sink, const void*) {
            size_t loudSamples = 0;
            for (int16_t sample : sink) loudSamples += std::abs(sample) > 1000;
            return loudSamples > 4000;  // a second of the tone has some 4000 such samples or more
        };
        const std::vector<int16_t> sink = pulse.ReadSink(loud, nullptr, 20000);
        EXPECT_TRUE(loud(sink, nullptr)) << "the sink gave " << sink.size() << " samples without the tone";
    }
    const auto start = std::chrono::steady_clock::now();
    for (int round = 0; round < 200; ++round) play(size_t(round % 40));
    pulse.Stall(20000);
    for (int round = 0; round < 100; ++round) play(size_t(round % 40));
    pulse.Resume();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20)) << "no close waits for the server";
}
