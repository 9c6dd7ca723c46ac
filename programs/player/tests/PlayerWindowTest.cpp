// The player window headless, through the real adapters: files made by the
// project's own writers (Matroska, AVI, raw) and by ffmpeg (H.264, MJPEG and
// MPEG-4 video) play, their length agrees with ffprobe, the slider seeks, and
// the end of the file is found. A container, a bare stream and a program
// stream above 256 MiB play in bounded memory; the window answers while a file opens, and closes
// during an open.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "TestMedia.h"
#include "common/StringUtil.h"
#include "language/IZLanguage.h"
#include "platform/ui/DialogItems.h"
#include "platform/ui/WindowMessage.h"
#include "platform/ui/testing/QtTestEnvironment.h"
#include "playctrl/IZevoPlayCtrl.h"
#include "playctrl/loader/DecoderModules.h"
#include "player/CZevoPlayerDlg.h"
#include "player/PlayerRules.h"
#include "record/CH264ToAvi.h"
#include "record/CMatroskaRec.h"
#include "record/CPrivateRec.h"
#include "stream/ZFrameHeader.h"
#include "tests/support/DispatchUntil.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QSlider>
#include <QTimer>
#include <QUrl>

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 352;
constexpr int kHeight = 288;
constexpr int kFrames = 100;  // 4 s at 25 a second

// Share of sampled pixels of the picture area that are not black.
double Painted(QWidget* widget) {
    QImage shown = widget->grab().toImage();
    int lit = 0, total = 0;
    for (int y = 0; y < shown.height(); y += 4)
        for (int x = 0; x < shown.width(); x += 4, ++total) lit += qGray(shown.pixel(x, y)) > 16;
    return total > 0 ? double(lit) / total : 0.0;
}

// ffprobe's duration of the file in seconds, or (for a bare stream, which
// carries no times) its decoded pictures at 25 a second.
double ProbedSeconds(const std::string& path, const std::string& format) {
    int status = -1;
    const std::string force = format.empty() ? "" : "-f " + format + " ";
    std::string out = RunCommand(
        "/usr/bin/ffprobe -v error " + force + "-show_entries format=duration -of default=nw=1:nk=1 '" + path + "'",
        &status);
    if (status == 0 && std::atof(out.c_str()) > 0 && format.empty()) return std::atof(out.c_str());
    out = RunCommand("/usr/bin/ffprobe -v error " + force +
                         "-count_frames -select_streams v:0 -show_entries stream=nb_read_frames "
                         "-of default=nw=1:nk=1 '" +
                         path + "'",
                     &status);
    return status == 0 ? std::atof(out.c_str()) / 25.0 : -1;
}

void WriteWith(IZRecordMKV& writer, const std::string& path, const std::vector<Bytes>& frames) {
    RecordWriterParam param{kWidth, kHeight, 8000.0f};
    writer.SetParam(&param);
    ASSERT_EQ(writer.Open(path.c_str(), "wb+"), 0) << path;
    for (const Bytes& frame : frames) ASSERT_GT(writer.WriteFrame(frame.data(), int(frame.size())), 0) << path;
    writer.Close();
}

struct FileCase {
    const char* name;
    const char* probeFormat;  // ffprobe's format for a bare stream
    std::function<std::string(const TempFolder&, const std::vector<Bytes>& frames)> make;
};

// `frames` pictures of the lavfi source encoded into the file; its path, or "" when ffmpeg failed.
std::string FfmpegClip(const std::string& path, const std::string& source, int frames, const std::string& options) {
    int status = -1;
    RunCommand("/usr/bin/ffmpeg -nostdin -v error -y -f lavfi -i '" + source + "' -frames:v " + std::to_string(frames) +
                   " -pix_fmt yuv420p -c:v libx264 " + options + " '" + path + "' 2>&1",
               &status);
    return status == 0 ? path : "";
}

std::string Ffmpeg(const TempFolder& folder, const std::string& name, const std::string& options) {
    return FfmpegClip(folder.File(name), "testsrc2=size=352x288:rate=25", kFrames, options);
}

