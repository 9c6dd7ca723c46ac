// Downloads from the record list: three records at once from the GStreamer
// server through the real play registry into Matroska and AVI files (the list
// shows progress and completion, ffprobe reads the files, "show in folder"
// reaches the file manager's bus), and the cancel and clear rules of the list.
#include <QUrl>
#include <filesystem>
#include <fstream>
#include <set>

#include "controls/CImgButton.h"
#include "controls/CZCustomMessageBox.h"
#include "controls/CZListCtrl.h"
#include "platform/ui/WindowMessage.h"
#include "playctrl/loader/DecoderModules.h"
#include "plugins/hisvideo/engine/RecordPlayTexts.h"
#include "plugins/hisvideo/tests/HisLogSupport.h"
#include "plugins/hisvideo/tests/SessionTestSupport.h"
#include "record/CMatroskaRec.h"
#include "tests/support/peers/PrivateDesktop.h"

namespace {

namespace fs = std::filesystem;

// Made before the application, so Qt only ever sees this bus.
privatedesktop::PrivateDesktop g_desktop;

// Used both for the recording that is served and for the rows of the search, because a record's
// length has to fit what the server can deliver.
constexpr int kRecordSeconds = 6;

// Copies at most one character less than the array holds, leaving its last element for the
// terminator. The folder comes in as UTF-8 and is kept as wide text.
void SetSavePath(DownloadSettings& settings, const std::string& folder) {
    const std::wstring wide = Utf8ToWide(folder);
    std::wcsncpy(settings.savePath, wide.c_str(), std::size(settings.savePath) - 1);
}

// Runs whole downloads through a real registry and a real stream server. The test parameter is the
// file format of the settings: 0 for Matroska, 1 for AVI.
class HisLogDownloadTest : public HisLogTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        // A private bus that failed to start would only show much later, at the file manager
        // check, so it is ruled out first.
        ASSERT_TRUE(g_desktop.error.empty()) << g_desktop.error;
        ASSERT_EQ(MakeRecording(media.File("record.mkv"), kRecordSeconds), "");
        server = std::make_unique<RtspTestServer>(RecordServerOptions(media.File("record.mkv"), true));
        StartRecordServer(*server);
        // Three rows, all answered with the URL of the one server, so each download fetches the
        // same recording.
        settings.storeLogRows = 3;
        settings.mediaUrlTemplate = server->Url();
        HisLogTest::SetUp();
        // The decoder adapters and the Matroska module are loaded from the installation folder, so
        // both are pointed there before a download can start.
        SetDecoderFolder(InstallFolder());
        CMatroskaRec::Instance().SetModuleDir(InstallFolder());
        registry = std::make_unique<CRecordPlay>(plugin.Path() + "/", RecordPlayTexts{});
        // Higher than the three downloads of the test, so none has to wait for another to finish.
        registry->SetDownloadLimit(5);
        view.registry = registry.get();
        SetSavePath(view.settings, downloads.Path());
        view.settings.fileFormat = GetParam();
        // Turns on the completion toasts that the test counts.
        view.settings.promptOnCompletion = 1;
        MakeDialog();
    }
    void TearDown() override {
        // The downloads are ended while the dialog and the view they report to still exist. The
        // registry is null when SetUp stopped early at a fatal failure.
        if (registry) registry->Shutdown();
        HisLogTest::TearDown();
    }
    // The search's rows made as long as the served recording.
    void SearchSixSecondRecords() {
        dialog->StartQuery(Search(1), channel);
        // Replaces the three rows of the simulator, which last about a minute, with rows of the
        // recording's six seconds.
        dialog->Query().OnQueryDone(3, 7, ServedRecordRows(3, kRecordSeconds));
        // The rows were changed behind the list's back, so it has to be filled again to show them.
        dialog->FillRecordList();
    }

    TempFolder media{"hislog-media"};
    TempFolder plugin{"hislog-plugin"};
    TempFolder downloads{"hislog-downloads"};
    std::unique_ptr<RtspTestServer> server;
    std::unique_ptr<CRecordPlay> registry;
};

