// What the four vendor adapters add over the common contract, through their
// modules and the stand-in play libraries beneath: speed and pause rules,
// open/close cycles, BMP snapshots, render windows, H.265 and program streams,
// files played at their pace, and their raw recordings byte for byte.
#include "AdapterFixture.h"
#include "PulseTestServer.h"

#include <dirent.h>

#include <QCoreApplication>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>

#include "platform/ui/MessageHandler.h"
#include "platform/ui/testing/QtTestEnvironment.h"
#include "tests/support/DispatchUntil.h"

namespace {

// A shown window beside the fixture's, as another cell of a play window.
struct Cell {
    QWidget widget;
    HWND window;
    // The handle is taken once the widget is sized and shown, and it is good only while this Cell
    // lives, so a test must keep the Cell in scope for as long as the adapter may draw to it.
    Cell() {
        widget.resize(176, 144);
        widget.show();
        window = WindowHandle(&widget);
    }
};

// Counts the entries whose name does not begin with a dot, which leaves out "." and "..". A hidden
// file would not be counted either, while a subfolder would.
int FilesIn(const TempFolder& folder) {
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.Path().c_str()), &closedir);
    int files = 0;
    while (dirent* entry = readdir(dir.get())) files += entry->d_name[0] != '.';
    return files;
}

class VendorPlayCtrl : public PlayCtrlConformance {
protected:
    // The test parameter reads "folder/library", and rfind with position 0 can match only at the
    // start, so this asks whether the parameter begins with that folder.
    bool IsHik() const { return GetParam().rfind("ZevoPlayCtrlHIK/", 0) == 0; }
    bool IsHbn() const { return GetParam().rfind("ZevoPlayCtrlHBN/", 0) == 0; }

    // Share of sampled pixels that differ from the widget's corner colour.
    static double Painted(QWidget& widget) {
        // Every fourth pixel in both directions is compared, so a 176x144 widget gives 44 x 36 =
        // 1584 samples. A widget of one colour gives exactly 0.0, which the tests use to show that
        // nothing was drawn.
        QImage shown = widget.grab().toImage();
        QRgb background = shown.pixel(0, 0);
        int differing = 0, total = 0;
        for (int y = 0; y < shown.height(); y += 4)
            for (int x = 0; x < shown.width(); x += 4, ++total) differing += shown.pixel(x, y) != background;
        return total > 0 ? double(differing) / total : 0.0;
    }
    // A stream made by ffmpeg: `encoder` options, `format` the container.
    static std::string MakeStream(const std::string& path, const std::string& encoder, const std::string& format,
                                  int frames) {
        // The status starts as a failure, so success must be reported by the command. An empty
        // answer means success, which lets callers compare with "" and get the message printed
        // otherwise. Without B-frames (-bf 0) the pictures are stored in the order they are shown,
        // and -g 10 puts a key picture at least every ten.
        int status = -1;
        RunCommand("/usr/bin/ffmpeg -v error -y -f lavfi -i testsrc2=size=352x288:rate=25 -frames:v " +
                       std::to_string(frames) + " -bf 0 -g 10 -pix_fmt yuv420p " + encoder + " -f " + format + " '" +
                       path + "' 2>&1",
                   &status);
        return status == 0 ? "" : "ffmpeg could not make " + path;
    }
    // The stream as frames whose payloads start at each start code of `delimiter`.
    static std::vector<Bytes> FramesAt(const Bytes& stream, const Bytes& delimiter) {
        // Collects the offset of each delimiter first, because a payload ends where the next one
        // begins. Bytes ahead of the first delimiter belong to no frame, and a stream without the
        // delimiter gives an empty list.
        std::vector<size_t> starts;
        for (size_t at = 0; at + delimiter.size() <= stream.size(); ++at)
            if (std::equal(delimiter.begin(), delimiter.end(), stream.begin() + long(at))) starts.push_back(at);
        std::vector<Bytes> frames;
        for (size_t i = 0; i < starts.size(); ++i) {
            // The last payload has no following delimiter and runs to the end of the stream.
            size_t end = i + 1 < starts.size() ? starts[i + 1] : stream.size();
            Bytes payload(stream.begin() + long(starts[i]), stream.begin() + long(end));
            // Only the first frame is marked as a key frame, though later ones may hold key
            // pictures too. The codec label is H.264 whatever the payload is, and the H.265 test
            // feeds its frames under this label as well.
            frames.push_back(WrapFrame(payload, uint32_t(i), i == 0 ? kZFrameTypeVideoKey : kZFrameTypeVideo,
                                       kZFrameCodecH264, kWidth, kHeight));
        }
        return frames;
    }
    // Opens a live stream whose header carries `vendor` bytes.
    int32_t OpenWithVendorHeader(const Bytes& vendor) {
        // The vendor bytes go behind the fixed header, and their count is written into it at
        // offset 6. That offset is not aligned for a 32-bit value, hence the memcpy. Both parts
        // must agree, as the length passed to OpenStream covers header and vendor bytes together.
        Bytes header = StreamHeader(kWidth, kHeight);
        uint32_t length = uint32_t(vendor.size());
        std::memcpy(header.data() + 6, &length, 4);
        header.insert(header.end(), vendor.begin(), vendor.end());
        return m_adapter->OpenStream(m_window, TRUE, header.data(), int32_t(header.size()));
    }
    // The adapter's raw file extension: ".hik", ".hbn", ".xmt" or ".dah".
    std::string Extension() const {
        // Takes the three letters in front of the slash: in "ZevoPlayCtrlHIK/..." the slash is at
        // 15, so the letters start at 12 and "HIK" becomes ".hik".
        std::string name = GetParam().substr(GetParam().find('/') - 3, 3);
        for (char& c : name) c = char(std::tolower(c));
        return "." + name;
    }
    // Which recordings start with the vendor header.
    bool MainHasHeader() const { return IsHik(); }
    // The HBN adapter is the odd one: its window recordings start with the header while its main
    // recording does not, so the two questions need separate answers.
    bool WindowHasHeader() const { return IsHik() || IsHbn(); }
    // The FALSE asks for a recorded stream instead of a live one, which is what speed changes and
    // overlay text are tested with.
    int32_t OpenRecorded(HWND window) {
        Bytes header = StreamHeader(kWidth, kHeight);
        return m_adapter->OpenStream(window, FALSE, header.data(), int32_t(header.size()));
    }
};

