// The live view's recordings, snapshots and channel dialogs against the
// maker's adapter from the build, fed with an x264 stream: files written
// through the cell's tool strip and read back by ImageMagick and ffprobe,
// the record button's pictures, the digital zoom reaching the decoder and the
// cell, and the channel information dialog.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <regex>

#include "RecordingChecks.h"
#include "TestMedia.h"
#include "controls/CAlphaWndCluster.h"
#include "platform/SharedLibrary.h"
#include "platform/ui/WindowMessage.h"
#include "platform/ui/testing/QtTestEnvironment.h"
#include "plugins/rtvideo/tests/RTVideoTestSupport.h"
#include "plugins/rtvideo/view/CLiveChannelDialogs.h"
#include "plugins/rtvideo/view/CVideoPosDlg.h"
#include "plugins/rtvideo/view/CVideoZoomDlg.h"
#include "plugins/rtvideo/view/LiveContextMenu.h"
#include "stream/ZFrameHeader.h"

// Runs the live view against a play window whose cell 1 is decoded by the adapter library itself.
// One H.264 clip is encoded per suite, and its frames are pushed into the adapter by hand, so
// playback advances only while a test calls Feed. Tool strip notices and menu commands go to the
// view as window messages, the view reaches the adapter through the play window, and adapter
// events come back through OnEvent. Tests then look at files on disk, grabbed pictures and dialog
// fields. Asynchronous results need more frames and a dispatch of pending calls before they are
// checked.
constexpr int kCell = 1;
// Both sizes are 16 bits wide because SetUp copies exactly two bytes of each into the stream
// header.
constexpr uint16_t kStreamWidth = 352;
constexpr uint16_t kStreamHeight = 288;
// The last two digits come back in the file names, as _IMG_07 and _REC_07, so a new id needs new
// patterns in the tests.
const char* const kChannelId = "0123456789ABCDEF-AV-0-07";

// Window kCell is decoded by a real adapter; the record button's pictures are logged.
class AdapterPlayWnd : public FakePlayWnd {
public:
    // Each call for the decoded cell adds a reference that the caller has to release. Other cells,
    // and cell 1 while no adapter is set, get the base class's answer.
    IZevoPlayCtrl* GetDecoder(int index) override {
        if (index != kCell || adapter == nullptr) return FakePlayWnd::GetDecoder(index);
        adapter->AddRef();
        return adapter;
    }
    // Goes through GetDecoder, so this pointer also carries a reference for the caller to release.
    IZevoPlayCtrl* GetDecoderByHwnd(HWND window) override {
        return window == GetVideoHwnd(kCell) ? GetDecoder(kCell) : nullptr;
    }
    // Keeps the base class's text1 and its failure result, and replaces only text2, which must not
    // be null.
    int GetWndTexts(int index, std::string* text1, std::string* text2) override {
        if (FakePlayWnd::GetWndTexts(index, text1, text2) != 0) return -1;
        *text2 = names;
        return 0;
    }
    // Tells the state from the pictures alone: two equal pictures count as recording, while
    // different or null ones count as idle. A call for window 1 and code 1401 with equal pictures
    // logs "1:1401:recording".
    void SetWndToolButtonImage(int index, UINT code, const QImage* normal, const QImage* hot) override {
        buttons.push_back(std::to_string(index) + ":" + std::to_string(code) + ":" +
                          (normal != nullptr && hot != nullptr && *normal == *hot ? "recording" : "idle"));
    }
    // The fixture creates, closes and releases the adapter; this pointer holds the fixture's own
    // reference.
    IZevoPlayCtrl* adapter = nullptr;
    std::string names;
    std::vector<std::string> buttons;
};

// Gives format and size, such as "JPEG 352x288". Error output is merged into the same text, so a
// failed run shows its reason in the assertion message.
inline std::string Identify(const std::string& file) {
    int status = 0;
    std::string out = RunCommand("/usr/bin/identify -format '%m %wx%h' '" + file + "' 2>&1", &status);
    return status == 0 ? out : "identify failed: " + out;
}

// The error code overload turns a missing folder into an empty list instead of an exception.
// Sorting is needed because directory iteration has no defined order.
inline std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

