// The player window headless plays the sound of container files into a
// PulseAudio of the test's own: the project's Matroska and AVI recordings with
// G.711 sound and ffmpeg's files with AAC, PCM and G.711 sound. The sink must
// give back the recording's 440 Hz tone; the sound button silences it and
// brings it back; a file without sound plays on and leaves the sink silent.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>

#include "PulseTestServer.h"
#include "TestMedia.h"
#include "common/StringUtil.h"
#include "platform/ui/WindowMessage.h"
#include "platform/ui/testing/QtTestEnvironment.h"
#include "playctrl/IZevoPlayCtrl.h"
#include "playctrl/loader/DecoderModules.h"
#include "player/CZevoPlayerDlg.h"
#include "record/CH264ToAvi.h"
#include "record/CMatroskaRec.h"
#include "stream/ZFrameHeader.h"
#include "tests/support/DispatchUntil.h"

#include <QCoreApplication>
#include <QSlider>

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr int kFrames = 200;         // 8 s at 25 a second
constexpr size_t kAudioBytes = 320;  // 40 ms of G.711 at 8000 a second
constexpr int kSinkRate = 8000;      // the test server's sink
constexpr int kToneHz = 440;

// Whether a quarter second of the sink's samples from `from` on is the tone:
// loud enough, and crossing zero as often as 440 Hz does (a wrong rate or
// format would cross at another pace or sound as noise).
bool HeardTone(const std::vector<int16_t>& sink, size_t from) {
    // At 8000 samples a second the window is 2000 samples, in which 440 Hz crosses zero 220 times.
    // The 10 % tolerance accepts 199 to 241 crossings.
    const size_t window = kSinkRate / 4;
    const double crossings = 2.0 * kToneHz / 4;
    // Windows start 500 samples apart and overlap, so a tone that begins in the middle of one is
    // still covered whole by a later one. A sink with less than a window after `from` gives false.
    for (size_t start = from; start + window <= sink.size(); start += window / 4) {
        double energy = 0;
        int crossed = 0;
        for (size_t i = start; i < start + window; ++i) {
            energy += double(sink[i]) * sink[i];
            // The first sample of a window has no predecessor inside it, so it is not compared.
            if (i > start && (sink[i - 1] < 0) != (sink[i] < 0)) ++crossed;
        }
        if (std::sqrt(energy / window) > 1000 && std::abs(crossed - crossings) < crossings * 0.1) return true;
    }
    return false;
}

// Whether a quarter second of silence follows `from`.
bool HeardSilence(const std::vector<int16_t>& sink, size_t from) {
    const size_t window = kSinkRate / 4;
    size_t quiet = 0;
    for (size_t i = from; i < sink.size(); ++i) {
        // One sample of 64 or louder starts the count again, so the 2000 quiet samples must be
        // consecutive. Sound still arriving after `from` only delays the result.
        quiet = std::abs(sink[i]) < 64 ? quiet + 1 : 0;
        if (quiet >= window) return true;
    }
    return false;
}

// An empty `sound` leaves out the sine input too, which makes a file with no sound track. The
// options stand after `-c:v libx264`, so a case can replace the video codec with its own `-c:v`.
// The sine source has no end of its own: `-shortest` stops it with the 200 pictures. A failed run
// is reported here, but the path is returned all the same.
std::string Ffmpeg(const TempFolder& folder, const std::string& name, const std::string& sound) {
    int status = -1;
    const std::string path = folder.File(name);
    const std::string out =
        RunCommand(std::string("/usr/bin/ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=320x240:rate=25 ") +
                       (sound.empty() ? "" : "-f lavfi -i sine=frequency=440:sample_rate=48000 ") + "-frames:v " +
                       std::to_string(kFrames) + " -pix_fmt yuv420p -c:v libx264 -g 25 " + sound + " -shortest '" +
                       path + "' 2>&1",
                   &status);
    EXPECT_EQ(status, 0) << out;
    return path;
}