// Checks the speed factor as a signed power of two between -8 and 8, where negative values are
// slow motion. The cases build on each other: each table row starts from the speed the row before
// it left, so reordering rows changes the expected values.
TEST_P(VendorPlayCtrl, SpeedLevelsStepsAndPauseFollowTheRules) {
    ASSERT_EQ(OpenRecorded(m_window), 0);
    EXPECT_EQ(m_adapter->GetOpenMode(), kOpenModeRecorded);
    // A level sets the factor outright, whatever it was before. Levels 3 and 4 both give 4,
    // anything from 5 up stays at 8, and the negative side mirrors this. Level 0 changes nothing,
    // so the last row still reads the -8 set by level -9.
    struct {
        int32_t level;
        int32_t speed;
    } levels[] = {{5, 8},   {9, 8},   {3, 4},   {4, 4},   {2, 2},   {1, 1}, {-1, -2},
                  {-2, -2}, {-3, -4}, {-4, -4}, {-5, -8}, {-9, -8}, {0, -8}};
    for (auto level : levels) {
        EXPECT_EQ(m_adapter->SetSpeedEx(level.level, FALSE), 0);
        EXPECT_EQ(m_adapter->GetSpeed(), level.speed) << "level " << level.level;
    }
    // A step moves relative to the current factor. Step 1 returns to normal speed, any step of 2
    // or more doubles once whatever its size (step 3 takes 2 to 4), a negative step goes one down,
    // and 0 leaves it alone. At 8 and -8 further steps have no effect.
    struct {
        int32_t step;
        int32_t speed;
    } steps[] = {{1, 1},  {2, 2}, {3, 4},   {2, 8},   {2, 8},   {0, 8},
                 {-1, 4}, {1, 1}, {-1, -2}, {-1, -4}, {-1, -8}, {-1, -8}};
    for (auto step : steps) {
        EXPECT_EQ(m_adapter->SetSpeed(step.step), 0);
        EXPECT_EQ(m_adapter->GetSpeed(), step.speed) << "step " << step.step;
    }
    // With the defer flag the value counts as a step, not as a level: from -8 one step up gives
    // -4, where an immediate level 2 would give 2.
    EXPECT_EQ(m_adapter->SetSpeedEx(2, TRUE), 0);
    EXPECT_EQ(m_adapter->GetSpeed(), -4) << "a deferred change steps the remembered factor";
    EXPECT_EQ(m_adapter->IsPaused(), 0);
    // Pause is a toggle, so the second call resumes.
    m_adapter->Pause();
    EXPECT_EQ(m_adapter->IsPaused(), 1);
    m_adapter->Pause();
    EXPECT_EQ(m_adapter->IsPaused(), 0);
    m_adapter->Close();
    EXPECT_EQ(m_adapter->GetSpeed(), -4) << "the factor survives Close";
}

// Reuses one adapter for three full cycles, so anything a Close leaves behind would show up in the
// next open. The second half checks which error wins when arguments are bad.
TEST_P(VendorPlayCtrl, OpensAndClosesAgainAndAgain) {
    EXPECT_EQ(m_adapter->GetOpenMode(), -1) << "nothing opened yet";
    for (int cycle = 0; cycle < 3; ++cycle) {
        SCOPED_TRACE(cycle);
        ASSERT_EQ(Open(m_window), 0);
        Feed(Frames(Wrapping::Plain));
        EXPECT_GT(PaintedShare(), 0.5);
        m_adapter->Close();
        // Take empties the log, so this counts the events of the whole cycle: opening and feeding
        // add none, and closing adds one.
        EXPECT_EQ(m_events.Take().size(), 1u);
    }
    // Keeps a handle whose widget has since been deleted, which the adapter must recognise as no
    // window at all.
    auto gone = std::make_unique<QWidget>();
    gone->show();
    HWND goneWindow = WindowHandle(gone.get());
    gone.reset();
    EXPECT_EQ(Open(goneWindow), kPlayCtrlBadArgument) << "a destroyed window";
    // Both the window and the path are bad here. The window is judged first, so the answer is the
    // argument error and not the file error of the next line.
    EXPECT_EQ(m_adapter->OpenFile(goneWindow, "/nonexistent"), kPlayCtrlBadArgument);
    EXPECT_EQ(m_adapter->OpenFile(m_window, "/nonexistent/file"), kPlayCtrlOpenFileFailed);
}

