// The record list panel against the CMS simulator: paging with the server
// requests counted, playing a row (its channel record and its failures),
// continuous play's rules, the play list, and the file rules of downloads.
#include <filesystem>
#include <fstream>

#include "controls/CImgButton.h"
#include "controls/CZEdit.h"
#include "controls/CZListCtrl.h"
#include "plugins/hisvideo/engine/CRecordPlay.h"
#include "plugins/hisvideo/engine/RecordPlayTexts.h"
#include "plugins/hisvideo/models/DownloadFileNames.h"
#include "plugins/hisvideo/models/PlayWindowExtra.h"
#include "plugins/hisvideo/models/RecordChannel.h"
#include "plugins/hisvideo/tests/HisLogSupport.h"
#include "tests/support/media/TestMedia.h"

namespace {

namespace fs = std::filesystem;

// Rows the simulator serves for a search; the page counts and the length of the last page below
// are worked out from this.
constexpr int kRows = 500;

// Fixture for the tests that need a filled record list. Tests that change `settings` later call
// InstallHandlers() again, so that the simulator answers with the changed values.
class HisLogDlgTest : public HisLogTest {
protected:
    // The row count and the URL template are set before the base SetUp, and the dialog is made
    // last, when the base fixture is ready. `{guId}` in the template is replaced by the record's
    // channel id in each answer.
    void SetUp() override {
        settings.storeLogRows = kRows;
        settings.mediaUrlTemplate = "rtsp://127.0.0.1:8554/{guId}";
        HisLogTest::SetUp();
        MakeDialog();
    }
    // Counts what the simulator received since the last ClearRequests(), so a test clears first
    // when it wants the count of one step.
    size_t Requests(const char* type) { return sim.RequestsOfType(type).size(); }
    // Sends a real click just inside the button's corner. Qt ignores it on a disabled button, so a
    // wrongly greyed button shows up as a missing effect.
    void Click(int id) { QTest::mouseClick(dialog->Button(id), Qt::LeftButton, Qt::NoModifier, QPoint(3, 3)); }
    std::wstring Cell(int row, int column) { return dialog->RecordList()->GetItemText(row, column); }
};

// Walks through the pages of one search and compares the number of server requests after each
// move, once for each place records are stored.
TEST_F(HisLogDlgTest, PagingAsksTheServerOnlyForNewPages) {
    // Store type 0 is asked with GetStoreLog in blocks of 20 rows, type 1 with GetMssStoreLog in
    // blocks of 50, so the same page can cost a different number of requests.
    struct Case {
        int storeType;
        const char* request;
        int rowsPerRequest;
    } cases[] = {{0, "GetStoreLog", 20}, {1, "GetMssStoreLog", 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        // Without this the second case would start from the first one's requests.
        sim.ClearRequests();
        dialog->StartQuery(Search(c.storeType), channel);
        // The page size is read from the dialog, not assumed. The counts further down need at
        // least four pages, so with 500 rows it may be 166 at most.
        const int pageSize = dialog->Query().PageSize();
        // Rounds up, since a partly used block still costs a whole request: a page of 50 rows
        // needs (50 + 19) / 20 = 3 requests of 20 rows, but (50 + 49) / 50 = 1 request of 50.
        const size_t perPage = static_cast<size_t>((pageSize + c.rowsPerRequest - 1) / c.rowsPerRequest);
        // Rounds up as well, so a short last page counts: a page size of 30 gives (500 + 29) / 30
        // = 17 pages.
        const int pages = (kRows + pageSize - 1) / pageSize;
        ASSERT_EQ(dialog->RecordList()->GetItemCount(), pageSize);
        EXPECT_EQ(Requests(c.request), perPage);
        EXPECT_EQ(Cell(0, 0), L"1");
        EXPECT_EQ(Cell(0, 2), Text(c.storeType ? L"storesvr" : L"dev"));
        EXPECT_EQ(Cell(0, 3), Utf8ToWide(cmssim::SimStoreLogBegin(0)));
        // Row 0 has a size of exactly 1048576 bytes, which the list shows in megabytes with two
        // decimals.
        EXPECT_EQ(Cell(0, 5), L"1.00MB");
        EXPECT_EQ(dialog->PageLabel()->text().toStdString(), "1/" + std::to_string(pages));
        EXPECT_FALSE(dialog->Button(kFirstPageId)->isEnabled());
        EXPECT_TRUE(dialog->Button(kNextPageId)->isEnabled());
        EXPECT_TRUE(dialog->Button(kDownloadId)->isEnabled());
        EXPECT_EQ(dialog->ShownTab(), kRecordTabId);
        EXPECT_TRUE(view.maximised);
        // Keeps a picture of the list for a person to look at; the result of saving it is not
        // checked.
        dialog->grab().save(QString::fromStdString(std::string(ZEVO_ARTIFACT_DIR) + "/hislog-records-" +
                                                   std::to_string(c.storeType) + ".png"));

        // Two new pages, back to the first and forward again: no request for pages seen.
        Click(kNextPageId);
        Click(kNextPageId);
        // The first column numbers the rows through the whole search, not within the page: with 50
        // rows to a page, page 3 starts at 2 * 50 + 1 = 101.
        EXPECT_EQ(Cell(0, 0), std::to_wstring(2 * pageSize + 1));
        // The first page and the two new ones have been fetched, each for the price of one full
        // page.
        EXPECT_EQ(Requests(c.request), 3 * perPage);
        Click(kPreviousPageId);
        Click(kFirstPageId);
        EXPECT_EQ(Cell(0, 0), L"1");
        EXPECT_FALSE(dialog->Button(kPreviousPageId)->isEnabled());
        // The page field counts from 1. Page 3 was reached with the two Next clicks, so going
        // there must come from the rows already held.
        dialog->PageEdit()->setText("3");
        Click(kGoPageId);
        EXPECT_EQ(dialog->PageLabel()->text().toStdString(), "3/" + std::to_string(pages));
        EXPECT_EQ(Requests(c.request), 3 * perPage);

        // The last page is new and may be short.
        Click(kLastPageId);
        // What the full pages leave over: with 30 rows to a page, 500 - 16 * 30 = 20 rows on page
        // 17.
        const int lastRows = kRows - (pages - 1) * pageSize;
        EXPECT_EQ(dialog->RecordList()->GetItemCount(), lastRows);
        EXPECT_FALSE(dialog->Button(kNextPageId)->isEnabled());
        // Only the rows that exist are asked for, so a short last page can cost fewer requests
        // than `perPage`.
        EXPECT_EQ(Requests(c.request), 3 * perPage + (lastRows + c.rowsPerRequest - 1) / c.rowsPerRequest);
    }
}

// Three searches that end without rows: refused by the server, answered with nothing, and not
// permitted. Each must leave the panel in a defined state.
TEST_F(HisLogDlgTest, AFailedSearchShowsTheCodeAndAnEmptyOneEnablesNothing) {
    // Overrides the answer to this one request type with the error code 17 and no rows.
    sim.SetHandler("GetStoreLog", [](cmssim::CmsSimulator&, const cmssim::SimRequest& request) {
        return std::optional<cmssim::SimMessage>(cmssim::CmsSimulator::MakeAnswer(request, 17));
    });
    dialog->StartQuery(Search(0), channel);
    EXPECT_EQ(dialog->RecordList()->GetItemCount(), 0);
    ASSERT_EQ(view.messages.size(), 1u);
    // The code is turned into the name Z17 and looked up in the Zerrcode section, so the user
    // reads a text and not a bare number.
    EXPECT_EQ(view.messages[0], Text(L"Z17", L"Zerrcode"));

    // The handlers are installed again to serve the new row count.
    settings.storeLogRows = 0;
    InstallHandlers();
    dialog->StartQuery(Search(0), channel);
    // An empty search still shows one page, not "1/0".
    EXPECT_EQ(dialog->PageLabel()->text(), "1/1");
    for (int id : {kFirstPageId, kPreviousPageId, kNextPageId, kLastPageId, kGoPageId, kDownloadId})
        EXPECT_FALSE(dialog->Button(id)->isEnabled()) << id;

    // Without the search right nothing is asked.
    view.rightGranted = 0;
    // Cleared so that the zero below speaks only of the search made without the right.
    sim.ClearRequests();
    dialog->StartQuery(Search(0), channel);
    EXPECT_EQ(Requests("GetStoreLog"), 0u);
}

// Follows a double-click on a row to the channel record the view receives. The checks cover what
// the record takes from the row, from the media URL answer and from the search.
TEST_F(HisLogDlgTest, PlayingARowHandsTheViewTheFilledChannelRecord) {
    dialog->StartQuery(Search(1), channel);
    // The play must go to the window selected at that moment, so a window other than the first is
    // chosen to tell the two apart.
    view.play.selected = 2;
    // As a user double-clicks: a press and release, then the second press as a double-click.
    const QPoint row3 = dialog->RecordList()->visualItemRect(dialog->RecordList()->topLevelItem(3)).center();
    // visualItemRect() gives viewport coordinates, so the events go to the viewport and not to the
    // list widget itself.
    QTest::mouseClick(dialog->RecordList()->viewport(), Qt::LeftButton, Qt::NoModifier, row3);
    QTest::mouseDClick(dialog->RecordList()->viewport(), Qt::LeftButton, Qt::NoModifier, row3);
    // The prompt of window 2 is printed on failure because a play that was refused leaves its
    // reason there.
    ASSERT_EQ(view.played.size(), 1u) << view.play.prompts[2] << " selected "
                                      << dialog->RecordList()->GetSelectedCount();
    const FakeHisView::Played& played = view.played[0];
    // The key, together with the record index, lets GetNextRecord() later tell whether a window
    // still belongs to the current search.
    EXPECT_EQ(played.key, "2026-01-01 00:00:00");
    EXPECT_EQ(played.window, 2);
    EXPECT_EQ(played.recordIndex, 3);
    EXPECT_EQ(played.channel.connectMode, 3u);
    // The template's `{guId}` is filled with the channel id, which shows that the URL was asked
    // for this channel.
    EXPECT_STREQ(played.channel.url, "rtsp://127.0.0.1:8554/PU-0000000000001-VI-0-01");
    EXPECT_STREQ(played.channel.decoder, "ZevoPlayCtrlTav");
    // The simulator's rows lie one minute apart, so index 3 begins at 00:03:00. The record carries
    // times as 14 digits without separators.
    EXPECT_EQ(RecordBeginText(played.channel), "20260101000300");
    EXPECT_EQ(RecordEndText(played.channel), "20260101000359");
    // The size differs by row, here 1 MiB plus the index 3, so it also proves that the right row
    // was used.
    EXPECT_EQ(RecordFileSize(played.channel), 1048576u + 3);
    EXPECT_EQ(RecordStoreType(played.channel), 1);
    EXPECT_EQ(played.channel.connectType, kConnectTypeNormal);
    EXPECT_FALSE(view.maximised);  // playing hides the maximised list
    EXPECT_EQ(view.play.prompts[2], "");
    auto requests = sim.RequestsOfType("GetMediaURL");
    // One play costs one URL request, and for a record on the storage server that request has to
    // name the server.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].message.Field("mssId").value_or(""), "MSS-1");
}

// Guards against a type text that is cut off in the column when a record has several kinds at
// once.
TEST_F(HisLogDlgTest, TheTypeColumnShowsARecordOfEveryKindInFull) {
    dialog->StartQuery(Search(1), channel);  // the simulator's records are of every kind
    const CZListCtrl& records = *dialog->RecordList();
    ASSERT_GT(records.GetItemCount(), 0);
    for (int row = 0; row < records.GetItemCount(); ++row) {
        const QString text = QString::fromStdWString(records.GetItemText(row, 1));
        // Five separators stand for six names, one for each kind.
        EXPECT_EQ(text.count('|'), 5) << text.toStdString();
        // Measured with the list's own font; 6 pixels are allowed on top of the text, so a column
        // exactly as wide as the text fails.
        EXPECT_GT(records.GetColumnWidth(1), records.fontMetrics().horizontalAdvance(text) + 6) << text.toStdString();
    }
}

// Each case makes PlayRecord() stop at another step and checks its result, the prompt left in the
// window and whether the view was reached.
TEST_F(HisLogDlgTest, PlayRecordFailuresAsPromptsAndCodes) {
    dialog->StartQuery(Search(0), channel);
    // Row 5 made empty: its end equals its start.
    ZStoreLogRecord empty{};
    // Takes the row as the search holds it, changes the end and hands it back under the same
    // index. The other rows stay as they were served.
    ASSERT_TRUE(dialog->Query().Row(5, empty));
    std::strcpy(empty.endTime, empty.begTime);
    dialog->Query().OnQueryDone(kRows, 7, {{5, empty}});

    // 22 characters of address and 150 of padding make 172, more than the URL field of the channel
    // record takes.
    const std::string longUrl = "rtsp://127.0.0.1:8554/" + std::string(150, 'x');
    struct Case {
        // The cases run in order and their arrangements stay in force. The last one, for example,
        // still uses the short URL template set by the P2P case, without which it would stop at
        // the long URL.
        const char* name;
        int row;
        int cmsVersion;
        std::function<void()> arrange;
        int result;
        std::wstring prompt;
    } cases[] = {
        {"empty period", 5, 0, [] {}, kPlayRecordEmptyPeriod, Text(L"playtime_err")},
        {"no media URL", 1, 0, [&] { settings.mediaUrlTemplate.clear(), InstallHandlers(); }, kPlayRecordNoUrl,
         Text(L"p_play_url", L"public")},
        {"URL longer than the record holds", 1, 0, [&] { settings.mediaUrlTemplate = longUrl, InstallHandlers(); },
         kPlayRecordNoUrl, Text(L"url_toolong")},
        {"no P2P id", 1, 1,
         [&] { settings.mediaUrlTemplate = "rtsp://127.0.0.1/{guId}", InstallHandlers(), state.Fail("GetP2PID", 23); },
         kPlayRecordNoP2PId, Text(L"p_get_p2pid", L"public") + L"[23]"},
        {"view refuses", 1, 0, [&] { view.startPlayResult = 1002; }, kPlayRecordNotStarted, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        // Set anew for each case, since only the P2P case needs version type 1; the failing
        // GetP2PID then does not disturb the last case.
        view.cmsVersionType = c.cmsVersion;
        view.played.clear();
        EXPECT_EQ(dialog->PlayRecord(0, c.row, c.cmsVersion == 1 ? kConnectTypeP2P : kConnectTypeNormal), c.result);
        // When the view refuses, the prompt must be empty although the case before left its text
        // in the same window, so old prompts may not linger.
        EXPECT_EQ(Utf8ToWide(view.play.prompts[0]), c.prompt);
        // The view is asked only after every earlier step succeeded. It notes the record even when
        // it then refuses, hence one entry for the last case.
        EXPECT_EQ(view.played.size(), c.result == kPlayRecordNotStarted ? 1u : 0u);
    }
}

// Checks that the P2P id is kept per device, cut to the room the record has, and found for a
// channel that carries no device id.
TEST_F(HisLogDlgTest, TheP2PIdIsAskedOncePerDeviceAndKeptWithin31Characters) {
    cmssim::SimElement fields("P2PID");
    // 40 characters are more than the field takes, so the 31 expected below can only come from
    // cutting.
    fields.Add("id", std::string(40, 'P'));
    // The same id is stored for both devices; which of them was asked is told by the `puId` of the
    // request.
    state.Store("P2PID", "PU-0000000000001", fields);
    state.Store("P2PID", "PU-0000000000002", fields);
    dialog->StartQuery(Search(0), channel);
    // Two different rows in two windows, but of one device: the second play must reuse the id, so
    // a single GetP2PID request is expected.
    ASSERT_EQ(dialog->PlayRecord(0, 0, kConnectTypeP2P), kPlayRecordOk);
    ASSERT_EQ(dialog->PlayRecord(1, 1, kConnectTypeP2P), kPlayRecordOk);
    EXPECT_EQ(Requests("GetP2PID"), 1u);
    ASSERT_EQ(view.played.size(), 2u);
    EXPECT_EQ(std::string(view.played[1].channel.p2pId), std::string(31, 'P'));
    EXPECT_EQ(view.played[1].channel.connectType, kConnectTypeP2P);
    // The media URL request depends on the connection too: a P2P play sends connect mode 1, while
    // the normal play in the test above ends with mode 3 in its record.
    EXPECT_EQ(sim.RequestsOfType("GetMediaURL").back().message.Field("connectMode").value_or(""), "1");

    // A channel without a device id asks by the first 16 characters of its channel id.
    ZPlayChannelInfo bare{};
    // The first 16 characters are the device part, "PU-0000000000002". This device was not asked
    // about before, so a request has to go out.
    std::strcpy(bare.channelId, "PU-0000000000002-VI-0-01");
    ASSERT_EQ(dialog->Locator().GetP2PId(bare), 0);
    EXPECT_EQ(sim.RequestsOfType("GetP2PID").back().message.Field("puId").value_or(""), "PU-0000000000002");
}

// GetNextRecord() may offer a following row only while the window still plays from the search in
// the panel. Each case changes one condition.
TEST_F(HisLogDlgTest, ContinuousPlayStaysWithinTheSearch) {
    ZStoreLogQuery search = Search(1);
    // Record types are bits, and one shared bit is enough: 0x11 & 0x10 is 0x10, so the played
    // record matches, while 0x11 & 0x100 is 0.
    search.recType = 0x11;
    dialog->StartQuery(search, channel);
    // Only the first page has been fetched, so this is the last row the dialog holds. There is no
    // next row after it, although the search has more.
    const int lastCached = dialog->Query().PageSize() - 1;
    ZPlayChannelInfo played = channel;
    played.recordType = 0x10;
    SetRecordStoreType(played, 1);
    struct Case {
        const char* name;
        std::function<void(ZPlayChannelInfo&, PlayWindowExtra&)> change;
        bool next;
    } cases[] = {
        {"same search", [](ZPlayChannelInfo&, PlayWindowExtra&) {}, true},
        {"channel id in other case",
         [](ZPlayChannelInfo& c, PlayWindowExtra&) { std::strcpy(c.channelId, "pu-0000000000001-vi-0-01"); }, true},
        {"no shared type bit", [](ZPlayChannelInfo& c, PlayWindowExtra&) { c.recordType = 0x100; }, false},
        {"another channel",
         [](ZPlayChannelInfo& c, PlayWindowExtra&) { std::strcpy(c.channelId, "PU-0000000000001-VI-0-02"); }, false},
        {"another search key",
         [](ZPlayChannelInfo&, PlayWindowExtra& e) { std::strcpy(e.searchKey, "2026-01-01 00:00:01"); }, false},
        {"another store place", [](ZPlayChannelInfo& c, PlayWindowExtra&) { SetRecordStoreType(c, 0); }, false},
        {"last cached row", [&](ZPlayChannelInfo&, PlayWindowExtra& e) { e.recordIndex = lastCached; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from fresh copies, so a change made for one case does not reach the
        // next.
        ZPlayChannelInfo window = played;
        // The window plays record index 4, so the row offered next must be index 5.
        PlayWindowExtra extra{1, 4, {}};
        std::strcpy(extra.searchKey, "2026-01-01 00:00:00");
        c.change(window, extra);
        ZStoreLogQuery found{};
        ZStoreLogRecord row{};
        // The two outputs are looked at only when a record was found.
        EXPECT_EQ(dialog->GetNextRecord(window, extra, found, row), c.next);
        if (c.next) {
            EXPECT_STREQ(row.begTime, cmssim::SimStoreLogBegin(5).c_str());
            EXPECT_STREQ(found.guName, "Camera 1");
        }
    }
}

// Takes the play list through adding, swapping, selecting and removing. A row belongs to a window,
// so all updates name the window and not the row.
TEST_F(HisLogDlgTest, ThePlayListFollowsTheWindows) {
    dialog->StartQuery(Search(0), channel);
    ZPlayChannelInfo played = channel;
    std::strcpy(played.startTime, "20260101000100");
    std::strcpy(played.endTime, "20260101000159");
    played.recordType = 1;
    CZListCtrl* list = dialog->PlayList();
    dialog->UpdatePlayList(0, &played, IHisRecordList::kPlayListAdd);
    dialog->UpdatePlayList(3, &played, IHisRecordList::kPlayListAdd);
    // A window plays one record at a time, so three additions give two rows.
    dialog->UpdatePlayList(0, &played, IHisRecordList::kPlayListAdd);  // replaces window 0's row
    // The list is read only after Settle(), here and after each later update.
    Settle();
    ASSERT_EQ(list->GetItemCount(), 2);
    // The item data holds the window number counted from 0, while the text shown to the user
    // counts from 1.
    EXPECT_EQ(list->GetItemData(0), 0);
    EXPECT_EQ(list->GetItemText(0, 0), L"Gate");
    EXPECT_EQ(list->GetItemText(0, 2), Text(L"timingrec"));
    EXPECT_EQ(list->GetItemText(0, 3), L"2026-01-01 00:01:00");
    EXPECT_EQ(list->GetItemText(0, 5), L"Window 1");

    // A swap packs both windows into one number: window 0 in the low 16 bits and window 3 in the
    // high ones, 3 << 16 = 196608. The rows keep their places and exchange their windows.
    dialog->UpdatePlayList(0 | (3 << 16), nullptr, IHisRecordList::kPlayListSwap);
    Settle();
    EXPECT_EQ(list->GetItemData(0), 3);
    EXPECT_EQ(list->GetItemText(0, 5), L"Window 4");
    EXPECT_EQ(list->GetItemData(1), 0);
    EXPECT_EQ(list->GetItemText(1, 5), L"Window 1");

    dialog->ShowTab(kPlayTabId);
    // The dialog may not be on the screen in a test, and then no child counts as visible.
    // isVisibleTo() below avoids this by asking relative to the dialog.
    EXPECT_TRUE(list->isVisible() || !dialog->isVisible());
    EXPECT_FALSE(dialog->Button(kNextPageId)->isVisibleTo(dialog.get()));
    // Row 0 now stands for window 3, so the click must select window 3 and not the window with the
    // row's number.
    emit list->itemClicked(list->topLevelItem(0), 0);
    EXPECT_EQ(view.play.selectedByList, 3);

    dialog->UpdatePlayList(3, nullptr, IHisRecordList::kPlayListRemove);
    Settle();
    EXPECT_EQ(list->GetItemCount(), 1);
    // Window -1 stands for all windows and empties the list.
    dialog->UpdatePlayList(-1, nullptr, IHisRecordList::kPlayListRemove);
    Settle();
    EXPECT_EQ(list->GetItemCount(), 0);
}

// Playing needs exactly one row because it goes to one window; the other menu entry stays usable
// for several rows.
TEST_F(HisLogDlgTest, TheRecordMenuGreysPlayForSeveralRows) {
    dialog->StartQuery(Search(0), channel);
    for (int row : {1, 2, 4}) dialog->RecordList()->SetItemSelected(row, true);
    dialog->OnRecordListRightClick();
    ASSERT_EQ(dialog->lastMenu.size(), 2u);
    EXPECT_FALSE(dialog->lastMenu[0].enabled);
    EXPECT_TRUE(dialog->lastMenu[1].enabled);
    // Leaves row 1 as the only selected one.
    dialog->RecordList()->SetItemSelected(2, false);
    dialog->RecordList()->SetItemSelected(4, false);
    // The test dialog answers the menu with this choice, so it has to be set before the right
    // click.
    dialog->menuChoice = kMenuPlayId;
    dialog->OnRecordListRightClick();
    EXPECT_TRUE(dialog->lastMenu[0].enabled);
    ASSERT_EQ(view.played.size(), 1u);
    EXPECT_EQ(view.played[0].recordIndex, 1);
}

// Whatever stops a download before it begins, neither the save folder nor the cache folder may
// keep a file, since a marker left behind would block the next attempt.
TEST_F(HisLogDlgTest, ADownloadThatCannotStartLeavesNoMarker) {
    TempFolder plugin("hislog-failed-plugin"), saved("hislog-failed-downloads");
    // A real registry is used, because the cache folder checked below is its own.
    CRecordPlay registry(plugin.Path() + "/", RecordPlayTexts{});
    view.registry = &registry;
    // The downloads go to a subfolder, which the last case can delete.
    fs::create_directories(saved.Path() + "/in");
    const std::wstring folder = Utf8ToWide(saved.Path() + "/in");
    std::wcsncpy(view.settings.savePath, folder.c_str(), std::size(view.settings.savePath) - 1);
    MakeDialog();
    dialog->StartQuery(Search(0), channel);
    dialog->RecordList()->SetItemSelected(0, true);
    const std::string longUrl = "rtsp://127.0.0.1:8554/" + std::string(150, 'x');
    // The cases build on one another: the second gives back the right taken by the first, and the
    // last heals GetP2PID so that the request gets as far as the missing folder.
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::wstring toastTail;  // after the final path; "" no toast
    } cases[] = {
        {"no right", [&] { view.rightGranted = 0; }, L""},
        {"no media URL", [&] { view.rightGranted = 1, settings.mediaUrlTemplate.clear(), InstallHandlers(); },
         Text(L"download_url")},
        {"URL longer than the record holds", [&] { settings.mediaUrlTemplate = longUrl, InstallHandlers(); },
         Text(L"url_toolong")},
        {"no P2P id",
         [&] {
             settings.mediaUrlTemplate = "rtsp://127.0.0.1/{guId}", InstallHandlers(), view.cmsVersionType = 1,
             state.Fail("GetP2PID", 23);
         },
         Text(L"p_get_p2pid", L"public") + L"[23]"},
        {"download folder gone", [&] { state.Heal("GetP2PID"), fs::remove_all(saved.Path() + "/in"); },
         Text(L"file_create") + L"[" + std::to_wstring(ENOENT) + L"]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view.toasts.clear();
        c.arrange();
        sim.ClearRequests();
        QTest::mouseClick(dialog->Button(kDownloadId), Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
        // Nothing may reach the view when the preparation failed.
        EXPECT_TRUE(view.downloads.empty());
        EXPECT_TRUE(!fs::exists(saved.Path() + "/in") || fs::is_empty(saved.Path() + "/in"));
        EXPECT_TRUE(!fs::exists(registry.CacheFolder()) || fs::is_empty(registry.CacheFolder()));
        if (c.toastTail.empty()) {
            // A missing right ends the request silently and before the server is asked for a URL.
            EXPECT_TRUE(view.Toasts().empty());
            EXPECT_EQ(Requests("GetMediaURL"), 0u);
        } else {
            ASSERT_EQ(view.Toasts().size(), 1u);
            EXPECT_EQ(view.Toasts()[0].title, Text(L"download_tip"));
            // The text begins with the path of the intended file and ends with the reason. Only
            // these two ends are compared, not the file name between them.
            EXPECT_EQ(view.Toasts()[0].text.substr(0, folder.size()), folder);
            const std::wstring& text = view.Toasts()[0].text;
            EXPECT_EQ(text.substr(text.size() - c.toastTail.size()), c.toastTail);
        }
    }
}

// A download is named after the decoder adapter the CMS gives for the record,
// the one its writer goes by, whatever vendor code its channel id starts with.
TEST_F(HisLogDlgTest, ADownloadIsNamedByTheRecordsAdapter) {
    // The registry works in a folder of its own, so the markers checked below come from this test
    // alone.
    TempFolder plugin("hislog-named-plugin"), saved("hislog-named-downloads");
    CRecordPlay registry(plugin.Path() + "/", RecordPlayTexts{});
    registry.SetDownloadLimit(0);  // accepted and queued: nothing is fetched
    view.registry = &registry;
    const std::wstring folder = Utf8ToWide(saved.Path());
    std::wcsncpy(view.settings.savePath, folder.c_str(), std::size(view.settings.savePath) - 1);
    MakeDialog();
    dialog->StartQuery(Search(0), channel);
    // Only the Tav adapter follows the chosen format. A vendor adapter keeps its own extension, so
    // DAH with format 1 still gives ".dah" and not ".avi".
    const struct {
        const char* adapter;
        int format;
        const char* extension;
    } cases[] = {{"ZevoPlayCtrlHIK", 0, ".hik"}, {"ZevoPlayCtrlTav", 1, ".avi"}, {"ZevoPlayCtrlDAH", 1, ".dah"}};
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(cases[row].adapter);
        settings.mediaUrlTemplate = "rtsp://127.0.0.1:1/{guId}";
        settings.decodeName = cases[row].adapter;
        InstallHandlers();
        view.settings.fileFormat = cases[row].format;
        // Selects exactly the row of this case, otherwise the rows of earlier cases would be
        // downloaded again.
        for (int other = 0; other < 3; ++other) dialog->RecordList()->SetItemSelected(other, other == row);
        QTest::mouseClick(dialog->Button(kDownloadId), Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
        ASSERT_EQ(view.downloads.size(), size_t(row + 1));
        const fs::path path = view.downloads.back();
        EXPECT_EQ(path.extension(), cases[row].extension);
        // The marker lies in the cache folder under the full file name with ".temp" added, and
        // exists as soon as the download is accepted.
        EXPECT_TRUE(fs::exists(registry.CacheFolder() + path.filename().string() + ".temp"));
    }
    // The registry is a local variable while the view belongs to the fixture, so the queued
    // downloads are ended and the view's pointer is cleared before the registry goes out of scope.
    registry.Shutdown();
    view.registry = nullptr;
}

// Checks MakeDownloadFileNames() on its own, without a dialog or server: first the extension, then
// every part of a full name.
TEST(DownloadFileNamesTest, ExtensionsFollowTheAdapterAndNamesAreClean) {
    // The extension is the one the download's writer goes by: the record's
    // adapter decides, not the vendor code its channel id starts with.
    const struct {
        const char* channelId;
        const char* adapter;
        // Counts for adapters without a vendor extension: 0 gives ".mkv", 1 and 2 give ".avi".
        // Adapter names are compared without regard to case.
        int format;
        const char* extension;
    } cases[] = {{"HIK0000000000001-VI-0-01", "ZevoPlayCtrlHIK", 1, ".hik"},
                 {"PU-0000000000001-VI-0-01", "zevoplayctrlhik", 0, ".hik"},
                 {"DAH0000000000001-VI-0-01", "ZevoPlayCtrlDAH", 0, ".dah"},
                 {"HBN0000000000001-VI-0-01", "ZevoPlayCtrlHBN", 0, ".hbn"},
                 {"XMT0000000000001-VI-0-01", "ZevoPlayCtrlXMT", 1, ".xmt"},
                 {"HIK0000000000001-VI-0-01", "ZevoPlayCtrlTav", 1, ".avi"},
                 {"DAH0000000000001-VI-0-01", "ZevoPlayCtrlTav", 0, ".mkv"},
                 {"PU-0000000000001-VI-0-01", "ZevoPlayCtrlTav", 2, ".avi"},
                 {"", "", 0, ".mkv"}};
    ZStoreLogQuery anySearch{};
    ZStoreLogRecord anyRow{};
    for (const auto& c : cases) {
        ZPlayChannelInfo channel{};
        std::strcpy(channel.channelId, c.channelId);
        std::strcpy(channel.decoder, c.adapter);
        const DownloadFileNames names = MakeDownloadFileNames("/d", "/c/", anySearch, anyRow, channel, c.format);
        EXPECT_EQ(names.extension, c.extension) << c.channelId << " " << c.adapter;
        EXPECT_EQ(names.finalPath.substr(names.finalPath.size() - 4), c.extension) << c.channelId << " " << c.adapter;
    }

    ZStoreLogQuery search{};
    // The slashes and the star cannot stay in a file name and become underscores, which gives
    // ".._Gate_Cam_1". The dots remain, but with no slash beside them they no longer lead to
    // another folder.
    std::strcpy(search.guName, "../Gate/Cam*1");
    search.storeType = 1;
    ZStoreLogRecord row{};
    row.recType = 16;
    std::strcpy(row.begTime, "2026-03-04 05:06:07");
    std::strcpy(row.endTime, "2026-03-04 05:16:07");
    ZPlayChannelInfo record{};
    // The name uses the last 8 of the first 16 characters, here "/../0001", which is cleaned to
    // "_.._0001", and then the channel number 01.
    std::strcpy(record.channelId, "PU-00000/../0001-VI-0-01");
    const DownloadFileNames names = MakeDownloadFileNames("/data/rec/", "/plug/cache/", search, row, record, 0);
    // After the cleaned name follow the start time, device part, channel, record type 16, store
    // type 1 and, behind the @, the length in seconds: 05:06:07 to 05:16:07 is 600. The folder's
    // closing slash is not doubled.
    EXPECT_EQ(names.finalPath, "/data/rec/.._Gate_Cam_1(20260304050607-_.._0001-01-16-1@600).mkv");
    EXPECT_EQ(names.marker, "/plug/cache/.._Gate_Cam_1(20260304050607-_.._0001-01-16-1@600).mkv.temp");
}

// Fixture for PrepareDownloadFile(), with names built by hand so that the test controls exactly
// which files belong to the record.
class PrepareDownloadTest : public HisLogTest {
protected:
    void SetUp() override {
        HisLogTest::SetUp();
        MakeDialog();
        // The base name ends at the @, before the length, so it is shared by all files of this
        // record whatever length they were saved with.
        names.baseName = "Cam(20260101000000-00000000-01-1-0@";
        names.extension = ".mkv";
        names.finalPath = folder.File(names.baseName + "60).mkv");
        names.marker = folder.File(names.baseName + "60).mkv.temp");
    }
    std::wstring LastToast() { return view.Toasts().empty() ? L"" : view.Toasts().back().text; }
    TempFolder folder{"hislog-prepare"};
    DownloadFileNames names;
};

// Goes through the three outcomes of PrepareDownloadFile(): earlier files removed and the marker
// made, the marker already there, and the finished file already there.
TEST_F(PrepareDownloadTest, OnlyTheRecordsOwnEarlierFilesGoAndTheMarkerIsExclusive) {
    // Only the first two are the base name, digits, ")" and the record's extension. The others
    // miss one part each: the digits, the right extension, or any extension.
    for (const char* other : {"45).mkv", "7).mkv", "x).mkv", "45).avi", "45)"})
        std::ofstream(folder.File(names.baseName + other)) << "x";
    std::ofstream(folder.File("Cam(other).mkv")) << "x";
    // The result 1 means that the download may start, and the marker then exists.
    ASSERT_EQ(dialog->PrepareDownloadFile(names), 1);
    EXPECT_TRUE(fs::exists(names.marker));
    EXPECT_FALSE(fs::exists(folder.File(names.baseName + "45).mkv")));
    EXPECT_FALSE(fs::exists(folder.File(names.baseName + "7).mkv")));
    for (const char* kept : {"x).mkv", "45).avi", "45)"})
        EXPECT_TRUE(fs::exists(folder.File(names.baseName + kept))) << kept;
    EXPECT_TRUE(fs::exists(folder.File("Cam(other).mkv")));

    // A second request while the marker exists: the clash, then the failed creation with its code.
    ASSERT_EQ(dialog->PrepareDownloadFile(names), 0);
    auto toasts = view.Toasts();
    ASSERT_EQ(toasts.size(), 2u);
    const std::wstring path = Utf8ToWide(names.finalPath);
    EXPECT_EQ(toasts[0].title, Text(L"download_tip"));
    EXPECT_EQ(toasts[0].text, path + Text(L"file_clash"));
    // EEXIST shows that the marker is created only if it is not there yet, so two requests for one
    // file cannot both win.
    EXPECT_EQ(toasts[1].text, path + Text(L"file_create") + L"[" + std::to_wstring(EEXIST) + L"]");

    // Once the file exists the request stops at once.
    std::ofstream(names.finalPath) << "x";
    // The marker is still there too, but the finished file is checked first, so the last toast
    // names the existing file and not the clash.
    ASSERT_EQ(dialog->PrepareDownloadFile(names), 0);
    EXPECT_EQ(LastToast(), path + Text(L"file_exist"));
}

}  // namespace