// Follows three downloads from the click to finished files, then uses the finished rows: show in
// folder, open, and a repeated download.
TEST_P(HisLogDownloadTest, ThreeRecordsAtOnceDownloadAndShowInTheirFolder) {
    SearchSixSecondRecords();
    // One client first: GStreamer 1.22 can abort on a burst of first connections.
    int status = 0;
    RunCommand("ffprobe -v error -rtsp_transport tcp -i '" + server->Url() + "'", &status);

    CZListCtrl* list = dialog->DownloadList();
    for (int row = 0; row < 3; ++row) dialog->RecordList()->SetItemSelected(row, true);
    QTest::mouseClick(dialog->Button(kDownloadId), Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    ASSERT_EQ(view.downloads.size(), 3u);

    // Progress and completion as the list shows them.
    std::set<std::wstring> states;
    // Serves as the wait condition and as a recorder: it runs again and again while the downloads
    // proceed, and gathers the state texts before deciding, so that passing states are caught as
    // well.
    auto allDone = [&] {
        for (int row = 0; row < list->GetItemCount(); ++row) states.insert(list->GetItemText(row, 7));
        if (list->GetItemCount() != 3) return false;
        for (int row = 0; row < 3; ++row)
            if (list->GetItemData(row) != kDownloadFinished) return false;
        return true;
    };
    ASSERT_TRUE(QTest::qWaitFor(allDone, 90000)) << "rows " << list->GetItemCount();
    // Either text is enough, because a short state can come and go between two looks at the list.
    EXPECT_TRUE(states.count(Text(L"download_wait")) || states.count(Text(L"download_begin")));
    bool progress = false;
    for (const std::wstring& state : states) progress |= state.find(L"%") != std::wstring::npos;
    // Over all rows and looks, at least one percentage must have been seen; a jump straight to
    // finished would fail here.
    EXPECT_TRUE(progress) << "no progress was shown";
    const std::string extension = GetParam() == 0 ? ".mkv" : ".avi";
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(list->GetItemText(row, 7), Text(L"downloaded"));
        EXPECT_EQ(list->GetItemText(row, 1), L"Camera 1");
        const std::string path = WideToUtf8(list->GetItemText(row, 6));
        EXPECT_EQ(fs::path(path).extension(), extension);
        EXPECT_EQ(fs::path(path).parent_path(), fs::path(downloads.Path()));
        // ffprobe decodes the file and prints the number of pictures followed by a line break, so
        // a damaged or shortened file gives another text.
        const std::string frames = RunCommand(
            "ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames -of csv=p=0 '" +
                path + "'",
            &status);
        EXPECT_EQ(frames, std::to_string(kPicturesKept) + "\n") << path;
    }
    int completionToasts = 0;
    // Toasts of kind 1 report a completion; each adds one to the sum, whatever other toasts came
    // between.
    for (const Toast& toast : view.Toasts()) completionToasts += toast.kind == 1;
    EXPECT_EQ(completionToasts, 3);

    dialog->ShowTab(kDownloadTabId);
    dialog->grab().save(QString::fromStdString(std::string(ZEVO_ARTIFACT_DIR) + "/hislog-downloads-" +
                                               std::to_string(GetParam()) + ".png"));

    // "Show in folder" on one finished row sends ShowItems with the file.
    const std::string monitorLog = g_desktop.folder + "/monitor.log";
    // Listens on the private bus for calls to the file manager interface, since no real file
    // manager has to answer.
    const pid_t monitor = privatedesktop::Spawn(
        {"dbus-monitor", "--address", g_desktop.address, "interface='org.freedesktop.FileManager1'"}, monitorLog);
    ASSERT_GT(monitor, 0) << "dbus-monitor is missing: install the Debian package dbus-bin";
    auto logHas = [&](const std::string& text) {
        return privatedesktop::ReadFile(monitorLog).find(text) != std::string::npos;
    };
    // dbus-monitor prints NameLost once it has become a monitor. Without this wait the call could
    // be sent before anyone listens, and the test would fail by chance.
    EXPECT_TRUE(QTest::qWaitFor([&] { return logHas("NameLost"); }, 10000)) << "dbus-monitor did not start";
    // All three rows may be selected at this point; the menu is to act on one.
    for (int row = 1; row < 3; ++row) list->SetItemSelected(row, false);
    list->SetItemSelected(0, true);
    dialog->menuChoice = kMenuShowInFolderId;
    dialog->OnDownloadListRightClick();
    ASSERT_GE(dialog->lastMenu.size(), 4u);
    EXPECT_EQ(Utf8ToWide(dialog->lastMenu[0].text), Text(L"dl_folder"));
    EXPECT_TRUE(dialog->lastMenu[1].separator);
    // ShowItems takes file URIs and not plain paths, so the path is converted the same way before
    // the log is searched for it.
    const std::string uri =
        QUrl::fromLocalFile(QString::fromStdWString(list->GetItemText(0, 6))).toString().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return logHas("member=ShowItems") && logHas(uri); }, 10000))
        << privatedesktop::ReadFile(monitorLog);
    privatedesktop::Stop(monitor);

    // A double-click opens a finished file in the desktop's program.
    dialog->OpenDownloadedFile(0);
    ASSERT_EQ(dialog->opened.size(), 1u);
    EXPECT_EQ(dialog->opened[0], WideToUtf8(list->GetItemText(0, 6)));

    // A second download of a downloaded record stops at its existing file.
    std::wstring first;
    // The download list need not have the order of the record list, so the file of record row 0 is
    // found by its start time.
    for (int row = 0; row < 3; ++row)
        if (list->GetItemText(row, 4) == L"2026-01-01 00:00:00") first = list->GetItemText(row, 6);
    for (int row = 0; row < 3; ++row) dialog->RecordList()->SetItemSelected(row, row == 0);
    QTest::mouseClick(dialog->Button(kDownloadId), Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    // The count stays at 3 because the existing file stops the request before the view is asked.
    EXPECT_EQ(view.downloads.size(), 3u);
    EXPECT_EQ(view.Toasts().back().text, first + Text(L"file_exist"));
}