TEST_P(VendorPlayCtrl, SnapshotsAreWholeBmpOrJpegFiles) {
    ASSERT_EQ(MissingProgram("/usr/bin/identify", "imagemagick"), "");
    TempFolder folder("vendorshot");
    // Without a stream there is no picture to save. This call must not create none.bmp either,
    // since the files in the folder are counted at the end.
    EXPECT_EQ(m_adapter->GetImage(m_window, folder.File("none.bmp").c_str()), kPlayCtrlNoPicture) << "nothing open";
    ASSERT_EQ(Open(m_window), 0);
    EXPECT_EQ(m_adapter->GetImage(m_window, nullptr), kPlayCtrlBadArgument);
    Feed(Frames(Wrapping::Plain));
    // The extension picks the format: ".bmp" gives a BMP, and a name without an extension gets a
    // JPEG under exactly the name it was given.
    struct {
        const char* name;
        const char* format;
    } shots[] = {{"picture.bmp", "BMP"}, {"picture.jpg", "JPEG"}, {"picture", "JPEG"}};
    for (auto shot : shots) {
        std::string path = folder.File(shot.name);
        ASSERT_EQ(m_adapter->GetImage(m_window, path.c_str()), 0) << shot.name;
        // Taking the events inside the loop ties each one to its own shot: one snapshot event
        // carrying the path that was asked for.
        std::vector<EventLog::Event> events = m_events.Take();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].kind, kPlayEventSnapshot);
        EXPECT_EQ(events[0].path, path);
        int status = -1;
        std::string answer = RunCommand("/usr/bin/identify -format '%m %w %h' '" + path + "'", &status);
        EXPECT_EQ(status, 0);
        // The answer looks like "JPEG 352 288". The part before the first space is compared by its
        // beginning only, so a longer format name such as BMP3 is accepted as well.
        EXPECT_EQ(answer.substr(0, answer.find(' ')).rfind(shot.format, 0), 0u) << answer;
        EXPECT_EQ(answer.substr(answer.find(' ')), " 352 288");
    }
    // Nothing but the three pictures: no temporary or intermediate file is left.
    EXPECT_EQ(FilesIn(folder), 3);
}

TEST_P(VendorPlayCtrl, RenderWindowsShowTheStreamUpToTheLibrarysSlots) {
    ASSERT_EQ(Open(m_window), 0);
    // Render windows beside the play window: fifteen slots for the HBN adapter, three for the
    // others.
    int capacity = IsHbn() ? 15 : 3;
    std::vector<std::unique_ptr<QWidget>> renders;
    // Runs one past the capacity on purpose. The last window must be refused, and it is kept in
    // the list because it is needed again below.
    for (int i = 0; i <= capacity; ++i) {
        renders.push_back(std::make_unique<QWidget>());
        renders.back()->resize(176, 144);
        renders.back()->show();
        int32_t expected = i < capacity ? 0 : kPlayCtrlNoRender;
        EXPECT_EQ(m_adapter->SetPlayRender(WindowHandle(renders.back().get()), nullptr), expected) << i;
    }
    std::vector<EventLog::Event> added = m_events.Take();
    // The refused window sends no event, so there are exactly as many events as slots.
    ASSERT_EQ(int(added.size()), capacity);
    EXPECT_EQ(added[0].change.action, kRenderAdded);
    EXPECT_EQ(added[0].change.added, 1);
    Feed(Frames(Wrapping::Plain));
    // The pictures reach the widgets through pending work, so both queues are run before the
    // widgets are grabbed.
    DispatchPending();
    QCoreApplication::processEvents();
    EXPECT_GT(Painted(*renders[0]), 0.5) << "the render window shows the picture";
    EXPECT_EQ(Painted(*renders[size_t(capacity)]), 0.0) << "the refused window stays empty";
    m_adapter->ClosePlayRender(WindowHandle(renders[0].get()));
    std::vector<EventLog::Event> removed = m_events.Take();
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed[0].change.action, kRenderRemoved);
    // The removal notice reuses the same field as the adding notice, but only the HIK adapter
    // clears it; the others leave it at 1. Listeners must therefore tell the two apart by the
    // action.
    EXPECT_EQ(removed[0].change.added, IsHik() ? 0 : 1);
    // The window refused earlier gets the slot just given up, which shows that closing a render
    // frees it for any window and not only for the one that had it.
    EXPECT_EQ(m_adapter->SetPlayRender(WindowHandle(renders[size_t(capacity)].get()), nullptr), 0) << "a slot is free";
}