// The project's writers: each video frame followed by the sound of its 40 ms.
std::string Recording(IZRecordMKV& writer, const std::string& path, uint32_t law, const TempFolder& folder) {
    // `law` picks both the raw file ffmpeg encodes and the codec written into the sound frames, so
    // the two agree.
    int status = -1;
    const std::string tone = folder.File(law == kZFrameCodecPcma ? "tone.alaw" : "tone.ulaw");
    RunCommand("/usr/bin/ffmpeg -nostdin -v error -y -f lavfi -i sine=frequency=440:sample_rate=8000 -t 8 -ac 1 -f " +
                   std::string(law == kZFrameCodecPcma ? "alaw" : "mulaw") + " '" + tone + "'",
               &status);
    EXPECT_EQ(status, 0);
    const Bytes sound = ReadFileBytes(tone);
    EXPECT_EQ(MakeH264(folder.File("source.h264"), kWidth, kHeight, kFrames), "");
    const std::vector<Bytes> video =
        WrapVideo(SplitAccessUnits(ReadFileBytes(folder.File("source.h264"))), 0, kWidth, kHeight);
    RecordWriterParam param{kWidth, kHeight, 8000.0f};
    writer.SetParam(&param);
    EXPECT_EQ(writer.Open(path.c_str(), "wb+"), 0) << path;
    for (size_t i = 0; i < video.size(); ++i) {
        EXPECT_GT(writer.WriteFrame(video[i].data(), int(video[i].size())), 0) << path << " video " << i;
        // Only whole chunks are written. G.711 takes one byte a sample, so 8 s are 64000 bytes,
        // just enough for 200 chunks of 320: the last, at i = 199, ends at 64000 and still goes
        // in.
        if ((i + 1) * kAudioBytes > sound.size()) continue;
        const Bytes chunk(sound.begin() + long(i * kAudioBytes), sound.begin() + long((i + 1) * kAudioBytes));
        const Bytes frame = WrapFrame(chunk, uint32_t(i), kZFrameTypeAudio, law, 8000, 0);
        EXPECT_GT(writer.WriteFrame(frame.data(), int(frame.size())), 0) << path << " sound " << i;
    }
    writer.Close();
    return path;
}

// `make` writes the case's file into the folder and returns its path; an empty path means that no
// writer could be created.
struct SoundCase {
    const char* name;
    std::function<std::string(const TempFolder&)> make;
};

}  // namespace

class PlayerSound : public ::testing::Test {
protected:
    // Runs once, before any test creates a player, so both module folders are set by the time a
    // file is opened.
    static void SetUpTestSuite() {
        ASSERT_EQ(MissingProgram("/usr/bin/ffmpeg", "ffmpeg"), "");
        SetDecoderFolder(ZEVO_BIN_DIR "/");
        CMatroskaRec::Instance().SetModuleDir(ZEVO_BIN_DIR);
    }

    // The sound server is started before the player is created. Errors are collected in
    // `m_errors`, so a test can assert that none was shown.
    void SetUp() override {
        const std::string error = m_pulse.Start();
        ASSERT_TRUE(error.empty()) << error;
        m_player = std::make_unique<CZevoPlayerDlg>();
        m_player->showError = [this](const std::wstring& text) { m_errors.push_back(text); };
        m_player->show();
    }

    void TearDown() override {
        // `release` gives up ownership before `Destroy`, so the pointer does not delete the window
        // as well. The pointer is null when a test destroyed the player itself or the server did
        // not start.
        if (m_player) m_player.release()->Destroy();
    }

    // The sink's samples so far.
    std::vector<int16_t> Sink() {
        // The condition accepts whatever has been recorded, so this is a snapshot and not a wait
        // for more.
        return m_pulse.ReadSink([](const std::vector<int16_t>&, const void*) { return true; }, nullptr, 0);
    }

    // Opens the file and waits for the open's result; whether it was asked for.
    bool Open(const std::string& path) {
        // True means only that the open was started and has finished. A file that fails to open
        // also ends here with true, so the tests look at the errors, the decoder or the sound
        // afterwards.
        if (m_player->OpenFile(Utf8ToWide(path).c_str()) != 0) return false;
        return DispatchUntil([&] { return !m_player->Opening(); }, 30);
    }

    // Waits (dispatching) until `heard` finds its sound in what the sink gave after `from`.
    bool Hears(bool (*heard)(const std::vector<int16_t>&, size_t), size_t from) {
        // The sink is read anew on each try, and `from` is an index into all samples since the
        // server started, not into the new ones.
        return DispatchUntil([&] { return heard(Sink(), from); }, 20);
    }

    // Declared first and so destroyed last, after the player's pointer and the folder.
    PulseTestServer m_pulse;
    TempFolder m_folder{"player-sound"};
    std::unique_ptr<CZevoPlayerDlg> m_player;
    std::vector<std::wstring> m_errors;
};