// A named pipe the player opens as a recording: the open waits in FFmpeg
// until the test writes the file into it, after Release.
class HeldRecording {
public:
    HeldRecording(std::string pipe, std::string source) : m_pipe(std::move(pipe)), m_source(std::move(source)) {
        EXPECT_EQ(mkfifo(m_pipe.c_str(), 0600), 0);
        // The player may close the pipe before the whole file is in: a write error, no signal.
        std::signal(SIGPIPE, SIG_IGN);
        m_writer = std::thread([this] { Write(); });
    }
    ~HeldRecording() {
        Release();
        // An open that never came: open the pipe ourselves so the writer ends.
        if (!Reading()) close(open(m_pipe.c_str(), O_RDONLY | O_NONBLOCK));
        m_writer.join();
    }
    // Whether the player has the pipe open (its open is under way).
    bool Reading() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_reading;
    }
    void Release() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }

private:
    void Write() {
        const int fd = open(m_pipe.c_str(), O_WRONLY);  // waits for the reader
        std::unique_lock<std::mutex> lock(m_mutex);
        m_reading = true;
        m_changed.wait(lock, [this] { return m_released; });
        lock.unlock();
        const Bytes bytes = ReadFileBytes(m_source);
        for (size_t at = 0; fd >= 0 && at < bytes.size();) {
            const ssize_t written = write(fd, bytes.data() + at, bytes.size() - at);
            if (written <= 0) break;  // the reader went
            at += size_t(written);
        }
        if (fd >= 0) close(fd);
    }

    const std::string m_pipe;
    const std::string m_source;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_reading = false;
    bool m_released = false;
    std::thread m_writer;
};

// Runs `action` when the watched window hides.
class OnHide : public QObject {
public:
    explicit OnHide(std::function<void()> action) : m_action(std::move(action)) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Hide && m_action) std::exchange(m_action, nullptr)();
        return false;
    }

private:
    std::function<void()> m_action;
};

}  // namespace

class PlayerWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_EQ(MissingProgram("/usr/bin/ffmpeg", "ffmpeg"), "");
        ASSERT_EQ(MissingProgram("/usr/bin/ffprobe", "ffmpeg"), "");
        SetDecoderFolder(ZEVO_BIN_DIR "/");
        CMatroskaRec::Instance().SetModuleDir(ZEVO_BIN_DIR);
        // The player's texts as it ships, in its default language.
        s_language = ZevoCreateLanguage();
        ASSERT_EQ(s_language->Load(ZEVO_BIN_DIR "/tav/language/culanguage_cn.xml", TRUE), 0);
    }
    static void TearDownTestSuite() { s_language->Release(); }

    void SetUp() override {
        // Snapshots go through the user's runtime folder: a private one here.
        setenv("XDG_RUNTIME_DIR", m_runtime.Path().c_str(), 1);
        chmod(m_runtime.Path().c_str(), 0700);
        m_player = std::make_unique<CZevoPlayerDlg>();
        m_player->showError = [this](const std::wstring& text) { m_errors.push_back(text); };
        m_player->show();
        ASSERT_EQ(MakeH264(m_folder.File("source.h264"), kWidth, kHeight, kFrames), "");
        m_frames = WrapVideo(SplitAccessUnits(ReadFileBytes(m_folder.File("source.h264"))), 1, kWidth, kHeight);
    }

    void TearDown() override {
        if (m_player) m_player->Destroy();
        m_player.release();
    }

    QSlider* Slider() const { return m_player->findChild<QSlider*>(); }

    // Opens the file and waits for the open's result; whether it was asked for.
    bool Open(const std::string& path) {
        if (m_player->OpenFile(Utf8ToWide(path).c_str()) != 0) return false;
        return DispatchUntil([&] { return !m_player->Opening(); }, 30);
    }

    static inline IZLanguage* s_language = nullptr;
    TempFolder m_folder{"player"};
    TempFolder m_runtime{"player-runtime"};
    std::unique_ptr<CZevoPlayerDlg> m_player;
    std::vector<Bytes> m_frames;
    std::vector<std::wstring> m_errors;
};