// Follows a zoom window through its life: it is tied to the play window, shows a part of the
// picture, changes owner in a swap and is forgotten when its owner closes.
TEST_P(VendorPlayCtrl, ZoomWindowShowsItsOwnersPartAndFollowsItThroughSwaps) {
    ZoomParent owner;
    // A reference, not a copy, so messages the parent receives later in the test are seen through
    // it.
    const std::vector<LPARAM>& told = owner.told;
    HWND zoomWindow = owner.Zoom();
    Cell other;
    HWND otherWindow = other.window;

    ASSERT_EQ(Open(m_window), 0);
    ASSERT_EQ(m_adapter->SetPlayRender(otherWindow, nullptr), 0);
    // The second argument names the window whose picture is zoomed. A null there, as in the call
    // above, makes a plain render window.
    ASSERT_EQ(m_adapter->SetPlayRender(zoomWindow, m_window), 0);
    // The zoom window shows the top-left quarter, the other window the whole picture.
    RECT quarter{0, 0, kWidth / 2, kHeight / 2};
    ASSERT_EQ(m_adapter->SetDigitalZoom(zoomWindow, &quarter), 0);
    Feed(Frames(Wrapping::Plain));
    DispatchPending();
    QCoreApplication::processEvents();
    EXPECT_GT(Painted(*owner.zoom), 0.5);
    EXPECT_GT(Painted(other.widget), 0.5);
    EXPECT_NE(owner.zoom->grab().toImage(), other.widget.grab().toImage()) << "the zoom shows a part, enlarged";
    // Empties the log of the render notices from the setup, so that the count after the swap
    // covers only what the helper caused.
    m_events.Take();

    // A fatal assertion inside the helper returns only from the helper, so this wrapper is needed
    // to stop the test as well.
    ASSERT_NO_FATAL_FAILURE(SwapZoomOwnerThenCloseIt(otherWindow, zoomWindow, quarter, told));
    EXPECT_EQ(m_events.Take().size(), 1u);
    m_adapter->Close();
    DispatchPending();
    // The count covers the whole test, so a message sent to the parent by the Close above would
    // raise it beyond two.
    EXPECT_EQ(told.size(), 2u) << "the zoom was forgotten";
}

// The same frames are played with the text, without it, and in a live stream with it. Comparing
// equal pictures means that only the text can make a difference.
TEST_P(VendorPlayCtrl, OverlayTextIsDrawnOverRecordedStreamsOnly) {
    std::vector<Bytes> frames = Frames(Wrapping::Plain);
    ASSERT_EQ(OpenRecorded(m_window), 0);
    ASSERT_EQ(m_adapter->SetOverlayText(m_window, "CAMERA 7"), 0);
    Feed(frames);
    PaintedShare();
    QImage withText = m_widget.grab().toImage();
    // A null text removes the overlay from a stream that is already playing.
    ASSERT_EQ(m_adapter->SetOverlayText(m_window, nullptr), 0);
    Feed(frames);
    PaintedShare();
    QImage cleared = m_widget.grab().toImage();
    // The test picture may have pixels of its own that count as overlay pixels. Subtracting the
    // count of the cleared picture cancels them and leaves what the text added.
    int drawn = OverlayPixels(withText) - OverlayPixels(cleared);
    if (IsHbn())
        EXPECT_LE(drawn, 0) << "HBPlaySDK's adapter draws no text";
    else
        EXPECT_GT(drawn, 20) << "the text over the picture";
    m_adapter->Close();

    // Text is accepted for a live stream without an error but is not drawn. The baseline is still
    // the cleared picture of the recorded stream, as the same frames are fed.
    ASSERT_EQ(Open(m_window), 0);
    ASSERT_EQ(m_adapter->SetOverlayText(m_window, "CAMERA 7"), 0);
    Feed(frames);
    PaintedShare();
    EXPECT_LE(OverlayPixels(m_widget.grab().toImage()) - OverlayPixels(cleared), 0) << "live streams get no text";
}

TEST_P(VendorPlayCtrl, PlaysH265AndTheLibrarysContainer) {
    ASSERT_EQ(MissingProgram("/usr/bin/ffmpeg", "ffmpeg"), "");
    TempFolder folder("vendorh265");
    std::string hevc = folder.File("video.hevc");
    // The aud=1 option makes the encoder write the delimiters that FramesAt splits at. Without
    // them no frame would be found and nothing would be fed.
    ASSERT_EQ(MakeStream(hevc, "-c:v libx265 -x265-params log-level=none:aud=1", "hevc", 15), "");
    ASSERT_EQ(Open(m_window), 0);
    // Each picture of an x265 stream starts with an access-unit delimiter.
    Feed(FramesAt(ReadFileBytes(hevc), Bytes{0, 0, 0, 1, 0x46, 0x01}));
    EXPECT_GT(PaintedShare(), 0.5) << "H.265";
    ZVideoInfo info{0, 0, 0};
    m_adapter->GetVideoInfo(&info, m_window);
    EXPECT_EQ(info.width, kWidth);
    m_adapter->Close();
    // The program stream part concerns the HIK adapter alone; the others are done here.
    if (!IsHik()) return;
    // PlayCtrl's own container: an MPEG program stream, handed over in pieces.
    std::string ps = folder.File("video.mpg");
    ASSERT_EQ(MakeStream(ps, "-c:v libx264", "vob", 15), "");
    Bytes stream = ReadFileBytes(ps);
    ASSERT_EQ(Open(m_window), 0);
    // The pieces are cut every 2048 bytes without regard to picture or packet borders, so the
    // library has to join them itself. The last piece is shorter, which std::min takes care of.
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
    // The HIK adapter is given a program stream and the others a bare H.264 stream, each with the
    // matching ffmpeg container below.
    std::string path = folder.File(IsHik() ? "record.mpg" : "record.h264");
    ASSERT_EQ(MakeStream(path, "-c:v libx264", IsHik() ? "vob" : "h264", 75), "");
    ASSERT_EQ(m_adapter->OpenFile(m_window, path.c_str()), 0);
    EXPECT_EQ(m_adapter->GetOpenMode(), kOpenModeFile);
    EXPECT_EQ(m_adapter->GetFileTotalTime(), 3u) << "75 pictures at 25 a second";
    ASSERT_TRUE(DispatchUntil([&] { return Painted(m_widget) > 0.5; }, 20)) << "the file's pictures are drawn";
    // Waits until playing has moved on by itself before seeking, so the pace and the seek are
    // checked one after the other.
    ASSERT_TRUE(DispatchUntil([&] { return m_adapter->GetCurPlayTime() >= 400; }, 20)) << "played time advances";
    // The time is in milliseconds: 2400 lies inside the three-second file and leaves 600 ms, or 15
    // pictures, to play.
    m_adapter->SetCurPlayTime(2400, 0);
    ASSERT_TRUE(DispatchUntil([&] { return m_adapter->GetCurPlayTime() >= 2400; }, 20)) << "the seek lands";
    m_adapter->Close();
    EXPECT_EQ(m_events.Take().size(), 1u);
}

