// The download side of the record list panel: starting downloads of record
// rows, the download list fed by the view's notices, and the operator's
// commands on it (open, show in folder, cancel, clear).
#include <QDesktopServices>
#include <QProcess>
#include <QUrl>
#include <cerrno>
#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <strings.h>

#include "common/StringUtil.h"
#include "controls/CWatchedWindow.h"
#include "controls/CZCustomMessageBox.h"
#include "controls/CZListCtrl.h"
#include "controls/ZMenuEx.h"
#include "language/TextTemplate.h"
#include "messagewnd/FolderOpener.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/WindowMessage.h"
#include "plugins/api/UserRights.h"
#include "plugins/hisvideo/dialogs/CHisLogDlg.h"
#include "plugins/hisvideo/dialogs/IHisView.h"
#include "plugins/hisvideo/engine/CRecordPlay.h"
#include "plugins/hisvideo/engine/RecordNotice.h"
#include "plugins/hisvideo/models/DownloadFileNames.h"
#include "plugins/hisvideo/models/RecordChannel.h"

namespace {

// Column and code numbers that ApplyDownloadNotice, ClearDownloads and OpenDownloadedFile share.
// The file column holds the full path, which later commands read back to open or delete the file,
// so its text is data and not just display.
constexpr int kMessageBoxTemplate = 26005;
constexpr int kInfoTwoButtons = 65;
constexpr int kFileColumn = 6;
constexpr int kStateColumn = 7;
constexpr size_t kNoticeTextChars = 258;
constexpr int kKindAdd = 0;
constexpr int kKindRemove = 1;
constexpr int kKindUpdate = 2;
constexpr int kStateError = 2;
constexpr int kStateProgress = 4;
constexpr int kCodeTranscoding = 357;

// Compares the last four characters without regard to case, so "a.hik" and "A.HIK" both match. A
// path shorter than four characters is turned away first, because the tail pointer would otherwise
// lie before the string's start.
bool OpensInLocalPlayer(const std::string& path) {
    if (path.size() < 4) return false;
    const char* tail = path.c_str() + path.size() - 4;
    return strcasecmp(tail, ".HIK") == 0 || strcasecmp(tail, ".DAH") == 0 || strcasecmp(tail, ".HBN") == 0;
}

}  // namespace

void CHisLogDlg::DownloadToast(const std::wstring& message, int kind, const std::wstring& extra) {
    if (m_view) m_view->ShowToast(Text(L"download_tip"), message, kind, extra);
}

// A negative firstRow takes the whole selection. Otherwise rows above it are dropped: with 2, 5
// and 7 selected and firstRow 5, only 5 and 7 are downloaded. The records go one after another,
// and a refused one does not stop the rest.
void CHisLogDlg::DownloadSelectedRows(int firstRow) {
    if (!m_view || !m_view->CheckRight(kRightLocalMedia)) return;
    // The view's settings as they stand now: the settings page may have changed them.
    m_settings = m_view->Downloads();
    std::vector<int> rows = SelectedRows(*m_records);
    if (firstRow >= 0) {
        // From the row that was first selected when the menu opened.
        std::vector<int> fromFirst;
        for (int row : rows)
            if (row >= firstRow) fromFirst.push_back(row);
        rows = fromFirst;
    }
    // DownloadRecord is given the row's item data, not its position in the list, because that data
    // is the key into the query's page rows.
    for (int row : rows) DownloadRecord(static_cast<int>(m_records->GetItemData(row)));
}

