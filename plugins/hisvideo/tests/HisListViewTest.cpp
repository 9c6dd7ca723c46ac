// The record list panel inside the recorded-video view, over the real play
// window, the CMS simulator and the GStreamer server serving a recording: the
// view hands the panel its session, a search maximises the hidden list, a row
// plays in the selected window and shows in the play list, and a download runs
// through the view into a file ffprobe reads.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstring>
#include <filesystem>

#include "command/IZevoCommand.h"
#include "common/StringUtil.h"
#include "controls/CImgButton.h"
#include "controls/CZListCtrl.h"
#include "platform/ui/WindowHandle.h"
#include "platform/ui/testing/QtTestEnvironment.h"
#include "playctrl/loader/DecoderModules.h"
#include "playwnd/IVideoPlayWnd.h"
#include "plugins/hisvideo/CHisFrameWnd.h"
#include "plugins/hisvideo/dialogs/CHisLogDlg.h"
#include "plugins/hisvideo/tests/HisViewTestSupport.h"
#include "plugins/hisvideo/tests/RecordMedia.h"
#include "plugins/hisvideo/tests/SessionTestSupport.h"
#include "plugins/hisvideo/tests/StoreLogSearch.h"
#include "plugins/hisvideo/view/CHisView.h"
#include "record/CMatroskaRec.h"
#include "tests/support/cms/CmsSimulator.h"
#include "tests/support/cms/SimDeviceHandlers.h"

namespace {

namespace fs = std::filesystem;

constexpr int kSeconds = 6;

class HisListViewTest : public HisTableTest {
protected:
    void SetUp() override {
        LoadEnglishTexts();
        SharedTestSettings();
        ASSERT_EQ(MakeRecording(media.File("record.mkv"), kSeconds), "");
        server = std::make_unique<RtspTestServer>(RecordServerOptions(media.File("record.mkv"), true));
        StartRecordServer(*server);
        ASSERT_TRUE(sim.Start()) << sim.LastError();
        cmssim::SimDeviceSettings settings;
        settings.storeLogRows = 2;
        settings.mediaUrlTemplate = server->Url();
        cmssim::InstallDeviceHandlers(sim, settings);
        command = ZevoCreateCommand();
        ASSERT_EQ(command->Connect("127.0.0.1", sim.Port(), 2000), 0);
        SetDecoderFolder(InstallFolder());
        CMatroskaRec::Instance().SetModuleDir(InstallFolder());

        // The plug-in's folder is the (temporary) installation: the decoder adapters load from it.
        CreateTable(InstallFolder(), 700);
        if (HasFatalFailure()) return;
        view->InitSession(command, "1", "", "", "0;1;2");
        const std::wstring folder = Utf8ToWide(downloads.Path());
        std::wcsncpy(view->Downloads().savePath, folder.c_str(), std::size(view->Downloads().savePath) - 1);
        list = dynamic_cast<CHisLogDlg*>(view->RecordListPanel());
        ASSERT_NE(list, nullptr);
        channel = SimRecordedChannel();
    }
    void TearDown() override {
        HisTableTest::TearDown();
        if (command) command->Release();
        sim.Stop();
    }
    // A search on the storage server whose rows are as long as the served recording.
    void Search() {
        ZStoreLogQuery query = StoreLogSearch(1, "2026-01-02 00:00:00");
        std::strcpy(query.guName, "Camera 1");
        list->StartQuery(query, channel);
        list->Query().OnQueryDone(2, 7, ServedRecordRows(2, kSeconds));
        list->FillRecordList();
    }

    TempFolder media{"his-list-media"};
    TempFolder downloads{"his-list-downloads"};
    std::unique_ptr<RtspTestServer> server;
    cmssim::CmsSimulator sim;
    IZevoCommand* command = nullptr;
    CHisLogDlg* list = nullptr;
    ZPlayChannelInfo channel{};
};

TEST_F(HisListViewTest, ASearchedRowPlaysAndDownloadsThroughTheView) {
    ASSERT_EQ(view->ListState(), ListPanelState::kHidden);
    Search();
    EXPECT_EQ(list->RecordList()->GetItemCount(), 2);
    EXPECT_EQ(view->ListState(), ListPanelState::kMaximised);
    EXPECT_TRUE(boxes.empty());

    // Playing a row hides the maximised list and shows the record in the play list.
    list->PlayRow(1);
    EXPECT_EQ(view->ListState(), ListPanelState::kHidden);
    ASSERT_TRUE(DispatchUntil([&] { return list->PlayList()->GetItemCount() == 1; }, 30));
    EXPECT_EQ(list->PlayList()->GetItemText(0, 3), L"2026-01-01 00:01:00");
    EXPECT_EQ(list->PlayList()->GetItemData(0), 0);

    // A download through the view ends as a finished row whose file ffprobe reads.
    list->RecordList()->SetItemSelected(0, true);
    list->DownloadSelectedRows(-1);
    CZListCtrl* downloadList = list->DownloadList();
    ASSERT_TRUE(DispatchUntil(
        [&] { return downloadList->GetItemCount() == 1 && downloadList->GetItemData(0) == kDownloadFinished; }, 90))
        << "rows " << downloadList->GetItemCount();
    const std::string path = WideToUtf8(downloadList->GetItemText(0, 6));
    EXPECT_EQ(fs::path(path).parent_path(), fs::path(downloads.Path()));
    int status = 0;
    const std::string frames = RunCommand(
        "ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames -of csv=p=0 '" + path +
            "'",
        &status);
    EXPECT_EQ(frames, std::to_string(kPicturesKept) + "\n");
}

}  // namespace
