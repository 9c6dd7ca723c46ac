// What the four vendor adapters add over the common contract, through their
// modules and the stand-in play libraries beneath: speed and pause rules,
// open/close cycles, BMP snapshots, render windows, H.265 and program streams,
// and files played at their pace.
#include "AdapterFixture.h"
#include "PulseTestServer.h"

#include <dirent.h>

#include <QCoreApplication>

#include <chrono>

#include "platform/ui/MessageHandler.h"
#include "platform/ui/testing/QtTestEnvironment.h"

namespace {

// Each test runs once per module path listed at the end of the code, and GetParam returns that
// path. The adapter, its main window and the event log come from the base fixture.
class VendorPlayCtrl : public PlayCtrlConformance {
protected:
    // The prefix includes the slash, so the whole folder name has to match, not just its
    // beginning.
    bool IsHik() const { return GetParam().rfind("ZevoPlayCtrlHIK/", 0) == 0; }
    bool IsHbn() const { return GetParam().rfind("ZevoPlayCtrlHBN/", 0) == 0; }

    // Share of sampled pixels that differ from the widget's corner colour.
    static double Painted(QWidget& widget) {
        // The reference is whatever the top-left pixel shows. If a picture covers that corner, the
        // share counts the pixels unlike the picture's own corner, so a flat image scores 0.
        QImage shown = widget.grab().toImage();
        QRgb background = shown.pixel(0, 0);
        int differing = 0, total = 0;
        // Every fourth pixel in both directions is enough: a 176x144 window gives 44 * 36 = 1584
        // samples. The inner loop's step also counts the total.
        for (int y = 0; y < shown.height(); y += 4)
            for (int x = 0; x < shown.width(); x += 4, ++total) differing += shown.pixel(x, y) != background;
        return total > 0 ? double(differing) / total : 0.0;
    }
    // Waits, dispatching, until `done` or `seconds` pass.
    static bool WaitFor(const std::function<bool()>& done, int seconds) {
        // A steady clock keeps the limit right even if the system time is changed during a run.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        WaitDispatching([&] {
            // Qt's own queue is run on each check as well, so that widgets handle their events
            // while the test waits.
            QCoreApplication::processEvents();
            return done() || std::chrono::steady_clock::now() > deadline;
        });
        // The condition is asked once more, because the wait also ends at the deadline. `done`
        // must therefore bear being called repeatedly.
        return done();
    }
    // A stream made by ffmpeg: `encoder` options, `format` the container.
    static std::string MakeStream(const std::string& path, const std::string& encoder, const std::string& format,
                                  int frames) {
        // Starts as a failure, so a command that never reports a status is not taken for a
        // success.
        int status = -1;
        // Without B-frames the pictures are stored in the order they are shown, and a key picture
        // comes at least every 10. The path stands in single quotes, so it must not contain one
        // itself.
        RunCommand("/usr/bin/ffmpeg -v error -y -f lavfi -i testsrc2=size=352x288:rate=25 -frames:v " +
                       std::to_string(frames) + " -bf 0 -g 10 -pix_fmt yuv420p " + encoder + " -f " + format + " '" +
                       path + "' 2>&1",
                   &status);
        // An empty string means success; callers compare with "" so that a failure prints the
        // reason.
        return status == 0 ? "" : "ffmpeg could not make " + path;
    }
    // The stream as frames whose payloads start at each start code of `delimiter`.
    static std::vector<Bytes> FramesAt(const Bytes& stream, const Bytes& delimiter) {
        // Bytes before the first delimiter belong to no frame and are dropped; a stream without
        // any delimiter gives an empty list.
        std::vector<size_t> starts;
        for (size_t at = 0; at + delimiter.size() <= stream.size(); ++at)
            if (std::equal(delimiter.begin(), delimiter.end(), stream.begin() + long(at))) starts.push_back(at);
        std::vector<Bytes> frames;
        for (size_t i = 0; i < starts.size(); ++i) {
            // A payload keeps its delimiter and runs to the next one, the last to the end of the
            // stream. Starts at 0, 900 and 1500 in 2000 bytes give payloads of 900, 600 and 500.
            size_t end = i + 1 < starts.size() ? starts[i + 1] : stream.size();
            Bytes payload(stream.begin() + long(starts[i]), stream.begin() + long(end));
            // Only the first frame is marked as a key frame, even if later pictures are key
            // pictures too. The codec tag is H.264 whatever the payload holds, and the H.265 test
            // expects a picture under that tag.
            frames.push_back(WrapFrame(payload, uint32_t(i), i == 0 ? kZFrameTypeVideoKey : kZFrameTypeVideo,
                                       kZFrameCodecH264, kWidth, kHeight));
        }
        return frames;
    }
    // FALSE as the third argument opens the stream in recorded mode, which the speed test checks
    // through GetOpenMode.
    int32_t OpenRecorded(HWND window) {
        Bytes header = StreamHeader(kWidth, kHeight);
        return m_adapter->OpenStream(window, FALSE, header.data(), int32_t(header.size()));
    }
};