// Returns 1 once the view has been asked to start, and 0 when the record is refused. The order
// matters: the folder is checked before the record is located, the final name is made after
// locating, and the name is reserved before the view starts writing.
int CHisLogDlg::DownloadRecord(int rowIndex) {
    // A local copy of the page, so the reference `row` taken from it stays valid through the waits
    // below, whatever happens to the query meanwhile.
    const std::map<int, ZStoreLogRecord> pageRows = m_query.PageRows();
    auto found = pageRows.find(rowIndex);
    CRecordPlay* registry = m_view ? m_view->RecordPlay() : nullptr;
    if (found == pageRows.end() || registry == nullptr) return 0;
    const ZStoreLogRecord& row = found->second;
    ZStoreLogQuery search{};
    ZPlayChannelInfo channel{};
    SearchSnapshot(search, channel);

    const std::string cacheFolder = registry->CacheFolder();
    // The length is bounded by the array size, so a save path that fills the whole array without a
    // terminator is still read within its bounds.
    const std::string folder =
        WideToUtf8(std::wstring(m_settings.savePath, wcsnlen(m_settings.savePath, std::size(m_settings.savePath))));
    // Until the record is located its adapter is unknown: the name as the format setting makes it.
    const DownloadFileNames unlocated =
        MakeDownloadFileNames(folder, cacheFolder, search, row, channel, m_settings.fileFormat);
    // Passing an error_code makes the filesystem calls report failure through it instead of
    // throwing. A folder that cannot be examined then counts as no directory.
    std::error_code error;
    if (!std::filesystem::is_directory(std::filesystem::path(unlocated.finalPath).parent_path(), error)) {
        // No download folder (none set, or gone): refused before anything is written.
        DownloadToast(FillTemplate(L"%s%s[%d]", {Utf8ToWide(unlocated.finalPath), Text(L"file_create")}, {ENOENT}));
        return 0;
    }

    // The record's decoder adapter comes with its media URL; the file's name
    // and the writer that fills it both follow from that adapter.
    const uint8_t connectType = m_view->CmsVersionType() == 1 ? kConnectTypeP2P : kConnectTypeNormal;
    int located = 0;
    {
        CWaitCursor wait;
        // Zero means located. The wait cursor lives only in this block, so it is gone before any
        // toast below is shown.
        located = m_locator.LocateRecord(search, row, connectType, channel);
    }
    if (located != 0) {
        DownloadToast(Utf8ToWide(unlocated.finalPath) +
                      Text(located == kRecordUrlTooLong ? L"url_toolong" : L"download_url"));
        return 0;
    }
    // Made a second time because LocateRecord has now filled in `channel`. The first set of names
    // served only the folder check and the error texts.
    const DownloadFileNames names =
        MakeDownloadFileNames(folder, cacheFolder, search, row, channel, m_settings.fileFormat);
    if (!std::filesystem::is_directory(cacheFolder, error)) std::filesystem::create_directories(cacheFolder, error);
    // PrepareDownloadFile has already told the operator why it refused, so nothing more is shown
    // here.
    if (!PrepareDownloadFile(names)) return 0;

    const std::wstring finalPath = Utf8ToWide(names.finalPath);
    if (connectType == kConnectTypeP2P) {
        const int result = m_locator.GetP2PId(channel);
        if (result != 0) {
            // The code is shown without its sign: a result of -5 appears as [5].
            DownloadToast(finalPath + FillTemplate(L"%s[%d]", {Text(L"p_get_p2pid", L"public")}, {std::abs(result)}));
            // Gives back the marker that PrepareDownloadFile has just created, since no download
            // will follow to use the name.
            std::filesystem::remove(names.marker, error);
            return 0;
        }
    }
    // No row is added to the list here. It appears when an add notice reaches ApplyDownloadNotice.
    m_view->StartDownload(finalPath, channel);
    return 1;
}

