// The plug-in as the client runs it, headless: loaded by the client's host
// from the installation folder and logged in to the CMS simulator, which
// answers the record's media URL with the GStreamer server serving a
// recording made by ffmpeg. A record played into a cell shows its pictures;
// the cell's buttons pause, speed up, seek, snapshot and stop; a clip is a
// file ffprobe reads; the zoom window shows the picture; the tab closes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "client/host/CTableHost.h"
#include "client/models/TableCatalog.h"
#include "command/IZevoCommand.h"
#include "common/StringUtil.h"
#include "device/DeviceRecords.h"
#include "device/IDeviceConfig.h"
#include "device/ZevoDevice.h"
#include "platform/ui/WindowHandle.h"
#include "platform/ui/WindowMessage.h"
#include "platform/ui/WindowMessages.h"
#include "platform/ui/testing/QtTestEnvironment.h"
#include "playwnd/IVideoPlayWnd.h"
#include "plugins/hisvideo/engine/CFileCodec.h"
#include "plugins/hisvideo/engine/CRecordPlay.h"
#include "plugins/hisvideo/tests/HisViewTestSupport.h"
#include "plugins/hisvideo/tests/RecordMedia.h"
#include "plugins/hisvideo/tests/SessionTestSupport.h"
#include "plugins/hisvideo/view/CHisView.h"
#include "plugins/hisvideo/view/HisContextMenu.h"
#include "tests/support/cms/CmsSimulator.h"
#include "tests/support/cms/SimConfigFile.h"
#include "tests/support/cms/SimDeviceHandlers.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kChannel = "PU00000000000001-AV-0-01";
constexpr int kSeconds = 10;

std::vector<std::string> FilesIn(const std::string& folder, const std::string& pattern) {
    std::vector<std::string> found;
    std::error_code error;
    const std::regex match(pattern);
    for (const auto& entry : fs::directory_iterator(folder, error))
        if (std::regex_match(entry.path().filename().string(), match)) found.push_back(entry.path().string());
    std::sort(found.begin(), found.end());
    return found;
}

// Share of the picture that is neither the empty cell's grey nor black.
int ColouredShare(const QImage& image) {
    int coloured = 0, total = 0;
    for (int y = 0; y < image.height(); y += 4) {
        for (int x = 0; x < image.width(); x += 4) {
            const QColor c = image.pixelColor(x, y);
            ++total;
            const int spread = std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()});
            coloured += spread > 60;
        }
    }
    return total ? 100 * coloured / total : 0;
}

}  // namespace

class HisPlaybackTest : public ::testing::Test {
protected:
    void SetUp() override {
        LoadEnglishTexts();
        SharedTestSettings();
        UseDefaultDownloadFolder();
        recording = std::make_unique<TempFolder>("his-playback");
        const std::string file = recording->File("record.mkv");
        ASSERT_EQ(MakeRecording(file, kSeconds), "");
        server = std::make_unique<RtspTestServer>(RecordServerOptions(file, true));
        StartRecordServer(*server);
        if (HasFatalFailure()) return;
        StartSimulator();
        if (HasFatalFailure()) return;

        host.SetSessionFacts("0;2;", 0, 0);
        ASSERT_TRUE(host.ShouldLoad(kTableRecordedVideo));
        parent.resize(1100, 700);
        ASSERT_TRUE(host.LoadTable(kTableRecordedVideo, L"Playback", WindowHandle(&parent))) << host.LastLoadError();
        content = WidgetFromHandle(host.ContentWindow(kTableRecordedVideo));
        ASSERT_NE(content, nullptr);
        ASSERT_EQ(content->objectName().toStdString(), "ZevoHisVideo");
        content->setGeometry(0, 0, 1100, 700);
        parent.show();
        host.InitTables(command, L"7", L"1000", L"Simulated domain", L"1", L"Root area", "0;2;");
        host.SelectTab(kTableRecordedVideo);
        // The module's view, reached through the interface its panels use.
        view = static_cast<CHisView*>(content);
    }
    void TearDown() override {
        host.CloseAll();
        if (command) command->Release();
        sim.Stop();
        if (server) server->Stop();
        ZStreamNonBlockUninit();
    }