class LiveMediaTest : public ::testing::Test {
protected:
    // Encodes the clip once for the suite. Missing programs or a failed encoding are kept as text
    // in s_error, which SetUp asserts to be empty, so each test fails with the reason.
    static void SetUpTestSuite() {
        s_error = MissingProgram("/usr/bin/identify", "imagemagick") + RecordingTools() +
                  MissingProgram("/usr/bin/ffmpeg", "ffmpeg");
        if (!s_error.empty()) return;
        s_folder = new TempFolder("live-media");
        std::string path = s_folder->File("clip.h264");
        s_error = MakeH264(path, kStreamWidth, kStreamHeight, 15, 5);
        if (s_error.empty())
            s_frames = WrapVideo(SplitAccessUnits(ReadFileBytes(path)), 0, kStreamWidth, kStreamHeight);
    }
    static void TearDownTestSuite() {
        delete s_folder;
        s_folder = nullptr;
    }

    void SetUp() override {
        ASSERT_EQ(s_error, "");
        LoadEnglishTexts();
        config = SharedTestSettings().Config();
        config->SetValue("culogin", "cmsVerType", "0");
        view = CreateLiveView(host, parent, [this] { return &play; });
        parent.show();
        // The leading 0 in the rights list matters: the snapshot test later repeats this call
        // without it and expects snapshot and recording to be refused.
        view->InitFromHost(nullptr, "session-1", "domain-1", "Domain", "area-1", "Root", "0;1;2;6;");
        // Collects the message texts and answers IDOK, so a test can count messages without an
        // operator.
        view->SetMessageBoxHook([this](const std::wstring& text, const std::wstring&, int) {
            messages.push_back(text);
            return IDOK;
        });

        ZPlayChannelInfo info{};
        std::snprintf(info.channelId, sizeof(info.channelId), "%s", kChannelId);
        std::snprintf(info.decoder, sizeof(info.decoder), "ZevoPlayCtrlTav");
        // The middle part of this id path, "devid", is what the information dialog must show as
        // the device id.
        play.SetPlaying(kCell, true, &info, (std::string("a1\\devid\\") + kChannelId).c_str());
        // Area, device and channel name in that order; the information dialog must split them into
        // its three fields.
        play.names = "North\\Camera box\\Entrance";
        surface = WidgetFromHandle(play.GetVideoHwnd(kCell));
        // The cell has the stream's own size, so areas in picture coordinates and grabbed pictures
        // share one scale.
        surface->setGeometry(0, 0, kStreamWidth, kStreamHeight);

        ASSERT_TRUE(m_library.Open(std::string(ZEVO_BIN_DIR) + "/ZevoPlayCtrlTav/ZevoPlayCtrlTav.so"))
            << m_library.LastError();
        auto create = m_library.Get<ZCreateDecPlayFn>(kCreateDecPlaySymbol);
        ASSERT_NE(create, nullptr);
        play.adapter = create();
        play.adapter->SetCallback(&LiveMediaTest::OnEvent, this);
        // Width goes to bytes 1 and 2, height to bytes 3 and 4, in the machine's byte order; the
        // rest stays zero. On a little-endian machine 352 becomes 60 01 and 288 becomes 20 01 in
        // hex.
        Bytes header(10, 0);
        std::memcpy(header.data() + 1, &kStreamWidth, 2);
        std::memcpy(header.data() + 3, &kStreamHeight, 2);
        ASSERT_EQ(play.adapter->OpenStream(play.GetVideoHwnd(kCell), TRUE, header.data(), int32_t(header.size())), 0);
        Feed(15);
    }
    // The adapter goes first, because OnEvent passes its events to the view. Clearing the pointer
    // makes GetDecoder fall back to the base class while the view is destroyed, and calls still
    // pending are dispatched last.
    void TearDown() override {
        if (play.adapter != nullptr) {
            play.adapter->Close();
            play.adapter->Release();
            play.adapter = nullptr;
        }
        view.reset();
        DispatchPending();
    }