// Reserves the name for one download: returns 1 with the marker in place, or 0 after a toast. A
// finished file of the same name is never overwritten; the download is refused instead.
int CHisLogDlg::PrepareDownloadFile(const DownloadFileNames& names) {
    const std::wstring finalPath = Utf8ToWide(names.finalPath);
    std::error_code error;
    if (std::filesystem::exists(names.finalPath, error)) {
        DownloadToast(finalPath + Text(L"file_exist"));
        return 0;
    }
    // Runs before the marker test, so that the clash toast speaks only of a marker this clean-up
    // has left in place.
    RemoveEarlierDownloads(names);
    // This only warns. Whether the download goes on is decided by the result of creating the
    // marker below.
    if (std::filesystem::exists(names.marker, error)) DownloadToast(finalPath + Text(L"file_clash"));
    const int result = CreateReservationMarker(names.marker);
    if (result != 0) {
        DownloadToast(FillTemplate(L"%s%s[%d]", {finalPath, Text(L"file_create")}, {result}));
        return 0;
    }
    return 1;
}

// Packs everything into a notice by value, so the caller's channel and text need not outlive the
// call. A null channel becomes a zeroed one, the text is cut to 258 characters, and only the low
// 16 bits of the value are kept as id: 65541 becomes 5.
void CHisLogDlg::PostDownloadNotice(const ZPlayChannelInfo* channel, int value, const std::wstring& text, int kind,
                                    int stateType, int code) {
    DownloadNotice notice{static_cast<uint16_t>(value & 0xFFFF),
                          text.substr(0, kNoticeTextChars),
                          channel ? *channel : ZPlayChannelInfo{},
                          kind,
                          stateType,
                          code};
    // Applied on the user-interface thread, in the order the notices came.
    m_worker.Post([this, notice = std::move(notice)] { ApplyDownloadNotice(notice); });
}

// An add notice creates a row. Update and remove notices find theirs by the id kept in the row's
// item data. Once a row has failed or finished, that data is replaced by a state constant, so
// later notices with the id no longer find it and the row stays until the operator clears it.
void CHisLogDlg::ApplyDownloadNotice(const DownloadNotice& notice) {
    CZListCtrl& list = *m_downloads;
    if (notice.kind == kKindAdd) {
        std::wstring state;
        if (notice.code == kDownloadAccepted) {
            state = Text(L"download_wait");
            DownloadToast(FillTemplate(Text(L"beg_dl_msg"),
                                       {LongTime(notice.channel.startTime), LongTime(notice.channel.endTime)}, {}));
        } else if (notice.code == kDownloadStarted) {
            state = Text(L"download_begin");
        }
        // The device and channel names come from the current search, as the notice is not used for
        // them. The type, place, times and path come from the notice.
        ZStoreLogQuery search{};
        ZPlayChannelInfo searched{};
        SearchSnapshot(search, searched);
        const int row =
            list.InsertItem(list.GetItemCount(), Utf8ToWide(TextFromField(search.puName, sizeof search.puName)));
        const uint8_t place = RecordStoreType(notice.channel);
        list.SetItemText(row, 1, Utf8ToWide(TextFromField(search.guName, sizeof search.guName)));
        list.SetItemText(row, 2, Utf8ToWide(FormatRecordType(notice.channel.recordType, place != 0, m_typeNames)));
        list.SetItemText(row, 3, Text(place != 0 ? L"storesvr" : L"dev"));
        list.SetItemText(row, 4, LongTime(notice.channel.startTime));
        list.SetItemText(row, 5, LongTime(notice.channel.endTime));
        list.SetItemText(row, kFileColumn, notice.text);
        list.SetItemText(row, kStateColumn, state);
        // While the download runs, the item data is its id. CancelSelectedDownloads passes the
        // same number back to the view to close it.
        list.SetItemData(row, notice.id);
        return;
    }
    const int row = FindRowByData(list, notice.id);
    if (row < 0) return;  // a notice of a row that is gone
    if (notice.kind == kKindRemove) {
        list.DeleteItem(row);
        return;
    }
    if (notice.kind != kKindUpdate) return;
    // Builds the text key from the code: 12 looks up "errcode12".
    auto errorText = [this](int code) { return Text((L"errcode" + std::to_wstring(code)).c_str()); };
    if (notice.stateType == kStateError) {
        // Gives up the id, so a cancel now deletes the row directly instead of asking the view to
        // close a download.
        list.SetItemData(row, kDownloadFailed);
        list.SetItemText(row, kStateColumn, errorText(notice.code));
        return;
    }
    if (notice.stateType != kStateProgress) {
        list.SetItemText(row, kStateColumn, std::wstring());
        return;
    }
    // For progress notices the code is either one of these named states or, in the default branch,
    // the number put into the "downloading" text.
    switch (notice.code) {
    case kDownloadStarted:
        list.SetItemText(row, kStateColumn, Text(L"download_begin"));
        break;
    // A repeated request adds no second row. The selection moves to the row already running, and
    // its tab is brought forward.
    case kDownloadAlreadyRunning:
        for (int other : SelectedRows(list)) list.SetItemSelected(other, false);
        list.SetItemSelected(row, true);
        list.setCurrentItem(list.topLevelItem(row));
        list.EnsureVisible(row);
        ShowTab(kDownloadTabId);
        break;
    case kCodeTranscoding:
        list.SetItemText(row, kStateColumn, Text(L"transcoding"));
        break;
    case kDownloadComplete: {
        // Marks the row as openable. Opening, showing in the folder and deleting the file all
        // depend on this value.
        list.SetItemData(row, kDownloadFinished);
        list.SetItemText(row, kStateColumn, Text(L"downloaded"));
        const std::wstring file = list.GetItemText(row, kFileColumn);
        if (m_settings.promptOnCompletion) DownloadToast(file + Text(L"downloaded"), 1, file);
        break;
    }
    case kDownloadPartial: {
        list.SetItemData(row, kDownloadFinished);
        // Must come before the file column is overwritten: the toast names the old path, while the
        // notice's text is the path the row holds from then on. This toast is shown whatever the
        // completion prompt setting says.
        DownloadToast(list.GetItemText(row, kFileColumn) + errorText(kErrorStreamLost), 1, notice.text);
        list.SetItemText(row, kFileColumn, notice.text);
        list.SetItemText(row, kStateColumn, Text(L"errcode_play"));
        break;
    }
    default:
        list.SetItemText(row, kStateColumn, FillTemplate(Text(L"downloading"), {}, {notice.code}));
        break;
    }
}