TEST_P(VendorPlayCtrl, SpeedLevelsStepsAndPauseFollowTheRules) {
    ASSERT_EQ(OpenRecorded(m_window), 0);
    EXPECT_EQ(m_adapter->GetOpenMode(), kOpenModeRecorded);
    struct {
        int32_t level;
        int32_t speed;
    } levels[] = {{5, 8},   {9, 8},   {3, 4},   {4, 4},   {2, 2},   {1, 1}, {-1, -2},
                  {-2, -2}, {-3, -4}, {-4, -4}, {-5, -8}, {-9, -8}, {0, -8}};
    // Levels are absolute: 1 and 2 stand for themselves, 3 and 4 give 4, and 5 or more gives 8.
    // Negative levels mirror this, except that -1 already gives -2. Level 0 comes last and expects
    // the -8 left by -9, so it must not change the factor.
    for (auto level : levels) {
        EXPECT_EQ(m_adapter->SetSpeedEx(level.level, FALSE), 0);
        EXPECT_EQ(m_adapter->GetSpeed(), level.speed) << "level " << level.level;
    }
    struct {
        int32_t step;
        int32_t speed;
    } steps[] = {{1, 1},  {2, 2}, {3, 4},   {2, 8},   {2, 8},   {0, 8},
                 {-1, 4}, {1, 1}, {-1, -2}, {-1, -4}, {-1, -8}, {-1, -8}};
    // Steps work on the current factor, so the order of the table matters; it begins at the -8
    // left above. Step 1 returns to normal speed from anywhere, a larger step doubles (1, 2, 4, 8)
    // and stays at 8, and 0 changes nothing. A negative step goes down one place: 8 to 4, 1 to -2,
    // then -4 and -8, where it stays.
    for (auto step : steps) {
        EXPECT_EQ(m_adapter->SetSpeed(step.step), 0);
        EXPECT_EQ(m_adapter->GetSpeed(), step.speed) << "step " << step.step;
    }
    // With FALSE, level 2 would set the factor to 2. With TRUE it acts as a step up from the
    // remembered -8, which gives -4.
    EXPECT_EQ(m_adapter->SetSpeedEx(2, TRUE), 0);
    EXPECT_EQ(m_adapter->GetSpeed(), -4) << "a deferred change steps the remembered factor";
    EXPECT_EQ(m_adapter->IsPaused(), 0);
    // Pause is a toggle: the same call both pauses and resumes.
    m_adapter->Pause();
    EXPECT_EQ(m_adapter->IsPaused(), 1);
    m_adapter->Pause();
    EXPECT_EQ(m_adapter->IsPaused(), 0);
    m_adapter->Close();
    EXPECT_EQ(m_adapter->GetSpeed(), -4) << "the factor survives Close";
}

TEST_P(VendorPlayCtrl, OpensAndClosesAgainAndAgain) {
    EXPECT_EQ(m_adapter->GetOpenMode(), -1) << "nothing opened yet";
    for (int cycle = 0; cycle < 3; ++cycle) {
        SCOPED_TRACE(cycle);
        ASSERT_EQ(Open(m_window), 0);
        Feed(Frames(Wrapping::Plain));
        EXPECT_GT(PaintedShare(), 0.5);
        m_adapter->Close();
        // The log is emptied once per cycle, so this one event covers opening, feeding and closing
        // together.
        EXPECT_EQ(m_events.Take().size(), 1u);
    }
    auto gone = std::make_unique<QWidget>();
    gone->show();
    // The handle is taken while the widget lives and used after its end, which gives a once valid
    // value with no window behind it.
    HWND goneWindow = WindowHandle(gone.get());
    gone.reset();
    EXPECT_EQ(Open(goneWindow), kPlayCtrlBadArgument) << "a destroyed window";
    // Window and file are both bad here, and the window's error is expected to win. The next call
    // has a good window and gets the file's error.
    EXPECT_EQ(m_adapter->OpenFile(goneWindow, "/nonexistent"), kPlayCtrlBadArgument);
    EXPECT_EQ(m_adapter->OpenFile(m_window, "/nonexistent/file"), kPlayCtrlOpenFileFailed);
}