// Gives the two formats readable names in the test report in place of their numbers.
INSTANTIATE_TEST_SUITE_P(Formats, HisLogDownloadTest, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == 0 ? "Matroska" : "Avi";
                         });

// Tests the download list by itself: the notices a download would send are posted by hand, so
// every state can be reached without a stream.
class DownloadListTest : public HisLogTest {
protected:
    void SetUp() override {
        HisLogTest::SetUp();
        MakeDialog();
        dialog->StartQuery(Search(0), channel);
        record = channel;
        std::strcpy(record.startTime, "20260101000000");
        std::strcpy(record.endTime, "20260101000100");
    }
    // Only a notice of kind 0, which adds a row, carries the channel record; later ones find their
    // row by the id. The notice is posted, so the list shows it only after Settle().
    void Post(int id, int kind, int stateType, int code, const std::string& text = "") {
        dialog->PostDownloadNotice(kind == 0 ? &record : nullptr, id, Utf8ToWide(text), kind, stateType, code);
    }
    // Makes a file that really exists, for the checks on opening and deleting.
    std::string File(const char* name) {
        std::string path = files.File(name);
        std::ofstream(path) << "x";
        return path;
    }
    CZListCtrl& List() { return *dialog->DownloadList(); }
    // The item data of each row in order: the download's id while it runs, then kDownloadFinished
    // or kDownloadFailed in its place.
    std::vector<LPARAM> Data() {
        std::vector<LPARAM> data;
        for (int row = 0; row < List().GetItemCount(); ++row) data.push_back(List().GetItemData(row));
        return data;
    }

    TempFolder files{"hislog-list"};
    ZPlayChannelInfo record{};
};