TEST_F(PlayerWindow, FilesOfOurWritersAndOfFfmpegPlaySeekAndEndAsFfprobeMeasuresThem) {
    const FileCase cases[] = {
        {"our Matroska", "",
         [](const TempFolder& folder, const std::vector<Bytes>& frames) {
             std::string path = folder.File("maker.mkv");
             std::unique_ptr<IZRecordMKV, void (*)(IZRecordMKV*)> writer(CMatroskaRec::Instance().CreateRecordMKV(),
                                                                         [](IZRecordMKV* w) { w->Release(); });
             if (writer) WriteWith(*writer, path, frames);
             return path;
         }},
        {"our AVI", "",
         [](const TempFolder& folder, const std::vector<Bytes>& frames) {
             std::string path = folder.File("maker.avi");
             CH264ToAvi writer;
             WriteWith(writer, path, frames);
             return path;
         }},
        {"our raw stream", "h264",
         [](const TempFolder& folder, const std::vector<Bytes>& frames) {
             std::string path = folder.File("maker.hbn");
             CPrivateRec writer;
             WriteWith(writer, path, frames);
             return path;
         }},
        {"ffmpeg's Matroska with B-frames", "",
         [](const TempFolder& folder, const std::vector<Bytes>&) {
             return Ffmpeg(folder, "ffmpeg.mkv", "-bf 2 -g 25");
         }},
        {"ffmpeg's MP4", "",
         [](const TempFolder& folder, const std::vector<Bytes>&) { return Ffmpeg(folder, "ffmpeg.mp4", "-g 25"); }},
        {"ffmpeg's MJPEG AVI", "",
         [](const TempFolder& folder, const std::vector<Bytes>&) {
             return Ffmpeg(folder, "mjpeg.avi", "-c:v mjpeg -q:v 5");
         }},
        {"ffmpeg's AVI of its default MPEG-4 video", "",
         [](const TempFolder& folder, const std::vector<Bytes>&) { return Ffmpeg(folder, "mpeg4.avi", "-c:v mpeg4"); }},
        {"ffmpeg's bare stream named as a vendor's", "h264",
         [](const TempFolder& folder, const std::vector<Bytes>&) {
             return Ffmpeg(folder, "cam_dah_1.dah", "-bf 0 -g 25 -f h264");
         }},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = c.make(m_folder, m_frames);
        ASSERT_TRUE(fs::exists(path));
        const double probed = ProbedSeconds(path, c.probeFormat);
        ASSERT_GT(probed, 3.5);

        ASSERT_TRUE(Open(path));
        ASSERT_TRUE(m_player->HasDecoder());
        EXPECT_TRUE(m_errors.empty());
        EXPECT_FALSE(m_player->PlayShown()) << "the pause button is shown while playing";
        EXPECT_EQ(m_player->TotalSeconds(), std::floor(probed)) << "whole seconds of ffprobe's " << probed;
        const std::wstring atStart = PlayTimeText(0, std::floor(probed));
        EXPECT_EQ(m_player->TimeText(), atStart);
        ASSERT_TRUE(DispatchUntil([&] { return Painted(m_player->PictureArea()) > 0.5; }, 30)) << "pictures are drawn";

        // The slider seeks: half way is half the file's length in.
        const uint32_t halfWay = uint32_t(SeekMilliseconds(50, std::floor(probed)));
        Slider()->setValue(50);
        IZevoPlayCtrl* decoder = m_player->Decoder();
        ASSERT_TRUE(DispatchUntil([&] { return decoder->GetCurPlayTime() >= halfWay; }, 30));
        EXPECT_LT(decoder->GetCurPlayTime(), halfWay + 1500);
        m_player->OnPositionTimer();
        EXPECT_GE(m_player->SliderValue(), 50);
        EXPECT_NE(m_player->TimeText(), atStart);

        // Faster reaches the end, which the timer finds.
        m_player->OnFaster();
        ASSERT_TRUE(DispatchUntil(
            [&] {
                m_player->OnPositionTimer();
                return m_player->Ended();
            },
            30));
        EXPECT_TRUE(m_player->PlayShown());
        EXPECT_EQ(m_player->SliderValue(), 0);
        EXPECT_EQ(m_player->TimeText(), atStart);
        EXPECT_FALSE(m_player->PositionTimerRunning());

        // Play after the end starts again at the start.
        m_player->OnPlay();
        EXPECT_FALSE(m_player->Ended());
        EXPECT_LT(decoder->GetCurPlayTime(), 1000u);
        EXPECT_TRUE(m_player->PositionTimerRunning());
        m_player->OnStop();
        EXPECT_FALSE(m_player->HasDecoder());
        EXPECT_EQ(m_player->TimeText(), L"0:00/0:00");
    }
}