// A sample counts as loud beyond 1000 in either direction, so silence and faint noise around zero
// are left out.
int LoudSamples(const std::vector<int16_t>& samples) {
    int loud = 0;
    for (int16_t sample : samples) loud += sample > 1000 || sample < -1000;
    return loud;
}
// The sink (all it played so far) has enough loud samples beyond `context`'s count.
bool HeardNoise(const std::vector<int16_t>& samples, const void* context) {
    // The context points to the count of loud samples from earlier sound. Asking for more than 800
    // on top of it keeps old sound from being taken for new.
    return LoudSamples(samples) > *static_cast<const int*>(context) + 800;
}

TEST_P(VendorPlayCtrl, UnmutedStreamSoundAndTalkAudioReachTheSoundServer) {
    // The sound server is started before the adapter opens anything, so that the sound played
    // later finds it.
    PulseTestServer pulse;
    std::string error = pulse.Start();
    ASSERT_TRUE(error.empty()) << error;
    TempFolder folder("vendorsound");
    int status = -1;
    // The fixed seed gives the same noise in each run. At 8000 samples a second and one A-law byte
    // per sample, 0.8 seconds make 6400 bytes, or twenty blocks of 320 bytes at 40 ms each.
    RunCommand("/usr/bin/ffmpeg -nostdin -v error -f lavfi -i anoisesrc=r=8000:a=0.5:seed=3 -t 0.8 -f alaw '" +
                   folder.File("noise.alaw") + "'",
               &status);
    ASSERT_EQ(status, 0);
    Bytes noise = ReadFileBytes(folder.File("noise.alaw"));

    ASSERT_EQ(Open(m_window), 0);
    // Sound has to be switched on before the blocks are fed: Close mutes again, as checked below,
    // and the recording tests rely on muted sound staying out of the library.
    m_adapter->SetMute(FALSE);
    EXPECT_EQ(m_adapter->GetMute(), 0);
    for (size_t at = 0; at + 320 <= noise.size(); at += 320) {
        Bytes block(noise.begin() + long(at), noise.begin() + long(at + 320));
        Bytes frame = WrapFrame(block, uint32_t(at), kZFrameTypeAudio, kZFrameCodecPcma, 8000, 0);
        ASSERT_EQ(m_adapter->InputData(frame.data(), int32_t(frame.size()), 4), 0);
    }
    int before = 0;
    std::vector<int16_t> heard = pulse.ReadSink(&HeardNoise, &before, 10000);
    EXPECT_TRUE(HeardNoise(heard, &before)) << "the stream's sound";
    m_adapter->Close();
    EXPECT_EQ(m_adapter->GetMute(), 1) << "Close mutes again";
    if (IsHbn()) return;  // HBPlaySDK's adapter takes no talk audio

    ASSERT_EQ(m_adapter->OpenAudio(21, 8000, 320), 0);
    EXPECT_EQ(m_adapter->GetOpenMode(), kOpenModeAudio);
    for (size_t at = 0; at + 320 <= noise.size(); at += 320)
        ASSERT_EQ(m_adapter->InputAudio(noise.data() + at, 320, 21, 8000), 0);
    // The sink returns everything it has played so far, including the stream's noise. Starting
    // from that count means the talk audio must add its own 800 loud samples to pass.
    before = LoudSamples(heard);
    EXPECT_TRUE(HeardNoise(pulse.ReadSink(&HeardNoise, &before, 10000), &before)) << "talk audio";
    // Drops the events of the stream part, so that the check after Close sees only what closing
    // the audio sends.
    m_events.Take();
    m_adapter->Close();
    EXPECT_TRUE(m_events.Take().empty()) << "closing audio changes no render state";
}