    // Frames of the clip, round and round, with running numbers.
    void Feed(int count) {
        // m_next runs on across calls, so frame numbers keep rising when the clip starts over.
        // With 20 frames, m_next 23 sends frame 3 under number 23.
        for (int i = 0; i < count; ++i, ++m_next) {
            // A copy, because the number is written into bytes 4 to 7 and the shared clip must
            // stay unchanged for later tests.
            Bytes frame = s_frames[m_next % s_frames.size()];
            uint32_t number = m_next;
            std::memcpy(frame.data() + 4, &number, 4);
            play.adapter->InputData(frame.data(), int32_t(frame.size()), int32_t(frame[8]));
        }
        // Runs the calls posted while decoding, then Qt's own events, so that callers see their
        // effects on return.
        DispatchPending();
        QCoreApplication::processEvents();
    }
    // Plays on until done() holds or 30 seconds pass (under a load average of
    // 60 on eight cores a snapshot took longer than 10).
    bool PlayUntil(const std::function<bool()>& done) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // The condition is tested before the deadline and before feeding, so one that already
        // holds returns true without another frame.
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            Feed(1);
        }
        return true;
    }
    LRESULT Notice(uint32_t code, int32_t index) {
        ZPlayWndNotice notice{};
        notice.code = code;
        notice.index = index;
        // SendMessage returns only after the view has handled the notice, so the structure may
        // live on the stack.
        return SendMessage(WindowHandle(view.get()), WM_PLAYWND_NOTICE, 1, reinterpret_cast<LPARAM>(&notice));
    }
    void Command(UINT id) { SendMessage(WindowHandle(view.get()), WM_COMMAND, MAKEWPARAM(static_cast<int>(id), 0), 0); }
    std::string Folder(const char* key) { return config->GetValue("realtime", key); }

    // Counts the snapshots written, then hands the event to the view as the adapter would.
    static int32_t OnEvent(int32_t kind, int32_t flag, void* data, void* extra, void* user) {
        auto* self = static_cast<LiveMediaTest*>(user);
        // Counted in an atomic, so the number stays right whichever thread the adapter calls from.
        if (kind == kPlayEventSnapshot) ++self->snapshots;
        return CZRTVideoView::OnDecoderEvent(kind, flag, data, extra, self->view.get());
    }

    static inline std::string s_error;
    static inline TempFolder* s_folder = nullptr;
    static inline std::vector<Bytes> s_frames;

    FakeViewHost host;
    AdapterPlayWnd play;
    QWidget parent;
    ICuConfig* config = nullptr;
    std::unique_ptr<CZRTVideoView> view;
    QWidget* surface = nullptr;
    std::vector<std::wstring> messages;
    std::atomic<int> snapshots{0};
    // Has to outlive the adapter, whose code lives in this library; TearDown releases the adapter
    // before the members are destroyed.
    SharedLibrary m_library;
    uint32_t m_next = 0;
};

TEST_F(LiveMediaTest, ToolStripSnapshotsAreNamedApartAndReadBack) {
    const std::string photos = Folder("photo_path");
    // Old files would spoil the exact counts below.
    for (const std::string& file : FilesIn(photos)) std::filesystem::remove(file);
    config->SetValue("realtime", "photo_format", "1");
    // Twice in a row (the engine keeps one capture per window until its next
    // picture, so the second click comes once the first is written).
    Notice(kToolSnapshot, kCell);
    ASSERT_TRUE(PlayUntil([&] { return snapshots.load() >= 1; }));
    Notice(kToolSnapshot, kCell);
    ASSERT_TRUE(PlayUntil([&] { return snapshots.load() >= 2; }));
    // The context menu's snapshot, on the right-clicked window.
    config->SetValue("realtime", "photo_format", "0");
    // An empty hook lets the right click pass without a choice; the command sent afterwards acts
    // on the window that the notice named.
    view->SetContextMenuHook([](LiveContextMenu&) {});
    Notice(PWN_CONTEXT, kCell);
    Command(kCmdVideoCapture);
    ASSERT_TRUE(PlayUntil([&] { return snapshots.load() >= 3; }))
        << snapshots.load() << " snapshots, files: " << ::testing::PrintToString(FilesIn(photos));
    std::vector<std::string> files = FilesIn(photos);
    ASSERT_EQ(files.size(), 3u);
    // The optional digit keeps files apart whose 14 digits are equal, as in
    // 01234567890123_IMG_07_1.jpg.
    const std::regex jpegName(".*/[0-9]{14}_IMG_07(_[0-9])?\\.jpg");
    const std::regex bmpName(".*/[0-9]{14}_IMG_07(_[0-9])?\\.bmp");
    int jpegs = 0;
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const bool jpeg = std::regex_match(file, jpegName);
        EXPECT_TRUE(jpeg || std::regex_match(file, bmpName));
        // The pattern accepts both BMP and BMP3 as the format name.
        EXPECT_TRUE(std::regex_match(Identify(file), std::regex(jpeg ? "JPEG 352x288" : "BMP3? 352x288")))
            << Identify(file);
        jpegs += jpeg;
    }
    // The first two snapshots used format 1, and the third was taken after the switch to 0.
    EXPECT_EQ(jpegs, 2);

    // Without the right of local recording and snapshots: a message, no file.
    view->InitFromHost(nullptr, "session-1", "domain-1", "Domain", "area-1", "Root", "1;2;6;");
    Notice(kToolSnapshot, kCell);
    Notice(kToolRecord, kCell);
    EXPECT_EQ(messages.size(), 2u);
    // Gives a snapshot that was wrongly accepted the frames it would need to reach the disk before
    // the files are counted.
    Feed(10);
    EXPECT_EQ(FilesIn(photos).size(), 3u);
    EXPECT_EQ(play.adapter->IsWndRecording(play.GetVideoHwnd(kCell)), 0);
}