void CHisLogDlg::OnDownloadListRightClick() {
    const std::vector<int> rows = SelectedRows(*m_downloads);
    if (rows.empty()) return;
    // Kept counting from one, so the first row is stored as 1.
    m_menuRow = rows.front() + 1;
    CWatchedWindow<ZMenuEx> menu(this);
    if (rows.size() == 1) {
        m_chosenDownload = rows.front();
        // Showing in the folder is offered only for a single finished row; m_chosenDownload is not
        // updated for a larger selection.
        if (m_downloads->GetItemData(m_chosenDownload) == kDownloadFinished) {
            menu->AppendMenu(MF_STRING, kMenuShowInFolderId, Text(L"dl_folder"));
            menu->AppendMenu(MF_SEPARATOR);
        }
    }
    menu->AppendMenu(MF_STRING, kMenuCancelDownloadId, Text(L"dl_cancel"));
    menu->AppendMenu(MF_STRING, kMenuClearDownloadId, Text(L"dl_empty"));
    const UINT chosen = TrackMenu(*menu);
    // Zero means the menu was closed without a choice. Otherwise the choice takes the same path as
    // an ordinary command message.
    if (chosen != 0) WindowProc(WM_COMMAND, chosen, 0);
}

void CHisLogDlg::CancelSelectedDownloads() {
    std::vector<int> rows = SelectedRows(*m_downloads);
    // Goes from the last row to the first, because deleting a row moves up those below it: with 1
    // and 3 selected, removing 3 leaves 1 where it was. Finished rows are skipped.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        const LPARAM data = m_downloads->GetItemData(*it);
        if (data == kDownloadFinished) continue;
        if (data == kDownloadFailed) {
            m_downloads->DeleteItem(*it);
        } else if (m_view) {
            // The row goes when the view reports the download removed.
            m_view->CloseCodecAsync(kModeDownload, static_cast<int>(data), std::wstring());
        }
    }
}