TEST_F(PlayerWindow, PauseSoundAndAFileThatDoesNotOpen) {
    const std::string path = Ffmpeg(m_folder, "clip.mkv", "-g 25");
    ASSERT_TRUE(Open("\"" + path + "\"")) << "quotes are removed";
    ASSERT_TRUE(m_player->HasDecoder());
    EXPECT_EQ(m_player->AdapterName(), "ZevoPlayCtrlHBN");
    IZevoPlayCtrl* decoder = m_player->Decoder();
    ASSERT_TRUE(DispatchUntil([&] { return decoder->GetCurPlayTime() >= 400; }, 30));
    m_player->OnPause();
    EXPECT_TRUE(m_player->PlayShown());
    const uint32_t paused = decoder->GetCurPlayTime();
    DispatchUntil([] { return false; }, 1);
    EXPECT_LE(decoder->GetCurPlayTime(), paused + 40) << "a paused file stands";
    m_player->OnPlay();
    EXPECT_FALSE(m_player->PlayShown());
    ASSERT_TRUE(DispatchUntil([&] { return decoder->GetCurPlayTime() > paused + 200; }, 30))
        << "and goes on after play";

    EXPECT_TRUE(m_player->SoundOn());
    m_player->OnSound();
    EXPECT_FALSE(m_player->SoundOn());
    EXPECT_EQ(decoder->IsSoundOpen(), 0);
    m_player->OnSound();
    EXPECT_TRUE(m_player->SoundOn());

    // A file of a known kind that holds no video: the adapter's error is shown.
    const std::string broken = m_folder.File("broken.hik");
    {
        FILE* file = fopen(broken.c_str(), "wb");
        fputs("no video here", file);
        fclose(file);
    }
    ASSERT_TRUE(Open(broken));
    ASSERT_EQ(m_errors.size(), 1u);
    EXPECT_EQ(m_errors[0], L"打开文件失败[-3002]");
    EXPECT_FALSE(m_player->HasDecoder());
    EXPECT_EQ(m_player->TimeText(), L"0:00/0:00") << "not the time of the file played before";
    // An MP4 cut before its index: FFmpeg cannot open it, so it fails the same way.
    const std::string whole = Ffmpeg(m_folder, "whole.mp4", "-g 25");
    const std::string cut = m_folder.File("cut.mp4");
    ASSERT_EQ(std::system(("head -c 20000 '" + whole + "' > '" + cut + "'").c_str()), 0);
    ASSERT_TRUE(Open(path));
    ASSERT_TRUE(Open(cut));
    ASSERT_EQ(m_errors.size(), 2u);
    EXPECT_EQ(m_errors[1], L"打开文件失败[-3002]");
    EXPECT_FALSE(m_player->HasDecoder());
    EXPECT_EQ(m_player->TimeText(), L"0:00/0:00");
    m_errors.clear();
    // A name of no known kind gets no adapter, and nothing happens.
    ASSERT_TRUE(Open("/tmp/notes.txt"));
    EXPECT_FALSE(m_player->HasDecoder());
    EXPECT_TRUE(m_errors.empty());
}