// Sends one kind of outcome to each of five rows and reads the state, the path and the text from
// the list, then tries to open them.
TEST_F(DownloadListTest, NoticesSetTheStatesOfTheirRows) {
    const std::string partial = File("b[P45%].mkv");
    for (int id = 1; id <= 5; ++id) Post(id, 0, 0, kDownloadAccepted, files.File(std::to_string(id) + ".mkv"));
    Post(1, 2, 4, kDownloadComplete);
    Post(2, 2, 2, kErrorOpenStream);
    // A plain number in a notice of this kind is the progress, here 45 percent, and the row keeps
    // its id.
    Post(3, 2, 4, 45);
    // A partly saved record counts as finished, but under the new path that the notice brings, not
    // the one it was accepted with.
    Post(4, 2, 4, kDownloadPartial, partial);
    Post(5, 2, 4, 357);
    Post(9, 2, 4, 45);  // no such row: dropped
    Settle();
    ASSERT_EQ(List().GetItemCount(), 5);
    EXPECT_EQ(Data(), (std::vector<LPARAM>{kDownloadFinished, kDownloadFailed, 3, kDownloadFinished, 5}));
    EXPECT_EQ(List().GetItemText(0, 7), Text(L"downloaded"));
    EXPECT_EQ(List().GetItemText(1, 7), Text(L"errcode1001"));
    EXPECT_EQ(List().GetItemText(2, 7), L"Downloading 45%");
    EXPECT_EQ(List().GetItemText(3, 6), Utf8ToWide(partial));
    EXPECT_EQ(List().GetItemText(3, 7), Text(L"errcode_play"));
    EXPECT_EQ(List().GetItemText(4, 7), Text(L"transcoding"));
    EXPECT_EQ(List().GetItemText(0, 4), L"2026-01-01 00:00:00");
    EXPECT_EQ(List().GetItemText(0, 3), Text(L"dev"));

    // Opening: vendor files in the local player, the others in the desktop's program, unfinished ones not at all.
    Post(6, 0, 0, kDownloadAccepted, files.File("6.DAH"));
    Post(6, 2, 4, kDownloadComplete);
    Settle();
    // Rows 0 and 5 are finished, row 1 has failed and row 2 still runs, so only two of the four
    // may open anything.
    for (int row : {0, 1, 2, 5}) dialog->OpenDownloadedFile(row);
    EXPECT_EQ(dialog->opened, std::vector<std::string>{files.File("1.mkv")});
    EXPECT_EQ(dialog->playerStarted, std::vector<std::string>{files.File("6.DAH")});

    // "Already running" shows the download list with that row selected.
    dialog->ShowTab(kRecordTabId);
    Post(3, 2, 4, kDownloadAlreadyRunning);
    Settle();
    EXPECT_EQ(dialog->ShownTab(), kDownloadTabId);
    EXPECT_TRUE(List().IsItemSelected(2));
    EXPECT_EQ(List().GetSelectedCount(), 1);
}

// Keeps one finished, one failed and one running row apart, since cancelling and clearing treat
// each differently.
TEST_F(DownloadListTest, CancelAndClearKeepWhatTheyMust) {
    const std::string one = files.File("1.mkv"), two = files.File("2.mkv"), three = files.File("3.mkv");
    for (const std::string& path : {one, two, three}) std::ofstream(path) << "x";
    for (int id = 1; id <= 3; ++id) Post(id, 0, 0, kDownloadAccepted, files.File(std::to_string(id) + ".mkv"));
    Post(1, 2, 4, kDownloadComplete);
    Post(2, 2, 2, kErrorOpenStream);
    Settle();

    // Cancel: the finished row stays, the failed one goes at once, the running one when the view says so.
    for (int row = 0; row < 3; ++row) List().SetItemSelected(row, true);
    QTest::mouseClick(dialog->Button(kCancelDownloadsId), Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    EXPECT_EQ(Data(), (std::vector<LPARAM>{kDownloadFinished, 3}));
    // Only the running download is passed to the view to be closed. Its row stays until the
    // removal notice arrives at the end of the test.
    EXPECT_EQ(view.closed, std::vector<int>{3});
    Post(4, 0, 0, kDownloadAccepted, files.File("4.mkv"));
    Settle();

    // Clear: a refusal changes nothing; without the box ticked the file stays; running rows stay.
    dialog->clearAnswer = IDCANCEL;
    dialog->ClearDownloads(false);
    // The three rows are the finished one and the running ones with ids 3 and 4.
    EXPECT_EQ(List().GetItemCount(), 3);
    dialog->clearAnswer = IDOK;
    dialog->ClearDownloads(false);
    EXPECT_EQ(Data(), (std::vector<LPARAM>{3, 4}));
    EXPECT_TRUE(fs::exists(one));
    // With the box ticked only the finished rows' files go.
    const std::string five = File("5.mkv");
    Post(5, 0, 0, kDownloadAccepted, five);
    Post(5, 2, 4, kDownloadComplete);
    Settle();
    // The answer stands for OK with the box ticked, which also deletes the files of the finished
    // rows.
    dialog->clearAnswer = IDCHECKED;
    dialog->ClearDownloads(false);
    EXPECT_EQ(Data(), (std::vector<LPARAM>{3, 4}));
    EXPECT_FALSE(fs::exists(five));
    // File 1 belonged to a row cleared earlier without the box, file 2 to the failed row that was
    // cancelled, and file 3 to a download still running, so none of them may go.
    for (const std::string& kept : {one, two, three}) EXPECT_TRUE(fs::exists(kept)) << kept;

    // This notice completes the cancel of download 3: only now does its row leave the list.
    Post(3, 1, 0, kDownloadRemoved);
    Settle();
    EXPECT_EQ(Data(), std::vector<LPARAM>{4});
}

}  // namespace