    void StartSimulator() {
        std::ifstream in(std::string(ZEVO_SOURCE_DIR) + "/tests/support/cms/cms_simulator.xml");
        std::stringstream text;
        text << in.rdbuf();
        std::string config = std::regex_replace(text.str(), std::regex("mediaUrlTemplate=\"[^\"]*\""),
                                                "mediaUrlTemplate=\"" + server->Url() + "\"");
        std::string error;
        auto parsed = cmssim::SimConfigFile::Parse(config, error);
        ASSERT_TRUE(parsed) << error;
        auto device = cmssim::ParseDeviceSettings(config, error);
        ASSERT_TRUE(device) << error;
        parsed->ApplyTo(sim);
        cmssim::InstallDeviceHandlers(sim, *device);
        ASSERT_TRUE(sim.Start()) << sim.LastError();
        command = ZevoCreateCommand();
        ASSERT_EQ(command->Connect("127.0.0.1", sim.Port(), 3000), 0);
    }

    // The record's channel record, with the URL the CMS gives for it.
    ZPlayChannelInfo RecordFromCms() {
        ZPlayChannelInfo record = RecordOn("", kSeconds, "ZevoPlayCtrlTav", kChannel);
        IDeviceConfig* config = CreateDevConfig();
        EXPECT_EQ(config->Attach(command, "PU00000000000001", "1000", "7"), 0);
        ZMediaUrlRequest request{};
        request.media = 1;
        request.connectMode = 3;
        CopyTextToField(request.guId, sizeof request.guId, kChannel);
        CopyTextToField(request.cmsIp, sizeof request.cmsIp, "127.0.0.1");
        CopyTextToField(request.domainId, sizeof request.domainId, "1000");
        ZMediaUrlAnswer answer{};
        EXPECT_EQ(config->GetMediaURL(&request, &answer), 0);
        config->Release();
        CopyTextToField(record.url, sizeof record.url, answer.url);
        return record;
    }

    LRESULT Notice(uint32_t code, int index, std::wstring* text = nullptr) {
        ZPlayWndNotice notice{};
        notice.code = code;
        notice.index = index;
        const LRESULT result =
            SendMessage(WindowHandle(content), WM_PLAYWND_NOTICE, 0, reinterpret_cast<LPARAM>(&notice));
        if (text) {
            text->clear();
            for (int i = 0; i < kNoticeTextChars && notice.text[i]; ++i) text->push_back(notice.text[i]);
        }
        return result;
    }
    void Command(UINT id) { SendMessage(WindowHandle(content), WM_COMMAND, id, 0); }
    CFileCodec* Session(int index) {
        return static_cast<CFileCodec*>(view->RecordPlay() ? view->RecordPlay()->GetSession(index) : nullptr);
    }
    QImage Cell(int index) {
        QWidget* surface = WidgetFromHandle(view->PlayWnd()->GetVideoHwnd(index));
        return surface ? surface->grab().toImage() : QImage();
    }
    int Position(int index) { return view->PlayWnd()->GetWndSliderPos(index); }

    std::unique_ptr<TempFolder> recording;
    std::unique_ptr<RtspTestServer> server;
    cmssim::CmsSimulator sim;
    IZevoCommand* command = nullptr;
    CTableHost host{InstallFolder()};
    QWidget parent;
    QWidget* content = nullptr;
    IHisView* view = nullptr;
};