// Muted sound frames of `size` bytes each, filled with their number: they go
// to the recordings but not to the library.
std::vector<Bytes> SoundFrames(int count, size_t size) {
    // Each frame has its own fill byte, 0x10 for the first and 0x11 for the second, so a lost,
    // doubled or swapped frame shows up when recordings are compared byte for byte.
    std::vector<Bytes> frames;
    for (int i = 0; i < count; ++i)
        frames.push_back(
            WrapFrame(Bytes(size, uint8_t(0x10 + i)), uint32_t(i), kZFrameTypeAudio, kZFrameCodecPcma, 8000, 0));
    return frames;
}

Bytes Join(const Bytes& first, const Bytes& second) {
    Bytes joined = first;
    joined.insert(joined.end(), second.begin(), second.end());
    return joined;
}

// Six letters and the numbers 1 to 34 make 40 bytes. The size-limit test below counts on exactly
// this length, so changing it moves the frame at which recordings end.
const Bytes kVendorHeader = {'V', 'E', 'N', 'D', 'O', 'R', 1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14,
                             15,  16,  17,  18,  19,  20,  21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34};

TEST_P(VendorPlayCtrl, RecordingsAreTheVendorHeaderWhereKeptThenEveryPayloadAsReceived) {
    Cell cell;
    HWND cellWindow = cell.window;
    TempFolder folder("vendorrecord");
    std::string main = folder.File("main") + Extension();
    {
        // Puts a file where the main recording will go. Were the recording appended to it or
        // written over its start only, the old text could show in the comparison.
        FILE* old = std::fopen(main.c_str(), "wb");
        ASSERT_NE(old, nullptr);
        std::fputs("an old file of that name, longer than nothing", old);
        std::fclose(old);
    }
    ASSERT_EQ(OpenWithVendorHeader(kVendorHeader), 0);
    ASSERT_EQ(m_adapter->SetPlayRender(cellWindow, nullptr), 0);
    // The name is given without an extension; the adapter adds its own, which is why the files are
    // read back with Extension().
    ASSERT_EQ(m_adapter->StartRecord(folder.File("main").c_str(), 5, 0), 0);
    ASSERT_EQ(m_adapter->StartWndRecord(folder.File("play").c_str(), 5, 0, 0, nullptr), 0);
    // The format is not used: the cell records raw like the play window.
    ASSERT_EQ(m_adapter->StartWndRecord(folder.File("cell").c_str(), 5, 0, 1, cellWindow), 0);
    std::vector<Bytes> frames = Frames(Wrapping::Plain);
    // One sound frame is put between the video frames, at index 7. It must appear in the
    // recordings at that place, though the muted sound is not played.
    frames.insert(frames.begin() + 7, SoundFrames(1, 320)[0]);
    Feed(frames);
    EXPECT_GT(PaintedShare(), 0.5) << "the stream plays while it is recorded";
    // All three recordings are stopped before their files are read, so the comparison sees
    // finished files.
    m_adapter->StopRecord();
    m_adapter->StopWndRecord(nullptr);
    m_adapter->StopWndRecord(cellWindow);

    Bytes payloads = Payloads(frames);
    // Only the HIK adapter starts the main recording with the vendor header, while the window
    // files below follow their own rule.
    EXPECT_EQ(ReadFileBytes(main), Join(MainHasHeader() ? kVendorHeader : Bytes{}, payloads))
        << "the old file is replaced";
    Bytes windowHeader = WindowHasHeader() ? kVendorHeader : Bytes{};
    EXPECT_EQ(ReadFileBytes(folder.File("play") + Extension()), Join(windowHeader, payloads));
    EXPECT_EQ(ReadFileBytes(folder.File("cell") + Extension()), Join(windowHeader, payloads));

    std::vector<EventLog::Event> events = m_events.TakeRecordingEvents();
    ASSERT_EQ(events.size(), 4u) << "the main recording sends no events";
    // For the play window the start event carries the null that was passed in, but the end event
    // carries the real window handle. A listener that pairs starts with ends must know both forms.
    struct {
        int32_t kind;
        const void* window;
        std::string file;
    } expected[] = {{kPlayEventRecordStart, nullptr, "play"},
                    {kPlayEventRecordStart, cellWindow, "cell"},
                    {kPlayEventRecordEnd, m_window, "play"},
                    {kPlayEventRecordEnd, cellWindow, "cell"}};
    for (size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].kind, expected[i].kind) << i;
        EXPECT_EQ(events[i].flag, 1) << i;
        EXPECT_EQ(events[i].data, expected[i].window) << i;
        EXPECT_EQ(events[i].path, folder.File(expected[i].file) + Extension()) << i;
    }

    // The local player opens a recording through the adapter that wrote it.
    m_adapter->Close();
    Cell viewer;
    std::string play = folder.File("play") + Extension();
    // The file is read as it was recorded, so for the adapters that keep the vendor header the
    // library has to cope with those bytes at the start.
    ASSERT_EQ(m_adapter->OpenFile(viewer.window, play.c_str()), 0);
    EXPECT_TRUE(DispatchUntil([&] { return Painted(viewer.widget) > 0.5; }, 20)) << "the recording plays back";
}

