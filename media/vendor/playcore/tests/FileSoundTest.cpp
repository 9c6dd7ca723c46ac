// A container file's sound track: read beside the video with the times
// ffprobe gives its packets, on the video's clock, from the start and again
// after a seek; and played by CFileSound
// into a PulseAudio of the test's own, which closes at once however often it
// is closed while it plays or while the sound server hangs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "PulseTestServer.h"
#include "TestMedia.h"
#include "vendor/playcore/CContainerFile.h"
#include "vendor/playcore/CFileSound.h"

namespace {

struct SoundTrack {
    std::unique_ptr<CContainerFile> file;
    std::vector<Bytes> packets;
    std::vector<uint32_t> ms;
};

// The file's sound packets as the reader hands them out, read to the end.
SoundTrack ReadSound(const std::string& path) {
    SoundTrack track;
    CContainerFile::OpenResult result = CContainerFile::OpenResult::NotContainer;
    track.file = CContainerFile::Open(path, result);
    EXPECT_EQ(result, CContainerFile::OpenResult::Opened) << path;
    if (!track.file) return track;
    FilePacket packet;
    while (track.file->Read(packet)) {
        if (packet.video) continue;
        track.packets.emplace_back(packet.data, packet.data + packet.size);
        track.ms.push_back(packet.ms);
    }
    return track;
}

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

TEST(ContainerSound, PacketsComeWithTheirTimesAfterASeekTooOrNotAtAll) {
    ASSERT_EQ(MissingProgram("/usr/bin/ffmpeg", "ffmpeg"), "");
    TempFolder folder("container-sound");
    const struct {
        const char* name;
        const char* sound;
    } cases[] = {{"aac.mp4", "-c:a aac"}, {"alaw.avi", "-c:a pcm_alaw"}, {"pcm.mkv", "-c:a pcm_s16le"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = MakeFile(folder, c.name, c.sound);
        SoundTrack track = ReadSound(path);
        ASSERT_TRUE(track.file);
        ASSERT_NE(track.file->SoundCodec(), nullptr);
        const std::vector<double> probed = ProbedSoundMs(path);
        ASSERT_EQ(track.ms.size(), probed.size());
        // The video starts at 0 in these files, so the clocks agree; AAC's
        // priming packet before the start is played at the start.
        for (size_t i = 0; i < probed.size(); ++i) EXPECT_NEAR(track.ms[i], std::max(probed[i], 0.0), 1.0) << i;

        // After a seek reading goes on from the key frame before it (one a
        // second here), the sound beside it with its times.
        ASSERT_TRUE(track.file->Seek(1500));
        FilePacket packet;
        bool sawVideo = false;
        for (int i = 0; i < 40 && !sawVideo && track.file->Read(packet); ++i) {
            sawVideo = packet.video;
            if (sawVideo) {
                EXPECT_TRUE(packet.key);
                EXPECT_NEAR(packet.ms, 1000, 1);
            } else {
                EXPECT_NEAR(packet.ms, 1000, 500) << i;  // as the file interleaves it
            }
        }
        EXPECT_TRUE(sawVideo);
    }

    // Without sound.
    SoundTrack mute = ReadSound(MakeFile(folder, "mute.mkv", "-an"));
    ASSERT_TRUE(mute.file);
    EXPECT_EQ(mute.file->SoundCodec(), nullptr);
    EXPECT_TRUE(mute.packets.empty());
}

TEST(FileSound, ClosesAtOnceWhilePlayingAndWhileTheServerHangs) {
    ASSERT_EQ(MissingProgram("/usr/bin/ffmpeg", "ffmpeg"), "");
    TempFolder folder("file-sound");
    const SoundTrack track = ReadSound(MakeFile(folder, "aac.mkv", "-c:a aac"));
    ASSERT_TRUE(track.file && track.file->SoundCodec() != nullptr && !track.packets.empty());
    const AVCodecParameters& codec = *track.file->SoundCodec();
    PulseTestServer pulse;
    const std::string error = pulse.Start();
    ASSERT_TRUE(error.empty()) << error;

    auto play = [&](size_t packets) {
        CFileSound sound;
        ASSERT_TRUE(sound.Start(codec));
        for (size_t i = 0; i < packets && i < track.packets.size(); ++i) {
            sound.Queue(track.packets[i].data(), track.packets[i].size());
            if (i == packets / 2) sound.Flush();
        }
    };
    // The whole track reaches the sink.
    {
        CFileSound sound;
        ASSERT_TRUE(sound.Start(codec));
        for (const Bytes& packet : track.packets) sound.Queue(packet.data(), packet.size());
        auto loud = [](const std::vector<int16_t>& sink, const void*) {
            size_t loudSamples = 0;
            for (int16_t sample : sink) loudSamples += std::abs(sample) > 1000;
            return loudSamples > 4000;  // a second of the tone has some 4000 such samples or more
        };
        const std::vector<int16_t> sink = pulse.ReadSink(loud, nullptr, 20000);
        EXPECT_TRUE(loud(sink, nullptr)) << "the sink gave " << sink.size() << " samples without the tone";
    }
    for (int round = 0; round < 200; ++round) play(size_t(round % 40));
    // A close that waited for the hung server would hold until the stall's
    // limit ends it: the rounds must all be over while it still holds. The
    // limit is far above what the rounds take on a loaded, sanitized build.
    pulse.Stall(180000);
    for (int round = 0; round < 100; ++round) play(size_t(round % 40));
    EXPECT_TRUE(pulse.StillStalled()) << "a close waited for the hung server";
    pulse.Resume();
}