TEST_P(VendorPlayCtrl, SnapshotsAreWholeBmpOrJpegFiles) {
    ASSERT_EQ(MissingProgram("/usr/bin/identify", "imagemagick"), "");
    TempFolder folder("vendorshot");
    // This name must not appear on disk: the count at the end would then find four files.
    EXPECT_EQ(m_adapter->GetImage(m_window, folder.File("none.bmp").c_str()), kPlayCtrlNoPicture) << "nothing open";
    ASSERT_EQ(Open(m_window), 0);
    // No picture has been fed yet, so the missing path has to be reported ahead of the missing
    // picture.
    EXPECT_EQ(m_adapter->GetImage(m_window, nullptr), kPlayCtrlBadArgument);
    Feed(Frames(Wrapping::Plain));
    struct {
        const char* name;
        const char* format;
    } shots[] = {{"picture.bmp", "BMP"}, {"picture.jpg", "JPEG"}, {"picture", "JPEG"}};
    // The extension picks the format, and a name without one falls back to JPEG.
    for (auto shot : shots) {
        std::string path = folder.File(shot.name);
        ASSERT_EQ(m_adapter->GetImage(m_window, path.c_str()), 0) << shot.name;
        std::vector<EventLog::Event> events = m_events.Take();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].kind, kPlayEventSnapshot);
        EXPECT_EQ(events[0].path, path);
        int status = -1;
        std::string answer = RunCommand("/usr/bin/identify -format '%m %w %h' '" + path + "'", &status);
        EXPECT_EQ(status, 0);
        // Only the beginning of the format word is compared, so a longer name such as "BMP3" still
        // passes as BMP.
        EXPECT_EQ(answer.substr(0, answer.find(' ')).rfind(shot.format, 0), 0u) << answer;
        // The rest is compared from the first space on, hence the leading blank; the size must be
        // that of the stream, not of the window.
        EXPECT_EQ(answer.substr(answer.find(' ')), " 352 288");
    }
    // Nothing but the three pictures: no temporary or intermediate file is left.
    int files = 0;
    // Names that start with a dot are skipped, which keeps the folder's own "." and ".." entries
    // out of the count.
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.Path().c_str()), &closedir);
    while (dirent* entry = readdir(dir.get())) files += entry->d_name[0] != '.';
    EXPECT_EQ(files, 3);
}

TEST_P(VendorPlayCtrl, RenderWindowsShowTheStreamUpToTheLibrarysSlots) {
    ASSERT_EQ(Open(m_window), 0);
    // The main window takes none of these slots.
    int capacity = IsHbn() ? 15 : 3;
    std::vector<std::unique_ptr<QWidget>> renders;
    // The loop runs one past the capacity on purpose. With 3 slots it makes windows 0 to 3, and
    // number 3 must be refused.
    for (int i = 0; i <= capacity; ++i) {
        renders.push_back(std::make_unique<QWidget>());
        renders.back()->resize(176, 144);
        renders.back()->show();
        int32_t expected = i < capacity ? 0 : kPlayCtrlNoRender;
        EXPECT_EQ(m_adapter->SetPlayRender(WindowHandle(renders.back().get()), nullptr), expected) << i;
    }
    std::vector<EventLog::Event> added = m_events.Take();
    // The refused window must log nothing, so there are as many events as slots.
    ASSERT_EQ(int(added.size()), capacity);
    EXPECT_EQ(added[0].change.action, kRenderAdded);
    EXPECT_EQ(added[0].change.added, 1);
    Feed(Frames(Wrapping::Plain));
    DispatchPending();
    QCoreApplication::processEvents();
    EXPECT_GT(Painted(*renders[0]), 0.5) << "the render window shows the picture";
    EXPECT_EQ(Painted(*renders[size_t(capacity)]), 0.0) << "the refused window stays empty";
    m_adapter->ClosePlayRender(WindowHandle(renders[0].get()));
    std::vector<EventLog::Event> removed = m_events.Take();
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed[0].change.action, kRenderRemoved);
    // The adapters differ here: after a removal the HIK one reports 0 in this field, the others 1.
    EXPECT_EQ(removed[0].change.added, IsHik() ? 0 : 1);
    // The window refused earlier now gets in, which shows that closing a render window really
    // gives its slot back.
    EXPECT_EQ(m_adapter->SetPlayRender(WindowHandle(renders[size_t(capacity)].get()), nullptr), 0) << "a slot is free";
}