TEST_F(PlayerSound, ContainerFilesPlayTheirSoundAndTheSoundButtonSilencesIt) {
    const SoundCase cases[] = {
        {"our Matroska with A-law sound",
         [](const TempFolder& folder) {
             // The writer comes from the module's factory and must be given back with `Release`,
             // not `delete`.
             std::unique_ptr<IZRecordMKV, void (*)(IZRecordMKV*)> writer(CMatroskaRec::Instance().CreateRecordMKV(),
                                                                         [](IZRecordMKV* w) { w->Release(); });
             EXPECT_TRUE(writer);
             return writer ? Recording(*writer, folder.File("maker.mkv"), kZFrameCodecPcma, folder) : "";
         }},
        {"our AVI with µ-law sound",
         [](const TempFolder& folder) {
             CH264ToAvi writer;
             return Recording(writer, folder.File("maker.avi"), kZFrameCodecPcmu, folder);
         }},
        {"ffmpeg's MP4 with stereo AAC",
         [](const TempFolder& folder) { return Ffmpeg(folder, "aac.mp4", "-c:a aac -ac 2"); }},
        {"ffmpeg's Matroska with 16 kHz PCM",
         [](const TempFolder& folder) { return Ffmpeg(folder, "pcm.mkv", "-c:a pcm_s16le -ar 16000 -ac 1"); }},
        {"ffmpeg's MJPEG AVI with PCM",
         [](const TempFolder& folder) { return Ffmpeg(folder, "mjpeg.avi", "-c:v mjpeg -c:a pcm_s16le"); }},
        {"ffmpeg's AVI with A-law",
         [](const TempFolder& folder) { return Ffmpeg(folder, "alaw.avi", "-c:a pcm_alaw -ar 8000 -ac 1"); }},
    };
    for (const SoundCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = c.make(m_folder);
        ASSERT_FALSE(path.empty());
        // The sink keeps the sound of earlier cases, so listening starts at its present length;
        // otherwise the previous file's tone would pass for this one's.
        size_t mark = Sink().size();
        ASSERT_TRUE(Open(path));
        EXPECT_EQ(m_player->AdapterName(), "ZevoPlayCtrlHBN");
        EXPECT_TRUE(m_player->SoundOn());
        EXPECT_TRUE(Hears(&HeardTone, mark)) << "the tone reaches the sink";

        m_player->OnSound();
        EXPECT_FALSE(m_player->SoundOn());
        // Marked after the button here, but before it below: silence is sought from the switch-off
        // on, and the returning tone must not be missed if it comes at once.
        mark = Sink().size();
        EXPECT_TRUE(Hears(&HeardSilence, mark)) << "the sound button silences it";
        mark = Sink().size();
        m_player->OnSound();
        EXPECT_TRUE(m_player->SoundOn());
        EXPECT_TRUE(Hears(&HeardTone, mark)) << "and brings it back";
        // Ends this file's playing before the next case takes its mark.
        m_player->OnStop();
        EXPECT_TRUE(m_errors.empty());
    }
}

TEST_F(PlayerSound, AFileWithoutSoundPlaysSilentlyAndTheButtonStillTurns) {
    const std::string path = Ffmpeg(m_folder, "mute.mkv", "");
    const size_t mark = Sink().size();
    ASSERT_TRUE(Open(path));
    IZevoPlayCtrl* decoder = m_player->Decoder();
    ASSERT_NE(decoder, nullptr);
    // Waiting for a second of played time shows that pictures advance without a sound track to
    // follow.
    ASSERT_TRUE(DispatchUntil([&] { return decoder->GetCurPlayTime() >= 1000; }, 30)) << "the pictures play";
    EXPECT_TRUE(m_player->SoundOn());
    m_player->OnSound();
    EXPECT_FALSE(m_player->SoundOn());
    m_player->OnSound();
    EXPECT_TRUE(m_player->SoundOn());
    EXPECT_TRUE(m_errors.empty());
    // The condition is never true, so this just handles events until the time is up while the sink
    // goes on recording.
    DispatchUntil([] { return false; }, 1);
    const std::vector<int16_t> sink = Sink();
    // Without this the loop below would also pass on an empty recording. The samples must be
    // exactly 0, not merely quiet.
    ASSERT_GT(sink.size(), mark + kSinkRate / 2) << "the sink runs";
    for (size_t i = mark; i < sink.size(); ++i) ASSERT_EQ(sink[i], 0) << "sample " << i;
}

TEST_F(PlayerSound, FilesWithSoundCloseAtOnceWhileTheSoundServerHangs) {
    const std::string path = Ffmpeg(m_folder, "aac.mkv", "-c:a aac -ac 1");
    const std::wstring file = Utf8ToWide(path);
    ASSERT_TRUE(Open(path));
    // The tone must be heard before the stall, so that the server hangs with a working connection
    // and not during the first one.
    ASSERT_TRUE(Hears(&HeardTone, 0));
    m_pulse.Stall(20000);
    const auto start = std::chrono::steady_clock::now();
    // The steps at every 2nd, 3rd and 5th round mix differently: round 0 does all of them, round 1
    // none. `OpenFile` does not wait for the open, so a stop can come while it is still under way.
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(m_player->OpenFile(file.c_str()), 0) << i;
        if (i % 2 == 0) DispatchUntil([] { return false; }, 0);
        if (i % 3 == 0) m_player->OnSound();
        // Moving the slider asks for a seek.
        if (i % 5 == 0) m_player->findChild<QSlider*>()->setValue(i % 100);
        m_player->OnStop();
    }
    m_pulse.Resume();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15)) << "no close waits for the server";
    // The last round leaves out the stop: the window is destroyed right after an open was asked
    // for. `release` leaves the pointer null, so `TearDown` does nothing more.
    ASSERT_EQ(m_player->OpenFile(file.c_str()), 0);
    m_player.release()->Destroy();
}