// A recording cut after its index (an interrupted download or copy) declares
// a length its data does not reach: played to where its data ends, or moved
// past that, it ends as a whole file does, within a few seconds, and Play
// starts it again from its start.
TEST_F(PlayerWindow, ARecordingCutAfterItsIndexEndsWhereItsDataEnds) {
    const std::string source = "testsrc2=size=176x144:rate=25";
    const std::string mp4 = FfmpegClip(m_folder.File("faststart.mp4"), source, 300, "-g 25 -movflags +faststart");
    const std::string mkv = FfmpegClip(m_folder.File("whole.mkv"), source, 300, "-g 25");
    // Two hours at one small picture a second.
    const std::string hours = FfmpegClip(m_folder.File("hours.mp4"), "testsrc2=size=176x144:rate=1", 7200,
                                         "-preset ultrafast -g 60 -movflags +faststart");
    ASSERT_FALSE(mp4.empty());
    ASSERT_FALSE(mkv.empty());
    ASSERT_FALSE(hours.empty());
    struct Case {
        const char* name;
        std::string whole;
        double seconds;  // the length the whole file declares
        int percent;     // of the bytes kept
        int seekTo;      // slider position moved to, -1 none
    } cases[] = {
        {"MP4 with its index first, cut at 45 %", mp4, 12, 45, -1},
        {"MP4 with its index first, cut at 45 %, moved past the cut", mp4, 12, 45, 90},
        {"MKV cut short", mkv, 12, 50, -1},
        {"MKV cut short, moved past the cut", mkv, 12, 50, 90},
        {"two hours of MP4 with its index first, cut at 50 %, moved to 90 %", hours, 7200, 50, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string cut =
            m_folder.File("cut-" + std::to_string(&c - cases) + fs::path(c.whole).extension().string());
        fs::copy_file(c.whole, cut, fs::copy_options::overwrite_existing);
        fs::resize_file(cut, fs::file_size(c.whole) * uintmax_t(c.percent) / 100);
        ASSERT_TRUE(Open(cut));
        ASSERT_TRUE(m_player->HasDecoder());
        EXPECT_TRUE(m_errors.empty());
        EXPECT_EQ(m_player->TotalSeconds(), c.seconds) << "the length the file declares";
        IZevoPlayCtrl* decoder = m_player->Decoder();
        ASSERT_TRUE(DispatchUntil([&] { return decoder->GetCurPlayTime() >= 400; }, 30)) << "it plays";
        if (c.seekTo >= 0) {
            Slider()->setValue(c.seekTo);
        } else {
            m_player->OnFaster();
        }
        uint32_t latest = 0;
        EXPECT_TRUE(DispatchUntil(
            [&] {
                if (!m_player->Ended()) latest = std::max(latest, decoder->GetCurPlayTime());
                m_player->OnPositionTimer();
                return m_player->Ended();
            },
            10))
            << "still playing at " << WideToUtf8(m_player->TimeText());
        if (c.seekTo < 0) {
            EXPECT_GE(latest, 4000u) << "what the file holds was played first";
        }
        EXPECT_TRUE(m_player->PlayShown());
        EXPECT_EQ(m_player->SliderValue(), 0);
        EXPECT_EQ(m_player->TimeText(), PlayTimeText(0, c.seconds));
        EXPECT_FALSE(m_player->PositionTimerRunning());

        // Play starts it again from its start, as after the end of a whole file.
        m_player->OnPlay();
        EXPECT_FALSE(m_player->PlayShown());
        EXPECT_TRUE(m_player->PositionTimerRunning());
        EXPECT_TRUE(DispatchUntil([&] { return decoder->GetCurPlayTime() >= 200; }, 10));
        EXPECT_LT(decoder->GetCurPlayTime(), 3000u);
        m_player->OnPositionTimer();
        EXPECT_FALSE(m_player->Ended());
        m_player->OnStop();
    }
}

TEST_F(PlayerWindow, SnapshotsGoWhereTheOperatorSaysThroughAPrivateUniqueFile) {
    const std::string path = Ffmpeg(m_folder, "clip.mp4", "-g 25");
    ASSERT_TRUE(Open(path));
    ASSERT_TRUE(DispatchUntil([&] { return Painted(m_player->PictureArea()) > 0.5; }, 30));
    const std::string saved = m_folder.File("shot.jpg");
    int asked = 0;
    m_player->chooseSnapshotDestination = [&] {
        ++asked;
        // While the operator chooses, the picture waits in the user's own folder.
        std::vector<fs::path> waiting;
        for (const auto& entry : fs::directory_iterator(m_runtime.Path() + "/zevo")) waiting.push_back(entry.path());
        EXPECT_EQ(waiting.size(), 1u);
        if (!waiting.empty()) {
            EXPECT_EQ(waiting[0].filename().string().rfind("snapshot-", 0), 0u);
            EXPECT_EQ(fs::status(waiting[0]).permissions() & fs::perms::all,
                      fs::perms::owner_read | fs::perms::owner_write);
        }
        return Utf8ToWide(saved);
    };
    m_player->OnSnapshot();
    EXPECT_EQ(asked, 1);
    Bytes jpeg = ReadFileBytes(saved);
    ASSERT_GT(jpeg.size(), 1000u);
    EXPECT_EQ(jpeg[0], 0xFF);
    EXPECT_EQ(jpeg[1], 0xD8);
    EXPECT_TRUE(fs::is_empty(m_runtime.Path() + "/zevo")) << "the waiting picture is removed";

    // The operator cancels: nothing is saved and nothing stays behind.
    m_player->chooseSnapshotDestination = [] { return std::wstring(); };
    fs::remove(saved);
    m_player->OnSnapshot();
    EXPECT_FALSE(fs::exists(saved));
    EXPECT_TRUE(fs::is_empty(m_runtime.Path() + "/zevo"));
}

// Without ~/Pictures the save dialog proposes a snapshot file in the home
// folder (not a file named "Pictures" there); the time text has room for a
// recording of 1,000 minutes and more.
TEST_F(PlayerWindow, TheSaveDialogProposesAFileAndTheTimeHasRoom) {
    const char* const variables[] = {"HOME", "XDG_CONFIG_HOME"};
    std::vector<std::pair<std::string, bool>> saved;
    for (const char* name : variables) saved.emplace_back(getenv(name) ? getenv(name) : "", getenv(name) != nullptr);
    TempFolder home("player-home");
    setenv("HOME", home.Path().c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    QString proposed;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            proposed = dialog->selectedFiles().value(0);
            dialog->reject();
        }
    });
    answer.start(20);
    EXPECT_EQ(m_player->chooseSnapshotDestination(), L"");
    answer.stop();
    for (size_t i = 0; i < saved.size(); ++i) {
        if (saved[i].second)
            setenv(variables[i], saved[i].first.c_str(), 1);
        else
            unsetenv(variables[i]);
    }
    EXPECT_TRUE(proposed.startsWith(QString::fromStdString(home.Path() + "/snapshot-")) && proposed.endsWith(".jpg"))
        << proposed.toStdString();

    auto* time = qobject_cast<QLabel*>(GetDlgItem(m_player.get(), CZevoPlayerDlg::kTimeText));
    QWidget* slower = GetDlgItem(m_player.get(), CZevoPlayerDlg::kSlowerButton);
    ASSERT_TRUE(time && slower);
    EXPECT_GE(time->width(), time->fontMetrics().horizontalAdvance("1000:00/1000:00"));
    EXPECT_FALSE(time->geometry().intersects(slower->geometry()));
}