TEST_P(VendorPlayCtrl, ZoomWindowShowsItsOwnersPartAndFollowsItThroughSwaps) {
    QWidget parent;
    std::vector<LPARAM> told;
    // Messages about the zoom view arrive at the zoom window's parent; the handler keeps each
    // lParam, which names the new owner or is 0.
    SetMessageHandler(&parent, [&](UINT msg, WPARAM, LPARAM lParam) -> LRESULT {
        if (msg == WM_PLAY_RENDER_CLOSED) told.push_back(lParam);
        return 0;
    });
    // Owned by `parent`, which deletes it, so it needs no delete of its own.
    QWidget* zoom = new QWidget(&parent);
    zoom->resize(176, 144);
    parent.show();
    HWND zoomWindow = WindowHandle(zoom);
    QWidget other;
    other.resize(176, 144);
    other.show();
    HWND otherWindow = WindowHandle(&other);

    ASSERT_EQ(Open(m_window), 0);
    ASSERT_EQ(m_adapter->SetPlayRender(otherWindow, nullptr), 0);
    // A second argument makes this a zoom view of that owner window; the null above makes an
    // ordinary render window.
    ASSERT_EQ(m_adapter->SetPlayRender(zoomWindow, m_window), 0);
    // The zoom window shows the top-left quarter, the other window the whole picture.
    RECT quarter{0, 0, kWidth / 2, kHeight / 2};
    ASSERT_EQ(m_adapter->SetDigitalZoom(zoomWindow, &quarter), 0);
    Feed(Frames(Wrapping::Plain));
    DispatchPending();
    QCoreApplication::processEvents();
    EXPECT_GT(Painted(*zoom), 0.5);
    EXPECT_GT(Painted(other), 0.5);
    // Both widgets are 176x144, so the images can be compared directly. The quarter is also 352/2
    // by 288/2 = 176x144, while the other window has to shrink the whole picture.
    EXPECT_NE(zoom->grab().toImage(), other.grab().toImage()) << "the zoom shows a part, enlarged";
    // Empties the log, so that the swap's event can be counted alone.
    m_events.Take();

    m_adapter->SwapRender(otherWindow, m_window, zoomWindow, &quarter);
    DispatchPending();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], reinterpret_cast<LPARAM>(otherWindow)) << "the zoom now follows the other window";
    std::vector<EventLog::Event> swapped = m_events.Take();
    ASSERT_EQ(swapped.size(), 1u);
    EXPECT_EQ(swapped[0].kind, kPlayEventSwapRender);

    m_adapter->ClosePlayRender(otherWindow);
    DispatchPending();
    ASSERT_EQ(told.size(), 2u);
    // The list is now the other window's handle, then 0 for no owner.
    EXPECT_EQ(told[1], 0) << "closing the owner drops the zoom view";
    EXPECT_EQ(m_events.Take().size(), 1u);
    m_adapter->Close();
    DispatchPending();
    // Without an owner the zoom view gets no further message, so the count stays at two even
    // though the main window closes.
    EXPECT_EQ(told.size(), 2u) << "the zoom was forgotten";
}

TEST_P(VendorPlayCtrl, OverlayTextIsDrawnOverRecordedStreamsOnly) {
    // Pixels of the overlay colour (255, 100, 50), allowing for smoothing.
    auto overlayPixels = [](const QImage& image) {
        // Accepts red above 230, green from 71 to 129 and blue from 21 to 79.
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                QColor c = image.pixelColor(x, y);
                count += c.red() > 230 && std::abs(c.green() - 100) < 30 && std::abs(c.blue() - 50) < 30;
            }
        return count;
    };
    std::vector<Bytes> frames = Frames(Wrapping::Plain);
    ASSERT_EQ(OpenRecorded(m_window), 0);
    ASSERT_EQ(m_adapter->SetOverlayText(m_window, "CAMERA 7"), 0);
    Feed(frames);
    PaintedShare();
    QImage withText = m_widget.grab().toImage();
    // A null text removes the overlay. The same frames are fed again, so the two images should
    // differ by the text alone.
    ASSERT_EQ(m_adapter->SetOverlayText(m_window, nullptr), 0);
    Feed(frames);
    PaintedShare();
    QImage cleared = m_widget.grab().toImage();
    // The test picture may contain such colours itself, so its own count is taken off: 340 with
    // text and 40 without would mean 300 drawn.
    int drawn = overlayPixels(withText) - overlayPixels(cleared);
    if (IsHbn())
        EXPECT_LE(drawn, 0) << "HBPlaySDK's adapter draws no text";
    else
        EXPECT_GT(drawn, 20) << "the text over the picture";
    m_adapter->Close();

    ASSERT_EQ(Open(m_window), 0);
    ASSERT_EQ(m_adapter->SetOverlayText(m_window, "CAMERA 7"), 0);
    Feed(frames);
    PaintedShare();
    // The cleared image of the recorded stream serves as the baseline here too, since the frames
    // are the same.
    EXPECT_LE(overlayPixels(m_widget.grab().toImage()) - overlayPixels(cleared), 0) << "live streams get no text";
}