TEST_F(LiveMediaTest, RecordButtonRecordsAndShowsItsState) {
    const std::string records = Folder("rec_path");
    for (const std::string& file : FilesIn(records)) std::filesystem::remove(file);
    const HWND cell = play.GetVideoHwnd(kCell);
    const struct {
        const char* format;
        const char* extension;
    } formats[] = {{"0", ".mkv"}, {"1", ".avi"}, {"2", ".hbn"}};
    for (const auto& format : formats) {
        SCOPED_TRACE(format.extension);
        config->SetValue("realtime", "rec_fileformat", format.format);
        // Each format starts with an empty log, so the comparison covers exactly one start and one
        // stop.
        play.buttons.clear();
        Notice(kToolRecord, kCell);
        ASSERT_EQ(play.adapter->IsWndRecording(cell), 1);
        Feed(30);
        Notice(kToolRecord, kCell);
        EXPECT_EQ(play.adapter->IsWndRecording(cell), 0);
        // Button pictures may still be waiting as posted calls, so they are dispatched before the
        // log is compared.
        DispatchPending();
        const std::vector<std::string> expected{"1:1401:recording", "1:1401:idle"};
        EXPECT_EQ(play.buttons, expected);
    }
    std::vector<std::string> files = FilesIn(records);
    ASSERT_EQ(files.size(), 3u);
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        EXPECT_TRUE(std::regex_match(file, std::regex(".*/[0-9]{14}_REC_07(_[0-9])?\\.(mkv|avi|hbn)")));
        // Works because all three extensions are a dot and three letters.
        const std::string extension = file.substr(file.size() - 4);
        if (extension == ".mkv") {
            EXPECT_EQ(MatroskaProblems(file, 352, 288, 25), "");
        } else if (extension == ".avi") {
            EXPECT_EQ(VideoProblems(file, 352, 288, 25), "");
        } else {
            // This format is checked only for holding more than 1000 bytes, not for its contents.
            EXPECT_GT(ReadFileBytes(file).size(), 1000u);
        }
    }
}