TEST_P(VendorPlayCtrl, LimitsEndRecordingsAtTheFirstFrameAtOrBeyondThemCountingTheHeader) {
    Cell cell;
    HWND cellWindow = cell.window;
    Cell quick;
    HWND quickWindow = quick.window;
    TempFolder folder("vendorlimit");
    ASSERT_EQ(OpenWithVendorHeader(kVendorHeader), 0);
    // Four frames are 20 bytes short of 1 MiB: the 40 header bytes make them reach it.
    constexpr size_t kPayload = ((1u << 20) - 20) / 4;
    // With a size limit the value 1 stands for 1 MiB, 1048576 bytes. A payload is 262139 bytes, so
    // four make 1048556, which falls short, and with the 40 header bytes 1048596, which reaches
    // the limit. A file without the header needs a fifth frame.
    ASSERT_EQ(m_adapter->StartRecord(folder.File("main").c_str(), kRecordLimitSize, 1), 0);
    ASSERT_EQ(m_adapter->StartWndRecord(folder.File("play").c_str(), kRecordLimitSize, 1, 0, nullptr), 0);
    // This recording has no limit and runs beside the others, to show that their ends do not stop
    // it.
    ASSERT_EQ(m_adapter->StartWndRecord(folder.File("cell").c_str(), 5, 0, 0, cellWindow), 0);
    ASSERT_EQ(m_adapter->StartWndRecord(folder.File("quick").c_str(), kRecordLimitTime, 0, 0, quickWindow), 0);
    m_events.Take();
    // Six frames are one more than the longest limited recording takes, so a recording that failed
    // to end would have bytes too many.
    std::vector<Bytes> frames = SoundFrames(6, kPayload);
    Feed(frames);

    auto firstPayloads = [&](size_t count) {
        return Payloads(std::vector<Bytes>(frames.begin(), frames.begin() + long(count)));
    };
    // The HBN adapter differs between the two: its main file has no header and takes five frames,
    // its window file has one and takes four.
    size_t mainFrames = MainHasHeader() ? 4 : 5;
    size_t windowFrames = WindowHasHeader() ? 4 : 5;
    Bytes windowHeader = WindowHasHeader() ? kVendorHeader : Bytes{};
    EXPECT_EQ(ReadFileBytes(folder.File("main") + Extension()),
              Join(MainHasHeader() ? kVendorHeader : Bytes{}, firstPayloads(mainFrames)));
    EXPECT_EQ(ReadFileBytes(folder.File("play") + Extension()), Join(windowHeader, firstPayloads(windowFrames)));
    EXPECT_EQ(ReadFileBytes(folder.File("quick") + Extension()), Join(windowHeader, firstPayloads(1)))
        << "no time allowed: the first frame ends it";
    EXPECT_EQ(m_adapter->IsRecording(), 0);
    EXPECT_EQ(m_adapter->IsWndRecording(nullptr), 0);
    EXPECT_EQ(m_adapter->IsWndRecording(quickWindow), 0);
    EXPECT_EQ(m_adapter->IsWndRecording(cellWindow), 1) << "limit type 5 never ends by itself";

    std::vector<EventLog::Event> events = m_events.TakeRecordingEvents();
    // The main recording ends silently and the unlimited one is still running, which leaves two
    // end events. The time limit strikes at the first frame, so that window's event comes first.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].data, quickWindow);
    EXPECT_EQ(events[1].data, m_window);
    for (const EventLog::Event& event : events) {
        EXPECT_EQ(event.kind, kPlayEventRecordEnd);
        EXPECT_EQ(event.flag, 1);
    }
    m_adapter->Close();
    // The unlimited recording is read only after Close has ended it, and it holds all six frames.
    EXPECT_EQ(ReadFileBytes(folder.File("cell") + Extension()), Join(windowHeader, Payloads(frames)));
}