TEST_F(HisPlaybackTest, ARecordPlaysInACellAndItsButtonsDriveIt) {
    const std::string photos = SharedTestSettings().MediaFolder() + "/photo";
    const std::string clips = SharedTestSettings().MediaFolder() + "/record";
    ASSERT_EQ(view->StartPlay("2026-01-01 00:00:00", 0, RecordFromCms(), 3), 0);
    EXPECT_EQ(view->PlayWnd()->GetSelectedWindow(), 0);  // one window: the selection wraps to it
    ASSERT_TRUE(DispatchUntil([&] { return ColouredShare(Cell(0)) > 30; }, 30)) << "no picture in the cell";
    content->grab().save(QString::fromStdString(std::string(ZEVO_ARTIFACT_DIR) + "/hisvideo-view.png"));
    EXPECT_EQ(Notice(PWN_DRAG_QUERY, 0), 1);  // a playing window may be dragged
    PlayWindowExtra extra{};
    ASSERT_NE(view->PlayWnd()->GetWndExtra(0, &extra), 0);
    EXPECT_EQ(extra.recordIndex, 3);
    EXPECT_STREQ(extra.searchKey, "2026-01-01 00:00:00");

    // Pause and play again: the play button's tip says what a press does.
    std::wstring tip;
    Notice(kTipPlay, 0, &tip);
    EXPECT_EQ(tip, L"Pause");
    Notice(kToolPlay, 0);
    ASSERT_TRUE(DispatchUntil([&] { return Session(0) && Session(0)->State() == SessionState::kPaused; }, 5));
    Notice(kTipPlay, 0, &tip);
    EXPECT_EQ(tip, L"Play");
    Notice(kToolPlay, 0);
    ASSERT_TRUE(DispatchUntil([&] { return Session(0)->State() == SessionState::kPlaying; }, 5));

    // Faster twice: four times the speed.
    Notice(kToolFast, 0);
    Notice(kToolFast, 0);
    EXPECT_EQ(Session(0)->Speed(), 4.0f);
    Notice(kToolSlow, 0);
    Notice(kToolSlow, 0);
    EXPECT_EQ(Session(0)->Speed(), 1.0f);

    // Two snapshots, one after the other was written: two files, whether or
    // not the second falls in the same second.
    const std::string pattern = R"(\d{14}_IMG_01(_1)?\.bmp)";
    Notice(kToolSnapshot, 0);
    ASSERT_TRUE(DispatchUntil([&] { return FilesIn(photos, pattern).size() == 1; }, 10));
    Notice(kToolSnapshot, 0);
    ASSERT_TRUE(DispatchUntil([&] { return FilesIn(photos, pattern).size() == 2; }, 10))
        << "the snapshots were not written: " << ::testing::PrintToString(FilesIn(photos, ".*"));

    // A clip of a moment of playback, read back by ffprobe.
    Notice(kToolSound, 0);  // the sound button makes the cell the context of the menu's commands
    Command(kCmdStartClip);
    ASSERT_TRUE(DispatchUntil([&] { return Session(0)->Control(kControlIsRecording, 0, nullptr) != 0; }, 5));
    const int from = Position(0);
    DispatchUntil([&] { return Position(0) >= from + 150; }, 10);
    Command(kCmdStopClip);
    std::vector<std::string> clip;
    ASSERT_TRUE(DispatchUntil(
        [&] {
            clip = FilesIn(clips, R"(\d{14}_REC_01\.avi)");
            return !clip.empty() && Session(0)->Control(kControlIsRecording, 0, nullptr) == 0;
        },
        10));
    int status = 0;
    const std::string probe = RunCommand(
        "ffprobe -v error -select_streams v:0 -count_frames -show_entries stream=codec_name,width,height,"
        "nb_read_frames -of csv=p=0 '" +
            clip[0] + "' 2>/dev/null",
        &status);
    EXPECT_EQ(status, 0) << probe;
    EXPECT_EQ(probe.substr(0, 12), "h264,320,240") << probe;
    const int frames = StrToInt(probe.substr(probe.rfind(',') + 1));
    EXPECT_GE(frames, 10) << probe;

    // The zoom window shows the cell's whole picture.
    Command(kCmdZoom);
    QDialog* zoom = nullptr;
    for (QDialog* dialog : content->findChildren<QDialog*>())
        if (dialog->windowTitle() == "Zoom") zoom = dialog;
    ASSERT_NE(zoom, nullptr);
    EXPECT_TRUE(zoom->isVisible());
    QWidget* editor = zoom->findChild<QWidget*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(DispatchUntil([&] { return ColouredShare(editor->grab().toImage()) > 30; }, 10))
        << "the zoom window shows no picture";
    zoom->close();
    EXPECT_FALSE(zoom->isVisible());

    // Seek: the slider let go at 60 % plays on from there.
    Notice(kToolPlay, 0);  // paused, so the position only moves with the seek
    ASSERT_TRUE(DispatchUntil([&] { return Session(0)->State() == SessionState::kPaused; }, 5));
    ASSERT_TRUE(DispatchUntil(
        [&] {
            view->PlayWnd()->SetWndSliderPos(0, 600);
            return Position(0) == 600;  // reachable once cached
        },
        20));
    Notice(kSliderReleased, 0);
    Notice(kToolPlay, 0);
    EXPECT_TRUE(DispatchUntil([&] { return Position(0) >= 600 && Position(0) < 900; }, 10));

    // Stop: the session goes, the window may no longer be dragged.
    Notice(kToolStop, 0);
    ASSERT_TRUE(DispatchUntil([&] { return Session(0) == nullptr; }, 10));
    EXPECT_EQ(Notice(PWN_DRAG_QUERY, 0), 0);
    EXPECT_EQ(Position(0), 0);
}

TEST_F(HisPlaybackTest, TheTabClosesWhilePlaying) {
    ASSERT_EQ(view->StartPlay("k", 0, RecordFromCms(), 0), 0);
    ASSERT_TRUE(DispatchUntil([&] { return ColouredShare(Cell(0)) > 30; }, 30));
    host.CloseAll();
    EXPECT_FALSE(host.IsLoaded(kTableRecordedVideo));
}