TEST_P(VendorPlayCtrl, PlaysH265AndTheLibrarysContainer) {
    ASSERT_EQ(MissingProgram("/usr/bin/ffmpeg", "ffmpeg"), "");
    TempFolder folder("vendorh265");
    std::string hevc = folder.File("video.hevc");
    // The option aud=1 makes the encoder write the delimiters at which FramesAt cuts; without them
    // it would return no frames.
    ASSERT_EQ(MakeStream(hevc, "-c:v libx265 -x265-params log-level=none:aud=1", "hevc", 15), "");
    ASSERT_EQ(Open(m_window), 0);
    // Each picture of an x265 stream starts with an access-unit delimiter.
    Feed(FramesAt(ReadFileBytes(hevc), Bytes{0, 0, 0, 1, 0x46, 0x01}));
    EXPECT_GT(PaintedShare(), 0.5) << "H.265";
    ZVideoInfo info{0, 0, 0};
    m_adapter->GetVideoInfo(&info, m_window);
    EXPECT_EQ(info.width, kWidth);
    m_adapter->Close();
    // The program stream below is tried on the HIK adapter only.
    if (!IsHik()) return;
    // PlayCtrl's own container: an MPEG program stream, handed over in pieces.
    std::string ps = folder.File("video.mpg");
    ASSERT_EQ(MakeStream(ps, "-c:v libx264", "vob", 15), "");
    Bytes stream = ReadFileBytes(ps);
    ASSERT_EQ(Open(m_window), 0);
    // Pieces are cut by size alone, so a picture may span several: 5000 bytes would go in as 2048,
    // 2048 and 904. The adapter has to join them again.
    for (size_t at = 0; at < stream.size(); at += 2048) {
        Bytes piece(stream.begin() + long(at), stream.begin() + long(std::min(stream.size(), at + 2048)));
        Bytes frame = WrapFrame(piece, uint32_t(at), kZFrameTypeVideo, kZFrameCodecH264, kWidth, kHeight);
        ASSERT_EQ(m_adapter->InputData(frame.data(), int32_t(frame.size()), 2), 0);
    }
    EXPECT_GT(PaintedShare(), 0.5) << "program stream";
}

TEST_P(VendorPlayCtrl, PlaysAFileAtItsPaceAndSeeks) {
    ASSERT_EQ(MissingProgram("/usr/bin/ffmpeg", "ffmpeg"), "");
    TempFolder folder("vendorfile");
    // The HIK adapter gets a program stream, the others a bare H.264 stream.
    std::string path = folder.File(IsHik() ? "record.mpg" : "record.h264");
    ASSERT_EQ(MakeStream(path, "-c:v libx264", IsHik() ? "vob" : "h264", 75), "");
    ASSERT_EQ(m_adapter->OpenFile(m_window, path.c_str()), 0);
    EXPECT_EQ(m_adapter->GetOpenMode(), kOpenModeFile);
    // The total is in whole seconds, while the play time used below is in milliseconds.
    EXPECT_EQ(m_adapter->GetFileTotalTime(), 3u) << "75 pictures at 25 a second";
    ASSERT_TRUE(WaitFor([&] { return Painted(m_widget) > 0.5; }, 20)) << "the file's pictures are drawn";
    // 400 ms is ten pictures of 40 ms each.
    ASSERT_TRUE(WaitFor([&] { return m_adapter->GetCurPlayTime() >= 400; }, 20)) << "played time advances";
    // 2400 ms is picture 60 of 75, which leaves 600 ms of the file still to play after the seek.
    m_adapter->SetCurPlayTime(2400, 0);
    ASSERT_TRUE(WaitFor([&] { return m_adapter->GetCurPlayTime() >= 2400; }, 20)) << "the seek lands";
    m_adapter->Close();
    EXPECT_EQ(m_events.Take().size(), 1u);
}