TEST_F(PlayerWindow, DroppedRecordingsOpenAndOtherFilesAreIgnored) {
    const std::string dah = Ffmpeg(m_folder, "drop.Dah", "-bf 0 -g 25 -f h264");
    const std::string other = m_folder.File("song.mp3");
    fs::copy_file(dah, other);
    for (const std::string& path : {other, dah}) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
        EXPECT_EQ(m_player->OnDroppedFiles(&data), path == dah) << path;
        ASSERT_TRUE(DispatchUntil([&] { return !m_player->Opening(); }, 30));
        EXPECT_EQ(m_player->HasDecoder(), path == dah) << path;
    }
    EXPECT_EQ(m_player->AdapterName(), "ZevoPlayCtrlDAH");
}

TEST_F(PlayerWindow, OpensStopsAndClosesWhileAFileIsPlayingOverAndOver) {
    const std::string path = FfmpegClip(m_folder.File("short.mkv"), "testsrc2=size=176x144:rate=25", 25, "-g 5");
    ASSERT_FALSE(path.empty());
    const std::wstring file = Utf8ToWide(path);
    for (int i = 0; i < 150; ++i) {
        ASSERT_EQ(m_player->OpenFile(file.c_str()), 0) << i;
        // Some rounds let the open end and the file's thread draw before the
        // next step; the others step while the open runs.
        if (i % 2 == 0) {
            ASSERT_TRUE(DispatchUntil([&] { return !m_player->Opening(); }, 30)) << i;
            ASSERT_TRUE(m_player->HasDecoder()) << i;
            DispatchUntil([] { return false; }, 0);
        }
        switch (i % 3) {
        case 0:
            m_player->OnStop();
            break;
        case 1:
            m_player->OnPause();
            break;  // then opened again over the paused file
        default:
            m_player->OnFaster();
            break;
        }
    }
    ASSERT_EQ(m_player->OpenFile(file.c_str()), 0);
    // Closed and freed while its file plays.
    m_player.release()->Destroy();
}