// The mean difference of two pictures over a small common size.
inline double Difference(const QImage& a, const QImage& b) {
    // A quarter of 352x288 on each side. The scaling ignores proportions, so pictures of any shape
    // can be compared pixel by pixel.
    const QSize size(88, 72);
    QImage x = a.scaled(size).convertToFormat(QImage::Format_RGB32);
    QImage y = b.scaled(size).convertToFormat(QImage::Format_RGB32);
    double total = 0;
    for (int row = 0; row < size.height(); ++row)
        for (int col = 0; col < size.width(); ++col) {
            QRgb p = x.pixel(col, row), q = y.pixel(col, row);
            total += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    // The mean per colour channel, from 0 to 255. Pictures 12 apart in every channel add 36 per
    // pixel, 228096 in total, and divided by 19008 that gives 12.
    return total / (size.width() * size.height() * 3);
}

TEST_F(LiveMediaTest, DigitalZoomShowsTheDrawnPartInTheCell) {
    Notice(kToolZoom, kCell);
    CVideoZoomDlg* zoom = view->ChannelDialogs().ZoomDialog();
    ASSERT_NE(zoom, nullptr);
    ASSERT_TRUE(zoom->isVisible());
    ASSERT_TRUE(zoom->IsZooming());
    HWND window = nullptr, render = nullptr;
    RECT areas[2]{};
    // Goes in as the room in areas and comes back as the number of areas drawn, 0 until one is
    // chosen.
    int count = 2;
    EXPECT_EQ(view->ChannelDialogs().GetZoomState(&window, &count, &render, areas), 1);
    EXPECT_EQ(render, zoom->RenderWindow());
    EXPECT_EQ(count, 0);

    // The editor shows the whole picture; a drawn area zooms the cell.
    Feed(15);
    const QImage whole = zoom->Editor()->grab().toImage();
    const QImage before = surface->grab().toImage();
    EXPECT_LT(Difference(whole, before), 12.0) << "editor and cell both show the whole picture";
    // 176x144 is half of each side of the stream, hence the top-left quarter of the picture.
    SendMessage(WindowHandle(zoom), WM_AREA_CHANGED, 0, reinterpret_cast<LPARAM>(new RECT{0, 0, 176, 144}));
    Feed(15);
    // Grabbed again because the clip has moved on; the editor and the cell must be compared at the
    // same frame.
    const QImage whole2 = zoom->Editor()->grab().toImage();
    const QImage zoomed = surface->grab().toImage();
    const QImage quarter = whole2.copy(0, 0, whole2.width() / 2, whole2.height() / 2);
    EXPECT_LT(Difference(quarter, zoomed), 12.0) << "the cell shows the top-left quarter";
    // Guards against a false pass: without it, a cell still showing the whole picture could go
    // unnoticed if its quarter looked alike.
    EXPECT_GT(Difference(whole2, zoomed), 20.0);

    // Dropping the area restores the whole picture; Cancel ends the zoom.
    SendMessage(WindowHandle(zoom), WM_AREA_CHANGED, 1, 0);
    Feed(15);
    EXPECT_LT(Difference(zoom->Editor()->grab().toImage(), surface->grab().toImage()), 12.0);
    zoom->OnCancel();
    EXPECT_FALSE(zoom->isVisible());
    EXPECT_EQ(view->ChannelDialogs().GetZoomState(&window, &count, &render, areas), 0);
    EXPECT_EQ(window, nullptr);
}

TEST_F(LiveMediaTest, ZoomFollowsASwappedCellAndEndsWithItsWindow) {
    Notice(kToolZoom, kCell);
    CVideoZoomDlg* zoom = view->ChannelDialogs().ZoomDialog();
    ASSERT_NE(zoom, nullptr);
    ASSERT_TRUE(zoom->IsZooming());
    const HWND cell = play.GetVideoHwnd(kCell);
    const HWND other = play.GetVideoHwnd(kCell + 1);
    const RECT source{0, 0, 176, 144};
    // Moves the picture from cell 1 to cell 2 and passes the zoom's render window and source area
    // along with it.
    play.adapter->SwapRender(other, cell, zoom->RenderWindow(), &source);
    DispatchPending();
    EXPECT_EQ(zoom->ZoomedWindow(), other) << "the zoom stays with the moved picture";
    EXPECT_TRUE(zoom->isVisible());

    // The zoomed window leaves the decoder: the dialog closes itself.
    play.adapter->ClosePlayRender(other);
    // The dialog learns of the closed window through a posted call, so its state is checked only
    // after the dispatch.
    DispatchPending();
    EXPECT_FALSE(zoom->IsZooming());
    EXPECT_FALSE(zoom->isVisible());
}

TEST_F(LiveMediaTest, ChannelInformationDialogShowsTheWindowsFacts) {
    view->SetContextMenuHook([](LiveContextMenu&) {});
    Notice(PWN_CONTEXT, kCell);
    Command(kCmdVideoPos);
    CVideoPosDlg* dialog = view->ChannelDialogs().InfoDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->FieldText(CVideoPosDlg::kChannelNameEdit), "Entrance");
    EXPECT_EQ(dialog->FieldText(CVideoPosDlg::kChannelIdEdit), kChannelId);
    // Only checked for being filled in, since its wording is not fixed by this test.
    EXPECT_EQ(dialog->FieldText(CVideoPosDlg::kStreamEdit).isEmpty(), false);
    EXPECT_EQ(dialog->FieldText(CVideoPosDlg::kDeviceNameEdit), "Camera box");
    EXPECT_EQ(dialog->FieldText(CVideoPosDlg::kDeviceIdEdit), "devid");
    EXPECT_EQ(dialog->FieldText(CVideoPosDlg::kAreaEdit), "North");
    EXPECT_EQ(view->ChannelDialogs().ShowChannelInfo(5, 0), 0) << "a window without a channel";
}