// A window recording belongs to the picture and not to the window: it moves along in a swap. The
// stream is fed in two parts around the swap, so each file shows which part it received.
TEST_P(VendorPlayCtrl, RecordingsMoveWithSwapsAndEndAtCloseOrARestart) {
    Cell other;
    HWND otherWindow = other.window;
    TempFolder folder("vendorswap");
    auto file = [&](const char* name) { return folder.File(name) + Extension(); };
    ASSERT_EQ(Open(m_window), 0);
    ASSERT_EQ(m_adapter->SetPlayRender(otherWindow, nullptr), 0);
    ASSERT_EQ(m_adapter->StartWndRecord(folder.File("first").c_str(), 5, 0, 0, nullptr), 0);
    ASSERT_EQ(m_adapter->StartWndRecord(folder.File("second").c_str(), 5, 0, 0, nullptr), 0);
    std::vector<EventLog::Event> events = m_events.TakeRecordingEvents();
    // Starting a second recording on the same window ends the first by itself. The three events
    // are the start of the first, its end, and the start of the second.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[1].kind, kPlayEventRecordEnd) << "the first recording ends before the second starts";
    EXPECT_EQ(events[1].path, file("first"));
    EXPECT_EQ(events[2].kind, kPlayEventRecordStart);
    EXPECT_EQ(events[2].path, file("second"));
    ASSERT_EQ(m_adapter->StartWndRecord(folder.File("other").c_str(), 5, 0, 0, otherWindow), 0);
    ASSERT_EQ(m_adapter->StartRecord(folder.File("main").c_str(), 5, 0), 0);
    std::vector<Bytes> frames = Frames(Wrapping::Plain);
    // Five frames go in before the swap and the rest after it.
    std::vector<Bytes> before(frames.begin(), frames.begin() + 5);
    Feed(before);
    m_events.Take();

    // The cells exchange pictures: the other window's recording ends, the
    // play window's moves to the other window and goes on in its file.
    m_adapter->SwapRender(otherWindow, m_window, nullptr, nullptr);
    events = m_events.Take();
    ASSERT_EQ(events.size(), 4u);
    // The swap sends four events in a fixed order. Flag 1 marks a recording that is really over,
    // while the end and start with flag 0 only report the move, with no path on the end event
    // because the file stays in use.
    EXPECT_EQ(events[0].kind, kPlayEventRecordEnd);
    EXPECT_EQ(events[0].flag, 1);
    EXPECT_EQ(events[0].data, otherWindow);
    EXPECT_EQ(events[0].path, IsHbn() ? "" : file("other")) << "HBPlaySDK's adapter names no file here";
    EXPECT_EQ(events[1].kind, kPlayEventRecordEnd);
    EXPECT_EQ(events[1].flag, 0);
    EXPECT_EQ(events[1].data, m_window);
    EXPECT_EQ(events[1].path, "");
    EXPECT_EQ(events[2].kind, kPlayEventRecordStart);
    EXPECT_EQ(events[2].flag, 0);
    EXPECT_EQ(events[2].data, otherWindow);
    EXPECT_EQ(events[3].kind, kPlayEventSwapRender);
    EXPECT_EQ(m_adapter->IsWndRecording(nullptr), 0);
    EXPECT_EQ(m_adapter->IsWndRecording(otherWindow), 1);

    std::vector<Bytes> after(frames.begin() + 5, frames.end());
    Feed(after);
    // Close has to end both the main recording, which sends no event, and the moved one, whose
    // event names the other window and the file it was started with.
    m_adapter->Close();
    EXPECT_EQ(m_adapter->IsRecording(), 0);
    EXPECT_EQ(m_adapter->IsWndRecording(otherWindow), 0);
    events = m_events.TakeRecordingEvents();
    ASSERT_EQ(events.size(), 1u) << "Close ends the moved recording";
    EXPECT_EQ(events[0].kind, kPlayEventRecordEnd);
    EXPECT_EQ(events[0].flag, 1);
    EXPECT_EQ(events[0].data, otherWindow);
    EXPECT_EQ(events[0].path, file("second"));

    // No frame was fed between the first start and the second, so the first file has no bytes. The
    // other window's file holds only the five frames before the swap, while the moved recording
    // and the main one hold them all.
    EXPECT_EQ(ReadFileBytes(file("first")), Bytes{});
    EXPECT_EQ(ReadFileBytes(file("other")), Payloads(before));
    EXPECT_EQ(ReadFileBytes(file("second")), Payloads(frames));
    EXPECT_EQ(ReadFileBytes(file("main")), Payloads(frames));
}

TEST_P(VendorPlayCtrl, FailedStartsReportWhyAndLeaveNothing) {
    ASSERT_EQ(Open(m_window), 0);
    TempFolder folder("vendorfail");
    EXPECT_EQ(m_adapter->StartRecord(nullptr, 5, 0), kPlayCtrlBadArgument);
    EXPECT_EQ(m_adapter->StartWndRecord(nullptr, 5, 0, 0, nullptr), kPlayCtrlBadArgument);
    // The folder "missing" does not exist, so opening the file fails in the system and its error
    // number is passed on unchanged.
    std::string missingFolder = folder.File("missing/name");
    EXPECT_EQ(m_adapter->StartRecord(missingFolder.c_str(), 5, 0), ENOENT) << "the system's error number";
    EXPECT_EQ(m_adapter->StartWndRecord(missingFolder.c_str(), 5, 0, 0, nullptr), ENOENT);
    // A name of 330 characters is beyond what the adapter takes. The answer is its own error code
    // here and not a system error number.
    std::string tooLong = folder.File(std::string(330, 'n'));
    EXPECT_EQ(m_adapter->StartRecord(tooLong.c_str(), 5, 0), kPlayCtrlRecordFailed);
    EXPECT_EQ(m_adapter->StartWndRecord(tooLong.c_str(), 5, 0, 0, nullptr), kPlayCtrlRecordFailed);
    EXPECT_EQ(m_adapter->IsRecording(), 0);
    EXPECT_EQ(m_adapter->IsWndRecording(nullptr), 0);
    // A start that failed must not announce itself, or an owner would wait for an end that never
    // comes.
    EXPECT_TRUE(m_events.TakeRecordingEvents().empty());
    EXPECT_EQ(FilesIn(folder), 0) << "no file is left behind";
}

INSTANTIATE_TEST_SUITE_P(Vendors, VendorPlayCtrl,
                         ::testing::Values(std::string("ZevoPlayCtrlHIK/ZevoPlayCtrlHIK.so"),
                                           std::string("ZevoPlayCtrlHBN/ZevoPlayCtrlHBN.so"),
                                           std::string("ZevoPlayCtrlXMT/ZevoPlayCtrlXMT.so"),
                                           std::string("ZevoPlayCtrlDAH/ZevoPlayCtrlDAH.so")),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // part from the slash on, with its dot, is cut away.
                             return info.param.substr(0, info.param.find('/'));
                         });

}  // namespace