// A container, a bare stream and a program stream named as vendors' recordings, far above
// what the player read whole before (256 MiB), open, play and seek near their
// end while the process grows by a small part of them. Each goes through
// another vendor's library, unloaded when the window closes, while the window
// still has events to handle.
TEST_F(PlayerWindow, FilesAbove256MiBPlayAndSeekInBoundedMemory) {
    // Noisy lossless pictures: 50 of them (2 s) make some 20 MiB, repeated by stream copy.
    const std::string clip =
        FfmpegClip(m_folder.File("noise.mkv"), "testsrc2=size=640x360:rate=25,noise=alls=60:allf=t", 50,
                   "-preset ultrafast -qp 0 -g 25");
    ASSERT_FALSE(clip.empty());
    const int copies = int((std::uintmax_t(260) << 20) / fs::file_size(clip)) + 1;
    const std::string loop = "/usr/bin/ffmpeg -nostdin -v error -y -stream_loop " + std::to_string(copies - 1) +
                             " -i '" + clip + "' -c copy ";
    const struct {
        const char* name;
        std::string command;  // ends with the file's path
    } files[] = {
        {"big.mkv", loop},
        {"big.dah", loop + "-f h264 "},
        // Through a bare stream: written straight to a program stream, ffmpeg 5.1 loses every copy after the first.
        {"big.hik",
         loop + "-f h264 - | /usr/bin/ffmpeg -nostdin -v error -y -framerate 25 -f h264 -i - -c copy -f vob "},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        int status = -1;
        const std::string big = m_folder.File(file.name);
        RunCommand(file.command + "'" + big + "' 2>&1", &status);
        ASSERT_EQ(status, 0);
        ASSERT_GT(fs::file_size(big), std::uintmax_t(256) << 20);
        const double seconds = 2.0 * copies;

        ResetPeakMemory();  // the peak starts from here
        const long before = MemoryKb("VmRSS:");
        ASSERT_TRUE(Open(big));
        ASSERT_TRUE(m_player->HasDecoder());
        EXPECT_TRUE(m_errors.empty());
        EXPECT_NEAR(m_player->TotalSeconds(), seconds, 1.0);
        ASSERT_TRUE(DispatchUntil([&] { return Painted(m_player->PictureArea()) > 0.5; }, 30)) << "pictures are drawn";
        IZevoPlayCtrl* decoder = m_player->Decoder();
        ASSERT_TRUE(DispatchUntil([&] { return decoder->GetCurPlayTime() >= 1000; }, 30)) << "and go on";
        const uint32_t nearEnd = uint32_t(SeekMilliseconds(90, m_player->TotalSeconds()));
        Slider()->setValue(90);
        ASSERT_TRUE(DispatchUntil([&] { return decoder->GetCurPlayTime() >= nearEnd + 500; }, 30))
            << "it plays on near its end";
        const long grownKb = MemoryKb("VmHWM:") - before;
        EXPECT_LT(grownKb, 96 * 1024) << "of a file of " << fs::file_size(big) / (1 << 20) << " MiB";
        m_player->OnStop();
        fs::remove(big);
    }
}