// Returns the box's answer. ClearDownloads takes IDOK as clearing the rows only, IDCHECKED as
// deleting the files too, and anything else as a refusal.
int CHisLogDlg::AskClearDownloads() {
    CWatchedWindow<CZCustomMessageBox> box(kMessageBoxTemplate, this);
    box->SetButtonTexts(QString::fromStdWString(Text(L"p_OK", L"public")),
                        QString::fromStdWString(Text(L"p_cancel", L"public")));
    box->SetMessage(QString::fromStdWString(Text(L"msg_deltrace")),
                    QString::fromStdWString(Text(L"p_prompt", L"public")), kInfoTwoButtons);
    box->SetCheckBox(QString::fromStdWString(Text(L"tip_deletefile")), 2);
    return box->DoModal();
}

// Removes finished and failed rows only; a running download keeps its row even when it is
// selected.
void CHisLogDlg::ClearDownloads(bool selectedOnly) {
    std::vector<int> rows;
    if (selectedOnly) {
        rows = SelectedRows(*m_downloads);
    } else {
        for (int row = 0; row < m_downloads->GetItemCount(); ++row) rows.push_back(row);
    }
    if (rows.empty()) return;
    const int answer = AskClearDownloads();
    if (answer != IDOK && answer != IDCHECKED) return;
    const bool deleteFiles = answer == IDCHECKED;
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        const LPARAM data = m_downloads->GetItemData(*it);
        // The path is read from the row, so the file has to go before the row does. A file that
        // cannot be removed raises no exception, and its row is still deleted.
        if (data == kDownloadFinished && deleteFiles) {
            std::error_code error;
            std::filesystem::remove(WideToUtf8(m_downloads->GetItemText(*it, kFileColumn)), error);
        }
        if (data == kDownloadFinished || data == kDownloadFailed) m_downloads->DeleteItem(*it);
    }
}

// Does nothing for a row out of range or not finished, so a partly written file is not opened from
// here while its download runs.
void CHisLogDlg::OpenDownloadedFile(int row) {
    if (row < 0 || row >= m_downloads->GetItemCount() || m_downloads->GetItemData(row) != kDownloadFinished) return;
    const std::string path = WideToUtf8(m_downloads->GetItemText(row, kFileColumn));
    if (OpensInLocalPlayer(path))
        StartLocalPlayer(path);
    else
        OpenWithDesktop(path);
}

void CHisLogDlg::OpenWithDesktop(const std::string& path) {
    // fromLocalFile treats the text as a path, so a '#' or '?' in a file name is not read as part
    // of a URL.
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}

// Each parent_path call drops one component: "/a/b/cache" gives "/a/ZevoIndiePlayer", but
// "/a/b/cache/" gives "/a/b/ZevoIndiePlayer", as the first call removes only the trailing slash.
// The file is passed as a separate argument without a shell, so spaces in it do no harm, and the
// player keeps running if this program ends.
void CHisLogDlg::StartLocalPlayer(const std::string& path) {
    CRecordPlay* registry = m_view ? m_view->RecordPlay() : nullptr;
    if (!registry) return;
    // The player lives beside the plug-in, whose folder holds the cache folder.
    const std::filesystem::path player =
        std::filesystem::path(registry->CacheFolder()).parent_path().parent_path() / "ZevoIndiePlayer";
    QProcess::startDetached(QString::fromStdString(player.string()), {QString::fromStdString(path)});
}

void CHisLogDlg::ShowDownloadInFolder(const std::string& path) { OpenFolderOfPath(path); }