// Samples from -1000 to 1000 count as silence, so faint noise in the output does not pass for
// sound.
int LoudSamples(const std::vector<int16_t>& samples) {
    int loud = 0;
    for (int16_t sample : samples) loud += sample > 1000 || sample < -1000;
    return loud;
}
// The sink (all it played so far) has enough loud samples beyond `context`'s count.
bool HeardNoise(const std::vector<int16_t>& samples, const void* context) {
    // `context` points to an int owned by the caller, which must outlive the read that uses this
    // check.
    return LoudSamples(samples) > *static_cast<const int*>(context) + 800;
}

TEST_P(VendorPlayCtrl, UnmutedStreamSoundAndTalkAudioReachTheSoundServer) {
    PulseTestServer pulse;
    std::string error = pulse.Start();
    ASSERT_TRUE(error.empty()) << error;
    TempFolder folder("vendorsound");
    int status = -1;
    // The fixed seed gives the same noise on each run. A-law takes one byte per sample, so 0.8 s
    // at 8000 a second is about 6400 bytes, or 20 blocks of 320.
    RunCommand("/usr/bin/ffmpeg -nostdin -v error -f lavfi -i anoisesrc=r=8000:a=0.5:seed=3 -t 0.8 -f alaw '" +
                   folder.File("noise.alaw") + "'",
               &status);
    ASSERT_EQ(status, 0);
    Bytes noise = ReadFileBytes(folder.File("noise.alaw"));

    ASSERT_EQ(Open(m_window), 0);
    m_adapter->SetMute(FALSE);
    EXPECT_EQ(m_adapter->GetMute(), 0);
    // An incomplete block at the end is left out.
    for (size_t at = 0; at + 320 <= noise.size(); at += 320) {
        Bytes block(noise.begin() + long(at), noise.begin() + long(at + 320));
        // For audio frames the place of the width carries the sample rate, and the height is 0.
        Bytes frame = WrapFrame(block, uint32_t(at), kZFrameTypeAudio, kZFrameCodecPcma, 8000, 0);
        ASSERT_EQ(m_adapter->InputData(frame.data(), int32_t(frame.size()), 4), 0);
    }
    int before = 0;
    std::vector<int16_t> heard = pulse.ReadSink(&HeardNoise, &before, 10000);
    // The samples are tested again, because the read may also have ended without enough sound.
    EXPECT_TRUE(HeardNoise(heard, &before)) << "the stream's sound";
    m_adapter->Close();
    EXPECT_EQ(m_adapter->GetMute(), 1) << "Close mutes again";
    if (IsHbn()) return;  // HBPlaySDK's adapter takes no talk audio

    ASSERT_EQ(m_adapter->OpenAudio(21, 8000, 320), 0);
    EXPECT_EQ(m_adapter->GetOpenMode(), kOpenModeAudio);
    for (size_t at = 0; at + 320 <= noise.size(); at += 320)
        ASSERT_EQ(m_adapter->InputAudio(noise.data() + at, 320, 21, 8000), 0);
    // The sink still holds the stream's sound, so that is the new baseline: after 3000 loud
    // samples the talk audio must bring the count above 3800.
    before = LoudSamples(heard);
    EXPECT_TRUE(HeardNoise(pulse.ReadSink(&HeardNoise, &before, 10000), &before)) << "talk audio";
    // Drops earlier events, so that the last check sees only what Close logs.
    m_events.Take();
    m_adapter->Close();
    EXPECT_TRUE(m_events.Take().empty()) << "closing audio changes no render state";
}

INSTANTIATE_TEST_SUITE_P(Vendors, VendorPlayCtrl,
                         ::testing::Values(std::string("ZevoPlayCtrlHIK/ZevoPlayCtrlHIK.so"),
                                           std::string("ZevoPlayCtrlHBN/ZevoPlayCtrlHBN.so"),
                                           std::string("ZevoPlayCtrlXMT/ZevoPlayCtrlXMT.so"),
                                           std::string("ZevoPlayCtrlDAH/ZevoPlayCtrlDAH.so")),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             // Keeps the part before the slash, such as ZevoPlayCtrlHIK, since a
                             // test name may hold only letters, digits and underscores.
                             return info.param.substr(0, info.param.find('/'));
                         });

}  // namespace