// While FFmpeg waits for a recording's bytes, the window answers; closed
// then, the open's late result is closed too and shows nothing; destroyed
// then, the window waits for the open and goes.
TEST_F(PlayerWindow, TheWindowAnswersWhileAFileOpensAndClosesDuringTheOpen) {
    const std::string source = Ffmpeg(m_folder, "source.mkv", "-g 25");
    {
        HeldRecording held(m_folder.File("held.mkv"), source);
        ASSERT_EQ(m_player->OpenFile(Utf8ToWide(m_folder.File("held.mkv")).c_str()), 0);
        ASSERT_TRUE(DispatchUntil([&] { return held.Reading(); }, 30));
        EXPECT_TRUE(m_player->Opening());
        EXPECT_FALSE(m_player->HasDecoder());
        // The window still does what it is asked meanwhile.
        m_player->ToggleFullScreen();
        EXPECT_TRUE(DispatchUntil([&] { return m_player->isFullScreen(); }, 10));
        m_player->OnCancel();
        EXPECT_FALSE(m_player->isVisible());
        held.Release();
        // The open ends on its own thread; its result is dropped on this one.
        ASSERT_TRUE(DispatchUntil([&] { return !m_player->Opening(); }, 30));
        DispatchUntil([] { return false; }, 1);
        EXPECT_FALSE(m_player->HasDecoder());
        EXPECT_TRUE(m_errors.empty());
    }
    // Shown again, it opens and plays.
    m_player->show();
    ASSERT_TRUE(Open(source));
    ASSERT_TRUE(m_player->HasDecoder());
    ASSERT_TRUE(DispatchUntil([&] { return Painted(m_player->PictureArea()) > 0.5; }, 30));

    // Destroyed during an open: the bytes come once the window has hidden,
    // while its destruction waits for the open.
    HeldRecording held(m_folder.File("held2.mkv"), source);
    ASSERT_EQ(m_player->OpenFile(Utf8ToWide(m_folder.File("held2.mkv")).c_str()), 0);
    ASSERT_TRUE(DispatchUntil([&] { return held.Reading(); }, 30));
    OnHide release([&held] { held.Release(); });
    m_player->installEventFilter(&release);
    m_player.release()->Destroy();
}

TEST_F(PlayerWindow, FullScreenGrowsThePictureAndEscapeLeavesIt) {
    const QSize normal = m_player->PictureArea()->size();
    m_player->ToggleFullScreen();
    ASSERT_TRUE(DispatchUntil([&] { return m_player->isFullScreen(); }, 10));
    DispatchUntil([&] { return m_player->PictureArea()->width() > normal.width(); }, 10);
    EXPECT_GT(m_player->PictureArea()->width(), normal.width());
    EXPECT_GT(m_player->PictureArea()->height(), normal.height());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(m_player.get(), &escape);
    ASSERT_TRUE(DispatchUntil([&] { return !m_player->isFullScreen(); }, 10));
    EXPECT_TRUE(m_player->isVisible()) << "the first Escape only leaves full screen";
}
