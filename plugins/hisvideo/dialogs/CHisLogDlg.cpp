/*
 * Fills a panel of three lists from two sources: the pages held by m_query, and play-list updates
 * that arrive through m_worker. Buttons and menu choices both end in WindowProc, which calls the
 * matching action. A search goes through StartQuery, and later page changes through
 * RunPageCommand, each refilling the record list. Rows carry their identity as item data, a record
 * index in the record list and a window index in the play list, so lookups do not depend on row
 * position. m_search, m_searchChannel and m_searchValid are shared with playback threads and are
 * accessed under m_searchMutex.
 */
#include "plugins/hisvideo/dialogs/CHisLogDlg.h"

#include <QCursor>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "common/StringUtil.h"
#include "controls/CImgButton.h"
#include "controls/CWatchedWindow.h"
#include "controls/CZEdit.h"
#include "controls/CZListCtrl.h"
#include "controls/SkinImage.h"
#include "controls/ZMenuEx.h"
#include "language/IZLanguage.h"
#include "language/TextTemplate.h"
#include "platform/ui/DialogItems.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/WindowConstants.h"
#include "platform/ui/WindowHandle.h"
#include "platform/ui/WindowMessage.h"
#include "playwnd/IVideoPlayWnd.h"
#include "plugins/api/UserRights.h"
#include "plugins/hisvideo/dialogs/IHisView.h"
#include "plugins/hisvideo/models/ContinuousPlay.h"
#include "plugins/hisvideo/models/PlayWindowExtra.h"
#include "plugins/hisvideo/models/RecordChannel.h"
#include "record/RecordTime.h"

namespace {

constexpr int kButtonFontHeight = 12;
// The tab strip is painted just above this height, and LayOut starts the lists at it.
constexpr int kListTop = 25;
// Four characters allow typed page numbers up to 9999.
constexpr int kPageEditChars = 4;
constexpr int kRecordTypeWidth = 120;  // the type column's width, widened for longer texts
constexpr int kCellMargins = 12;       // a cell's room beside its text
const QColor kTabStripColour(107, 107, 107);
const QColor kPanelColour(235, 236, 237);

struct ButtonSpec {
    int id;
    const char* normal;  // null: the shared tab pictures
    const char* selected;
};

// CreateControls makes one button per entry and looks its text up by id, so a new entry also needs
// a line in the texts map there.
const ButtonSpec kButtons[] = {
    {kFirstPageId, "history\\cu_log_first.jpg", "history\\cu_sel_log_first.jpg"},
    {kPreviousPageId, "history\\cu_log_front.jpg", "history\\cu_sel_log_front.jpg"},
    {kNextPageId, "history\\cu_log_next.jpg", "history\\cu_sel_log_next.jpg"},
    {kLastPageId, "history\\cu_log_last.jpg", "history\\cu_sel_log_last.jpg"},
    {kGoPageId, "history\\cu_log_go.jpg", "history\\cu_sel_log_go.jpg"},
    {kDownloadId, "history\\cu_down_save.jpg", "history\\cu_sel_down_save.jpg"},
    {kRecordTabId, nullptr, nullptr},
    {kPlayTabId, nullptr, nullptr},
    {kDownloadTabId, nullptr, nullptr},
    {kClearDownloadsId, "history\\cu_clear_list.jpg", "history\\cu_sel_clear_list.jpg"},
    {kCancelDownloadsId, "history\\cu_cancel_download.jpg", "history\\cu_sel_cancel_download.jpg"},
};

// The history texts read once at start.
const wchar_t* const kTextKeys[] = {
    L"wnd_name",       L"downloading",   L"dev",          L"storesvr",     L"transcoding",  L"downloaded",
    L"download_begin", L"download_wait", L"download_tip", L"beg_dl_msg",   L"playtime_err", L"download_url",
    L"file_exist",     L"file_clash",    L"file_create",  L"errcode_play", L"url_toolong",  L"msg_deltrace",
    L"tip_deletefile", L"play",          L"download",     L"dl_cancel",    L"dl_folder",    L"dl_empty",
};

}  // namespace

// The order matters: LoadTexts fills the cache that CreateControls reads, and the last three calls
// use the lists and buttons CreateControls makes. The accessible name is set before the cache
// exists, so that lookup goes straight to the language object.
CHisLogDlg::CHisLogDlg(IHisView* view, QWidget* parent) : QWidget(parent), m_view(view) {
    SetDlgCtrlID(this, kHisLogTemplate);
    setAccessibleName(QString::fromStdWString(Text(L"rttable")));
    LoadTexts();
    CreateControls();
    if (m_view) m_settings = m_view->Downloads();
    ComputePageSize();
    ShowTab(kRecordTabId);
    LayOut();
}

// Queued updates capture this object, so the worker is stopped here, before any member they use is
// destroyed.
CHisLogDlg::~CHisLogDlg() { m_worker.Shutdown(); }

// History keys come from the cache when LoadTexts stored them; other keys, such as rec_list, and
// other sections are asked of the language object at each call. With no view or no language the
// key itself is returned, so a control still shows something.
std::wstring CHisLogDlg::Text(const wchar_t* key, const wchar_t* section) const {
    if (std::wcscmp(section, L"history") == 0) {
        auto found = m_texts.find(key);
        if (found != m_texts.end()) return found->second;
    }
    IZLanguage* language = m_view ? m_view->Language() : nullptr;
    return language ? language->GetText(section, key) : std::wstring(key);
}

std::wstring CHisLogDlg::LongTime(const char* field) {
    // A negative result marks a field that could not be parsed, which becomes an empty cell.
    const int64_t seconds = ParseRecordTimeCompact(TextFromField(field, 16).c_str());
    return seconds >= 0 ? Utf8ToWide(FormatRecordTime(seconds)) : std::wstring();
}

void CHisLogDlg::LoadTexts() {
    IZLanguage* language = m_view ? m_view->Language() : nullptr;
    auto narrow = [language](const char* key) {
        return language ? language->GetTextA("history", key) : std::string(key);
    };
    for (const wchar_t* key : kTextKeys) m_texts[key] = language ? language->GetText(L"history", key) : key;
    // The names are filled by position, so their order has to match RecordTypeNames. They stay
    // narrow strings because FormatRecordType builds narrow text, which the callers convert for
    // the lists.
    m_typeNames = {narrow("timingrec"), narrow("alarmrec"), narrow("alarm_store"), narrow("MDRec"),
                   narrow("handRec"),   narrow("loseRec"),  narrow("hideRec"),     narrow("NoneRec")};
}

// Makes every control once, with its id set so that ShowTab can find the lists through GetDlgItem.
// Visibility and positions are left to ShowTab and LayOut.
void CHisLogDlg::CreateControls() {
    LoadSkinImage("history\\cu_list_btn.jpg", m_tabNormal);
    LoadSkinImage("history\\cu_list_sel_btn.jpg", m_tabSelected);
    LoadSkinImage("history\\cu_list_press_btn.jpg", m_tabPressed);
    const std::map<int, std::wstring> texts = {
        {kGoPageId, L"GO"},
        {kDownloadId, Text(L"download")},
        {kRecordTabId, Text(L"rec_list")},
        {kPlayTabId, Text(L"play_list")},
        {kDownloadTabId, Text(L"download_list")},
        {kClearDownloadsId, Text(L"clear_trace")},
        {kCancelDownloadsId, Text(L"dl_cancel")},
        {kFirstPageId, Text(L"first_page")},
        {kPreviousPageId, Text(L"prev_page")},
        {kNextPageId, Text(L"next_page")},
        {kLastPageId, Text(L"last_page")},
    };
    for (const ButtonSpec& spec : kButtons) {
        auto button = std::make_unique<CImgButton>(kButtonFontHeight, this);
        SetDlgCtrlID(button.get(), spec.id);
        // A null picture name marks the three tab buttons. They point at the panel's own tab
        // images, which lets ShowTab change the picture of the open tab without loading a file.
        if (spec.normal)
            button->SetImages(spec.normal, spec.selected);
        else
            button->SetSharedImages(&m_tabNormal, &m_tabSelected);
        // The at() call throws when an id has no text in the map, so the two tables must stay in
        // step.
        const std::wstring& text = texts.at(spec.id);
        // The paging arrows are pictures; their words are their tips and names.
        const bool pictureOnly = spec.id >= kFirstPageId && spec.id <= kLastPageId;
        if (pictureOnly)
            button->SetToolTip(nullptr, text.c_str());
        else
            button->setText(QString::fromStdWString(text));
        button->setAccessibleName(QString::fromStdWString(text));
        m_buttons[spec.id] = std::move(button);
    }

    auto makeList = [this](int id, const wchar_t* name) {
        auto list = std::make_unique<CZListCtrl>(this);
        SetDlgCtrlID(list.get(), id);
        list->Init(FALSE);
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        list->setContextMenuPolicy(Qt::CustomContextMenu);
        list->setAccessibleName(QString::fromStdWString(Text(name)));
        // Lists start hidden; ShowTab shows the one that belongs to the open tab.
        list->hide();
        return list;
    };
    m_records = makeList(kRecordListId, L"rec_list");
    m_plays = makeList(kPlayListId, L"play_list");
    m_downloads = makeList(kDownloadListId, L"download_list");
    // Column order is part of the contract with the code that fills and reads the rows by number.
    // For example, column 6 of the download list is filename, which the show-in-folder command
    // reads, and column 5 of the play list is wnd_index, which a swap rewrites.
    const struct {
        const wchar_t* key;
        int width;
    } recordColumns[] = {{L"serialno", 60},   {L"rectype", kRecordTypeWidth},
                         {L"storepath", 100}, {L"begin", 150},
                         {L"end", 150},       {L"filesize", 100}},
      playColumns[] = {{L"puname", 100}, {L"guname", 100}, {L"rectype", 80},
                       {L"begin", 150},  {L"end", 150},    {L"wnd_index", 80}},
      downloadColumns[] = {{L"puname", 90}, {L"guname", 90}, {L"rectype", 80},   {L"storepath", 90},
                           {L"begin", 130}, {L"end", 130},   {L"filename", 110}, {L"download_pos", 100}};
    int column = 0;
    for (const auto& c : recordColumns) m_records->InsertColumn(column++, Text(c.key), LVCFMT_LEFT, c.width);
    column = 0;
    for (const auto& c : playColumns) m_plays->InsertColumn(column++, Text(c.key), LVCFMT_LEFT, c.width);
    column = 0;
    for (const auto& c : downloadColumns) m_downloads->InsertColumn(column++, Text(c.key), LVCFMT_LEFT, c.width);

    m_pageEdit = std::make_unique<CZEdit>(this);
    SetDlgCtrlID(m_pageEdit.get(), kPageEditId);
    m_pageEdit->SetLimitText(kPageEditChars);
    m_pageEdit->setAccessibleName(QString::fromStdWString(Text(L"goto_page")));
    m_pageLabel = std::make_unique<CZEdit>(this);
    SetDlgCtrlID(m_pageLabel.get(), kPageLabelId);
    m_pageLabel->setReadOnly(true);
    m_pageLabel->setAccessibleName(QString::fromStdWString(Text(L"page_no")));
    // Nothing can be paged or downloaded before a search; ShowPagingControls enables these from
    // the query's state.
    for (int id : {kFirstPageId, kPreviousPageId, kNextPageId, kLastPageId, kDownloadId, kGoPageId})
        m_buttons[id]->setEnabled(false);

    QObject::connect(m_records.get(), &QTreeWidget::itemDoubleClicked, this,
                     [this](QTreeWidgetItem* item) { PlayRow(m_records->indexOfTopLevelItem(item)); });
    QObject::connect(m_records.get(), &QWidget::customContextMenuRequested, this, [this] { OnRecordListRightClick(); });
    QObject::connect(m_plays.get(), &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        IVideoPlayWnd* play = m_view ? m_view->PlayWnd() : nullptr;
        const int window = static_cast<int>(m_plays->GetItemData(m_plays->indexOfTopLevelItem(item)));
        // The row may name a window beyond the current window count, in which case the click
        // selects nothing.
        if (play && window < play->GetWindowCount(FALSE)) play->SelectWindow(window);
    });
    QObject::connect(m_downloads.get(), &QWidget::customContextMenuRequested, this,
                     [this] { OnDownloadListRightClick(); });
    QObject::connect(m_downloads.get(), &QTreeWidget::itemDoubleClicked, this, [this] {
        const std::vector<int> rows = SelectedRows(*m_downloads);
        if (rows.empty()) return;
        // The row is remembered because the show-in-folder command works on m_chosenDownload, not
        // on the selection.
        m_chosenDownload = rows.front();
        OpenDownloadedFile(m_chosenDownload);
    });
}

// Measures a real row by inserting two temporary ones and asking for a cell of the second, then
// empties the list again. It therefore has to run before the list holds results.
void CHisLogDlg::ComputePageSize() {
    // The rows that fit the work area, rounded up to a multiple of 5; 40 when unknown.
    QScreen* screen = QGuiApplication::primaryScreen();
    const int first = m_records->InsertItem(0, L"0");
    m_records->InsertItem(1, L"1");
    RECT cell{};
    // The height test also keeps the division below from dividing by zero.
    const bool known = m_records->GetSubItemRect(1, 1, cell) && cell.bottom > cell.top && screen;
    m_records->DeleteAllItems();
    (void)first;
    if (!known) return;
    // With 1080 pixels available and rows 20 high, (1080 - 217) / 20 gives 43, adding 4 gives 47,
    // and 47 / 5 * 5 gives 45 rows. A screen too low for any row gives zero or less, and the query
    // keeps its own page size.
    const int rows = ((screen->availableGeometry().height() - 217) / (cell.bottom - cell.top) + 4) / 5 * 5;
    if (rows > 0) m_query.SetPageSize(rows);
}

// Returns null for an unknown id. LayOut and ShowTab use the result unchecked, so the ids they
// name must all be in kButtons.
CImgButton* CHisLogDlg::Button(int id) const {
    auto found = m_buttons.find(id);
    return found == m_buttons.end() ? nullptr : found->second.get();
}

void CHisLogDlg::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayOut();
}

void CHisLogDlg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The strip covers y 0 to 23 and the panel colour starts at 24, one pixel above the lists, so
    // the two fills meet without a gap.
    painter.fillRect(QRect(0, 0, width(), kListTop - 1), kTabStripColour);
    painter.fillRect(QRect(0, kListTop - 1, width(), height() - kListTop + 1), kPanelColour);
}

// Positions everything from the current size: tabs from the left edge, paging controls from x 36
// along the bottom, and the two download buttons from the right edge. Both bottom groups are
// placed whichever tab is open, since ShowTab only switches visibility.
void CHisLogDlg::LayOut() {
    const int w = width();
    const int h = height();
    int x = 0;
    for (int id : {kRecordTabId, kPlayTabId, kDownloadTabId}) {
        Button(id)->move(x, 0);
        x += Button(id)->width();
    }
    // Starting at 25 with a height of h - 53, a list ends 28 pixels above the bottom, which leaves
    // room for the button row. The max calls keep a very small panel from giving negative sizes.
    for (CZListCtrl* list : {m_records.get(), m_plays.get(), m_downloads.get()})
        list->setGeometry(1, kListTop, std::max(0, w - 2), std::max(0, h - 53));
    const int goHeight = Button(kGoPageId)->height();
    x = 36;
    auto place = [&](int id, int y, int gap) {
        Button(id)->move(x, y);
        x += Button(id)->width() + gap;
    };
    place(kFirstPageId, h - 20, 5);
    place(kPreviousPageId, h - 20, 5);
    m_pageLabel->setGeometry(x, h - 21, 62, goHeight);
    // The label is 62 wide plus a gap of 5; the page edit below advances by 32 plus 5 in the same
    // way.
    x += 67;
    place(kNextPageId, h - 20, 5);
    place(kLastPageId, h - 20, 10);
    m_pageEdit->setGeometry(x, h - 21, 32, goHeight);
    x += 37;
    place(kGoPageId, h - 21, 10);
    place(kDownloadId, h - 20, 0);
    CImgButton* clear = Button(kClearDownloadsId);
    CImgButton* cancel = Button(kCancelDownloadsId);
    clear->move(w - clear->width() - 72, h - 20);
    // Cancel ends 10 pixels left of clear. With w 1000, clear 80 wide and cancel 90 wide, clear
    // starts at 848 and cancel covers 748 to 838.
    cancel->move(w - clear->width() - 82 - cancel->width(), h - 20);
}

// Switches list, tab pictures and bottom controls together, and records the choice in m_shownTab.
// The paging controls belong to the record tab, clear and cancel to the download tab, and the play
// tab has neither.
void CHisLogDlg::ShowTab(int tabId) {
    static const std::map<int, int> kListOfTab = {
        {kRecordTabId, kRecordListId}, {kPlayTabId, kPlayListId}, {kDownloadTabId, kDownloadListId}};
    for (const auto& [tab, listId] : kListOfTab) {
        const bool shown = tab == tabId;
        Button(tab)->SetSharedImages(shown ? &m_tabPressed : &m_tabNormal, &m_tabSelected);
        GetDlgItem(this, listId)->setVisible(shown);
    }
    m_shownTab = tabId;
    const bool paging = tabId == kRecordTabId;
    for (int id : {kFirstPageId, kPreviousPageId, kNextPageId, kLastPageId, kGoPageId, kDownloadId})
        Button(id)->setVisible(paging);
    m_pageEdit->setVisible(paging);
    m_pageLabel->setVisible(paging);
    Button(kClearDownloadsId)->setVisible(tabId == kDownloadTabId);
    Button(kCancelDownloadsId)->setVisible(tabId == kDownloadTabId);
}

// Handles commands from the buttons and, through OnRecordListRightClick, from the record menu. The
// result is 0 whether or not the command was known.
LRESULT CHisLogDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM) {
    if (msg != WM_COMMAND) return 0;
    const int id = LOWORD(wParam);
    switch (id) {
    case kFirstPageId:
    case kPreviousPageId:
    case kNextPageId:
    case kLastPageId:
    case kGoPageId:
        RunPageCommand(id);
        return 0;
    case kRecordTabId:
    case kPlayTabId:
    case kDownloadTabId:
        ShowTab(id);
        return 0;
    case kDownloadId:
        // The button passes -1 because no menu row is involved, whereas the menu command below
        // passes the zero-based row it was opened on.
        DownloadSelectedRows(-1);
        return 0;
    case kMenuDownloadId:
        DownloadSelectedRows(m_menuRow - 1);
        return 0;
    case kMenuPlayId:
        // m_menuRow is one-based, so its initial 0 means that no row was chosen yet.
        if (m_menuRow > 0) PlayRow(m_menuRow - 1);
        return 0;
    case kMenuCancelDownloadId:
    case kCancelDownloadsId:
        CancelSelectedDownloads();
        return 0;
    case kMenuClearDownloadId:
    case kClearDownloadsId:
        // Only the menu command limits the clearing to the selected rows.
        ClearDownloads(id == kMenuClearDownloadId);
        return 0;
    case kMenuShowInFolderId:
        // Rows may have been removed since the choice was made, so the index is checked again, and
        // only a finished download is shown in its folder.
        if (m_chosenDownload >= 0 && m_chosenDownload < m_downloads->GetItemCount() &&
            m_downloads->GetItemData(m_chosenDownload) == kDownloadFinished) {
            CWaitCursor wait;
            ShowDownloadInFolder(WideToUtf8(m_downloads->GetItemText(m_chosenDownload, 6)));
        }
        return 0;
    default:
        return 0;
    }
}

// ---- Session and query ----

void CHisLogDlg::SetSession(IZevoCommand* command, const std::string& sessionId) {
    m_command = command;
    m_sessionId = sessionId;
    m_locator.SetSession(command, m_sessionId);
    m_query.SetSession(command, m_sessionId);
}

// Copies both structures under the lock so the caller can work on them without holding it. The
// copies are filled even when the result is false.
bool CHisLogDlg::SearchSnapshot(ZStoreLogQuery& search, ZPlayChannelInfo& channel) {
    std::lock_guard<std::mutex> lock(m_searchMutex);
    search = m_search;
    channel = m_searchChannel;
    return m_searchValid;
}

void CHisLogDlg::ShowQueryError(int code) {
    if (!m_view) return;
    // The sign is dropped, so code -12 looks up the key Z12 in the Zerrcode section.
    const std::wstring key = L"Z" + std::to_wstring(std::abs(code));
    m_view->ShowMessageBox(this, Text(key.c_str(), L"Zerrcode"), Text(L"p_prompt", L"public"), MB_ICONHAND);
}

// Runs in three steps: mark the shared search invalid, run the query without the lock, then
// publish the search again on success. While the flag is false GetNextRecord returns before
// touching m_query, and not holding the lock means it does not wait for the query either. After a
// failure the flag stays false and the record list stays empty.
void CHisLogDlg::StartQuery(const ZStoreLogQuery& query, const ZPlayChannelInfo& channel) {
    if (m_view && !m_view->CheckRight(kRightPlayback)) return;
    {
        // Playback threads stop continuing into this search's rows before they are replaced.
        std::lock_guard<std::mutex> lock(m_searchMutex);
        m_searchValid = false;
        m_search = query;
        m_searchChannel = channel;
    }
    m_records->DeleteAllItems();
    int result = 0;
    {
        CWaitCursor wait;
        result = m_query.StartQuery(query, channel, m_command, m_sessionId);
    }
    // Called before the result is checked, so the buttons follow the query's state after a failure
    // as well.
    ShowPagingControls();
    if (result != 0) {
        m_pageLabel->clear();
        ShowQueryError(result);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_searchMutex);
        // The search is taken back from m_query, so playback threads compare against the query as
        // m_query holds it.
        m_search = m_query.Query();
        m_searchValid = true;
    }
    FillRecordList();
    m_pageEdit->setText(QStringLiteral("1"));
    if (m_view) m_view->MaximiseHiddenList();
    // The search may have been started while another tab was open.
    ShowTab(kRecordTabId);
}

void CHisLogDlg::ShowPagingControls() {
    const PagingControls& controls = m_query.Controls();
    Button(kFirstPageId)->setEnabled(controls.firstAndPrevious);
    Button(kPreviousPageId)->setEnabled(controls.firstAndPrevious);
    for (int id : {kNextPageId, kLastPageId, kGoPageId}) Button(id)->setEnabled(controls.nextAndLast);
    m_pageEdit->setReadOnly(!controls.nextAndLast);
    Button(kDownloadId)->setEnabled(controls.download);
    // With no current page the label keeps its old text, which is why StartQuery clears it when a
    // query fails.
    if (m_query.CurrentPage() > 0) m_pageLabel->setText(QString::fromStdString(m_query.PageLabel()));
}

// Fetches the wanted page and then redraws the list and the controls. On an error it returns
// first, so the rows and the page label on show stay as they were.
void CHisLogDlg::RunPageCommand(int id) {
    int result = 0;
    {
        CWaitCursor wait;
        switch (id) {
        case kFirstPageId:
            result = m_query.FirstPage();
            break;
        case kPreviousPageId:
            result = m_query.PreviousPage();
            break;
        case kNextPageId:
            result = m_query.NextPage();
            break;
        case kLastPageId:
            result = m_query.LastPage();
            break;
        // This is the go button: the typed text is passed on unparsed, and GoToPage decides what
        // it means.
        default:
            result = m_query.GoToPage(m_pageEdit->text().toStdString());
            break;
        }
    }
    if (result != 0) {
        ShowQueryError(result);
        return;
    }
    FillRecordList();
    ShowPagingControls();
}

void CHisLogDlg::FillRecordList() {
    m_records->DeleteAllItems();
    const bool storageServer = m_query.Query().storeType == 1;
    // Every row of a page shows the same place, because it comes from the query and not from the
    // record.
    const std::wstring place = Text(m_query.Query().storeType != 0 ? L"storesvr" : L"dev");
    // A record of several kinds names them all: the type column widens to the page's longest.
    const QFontMetrics metrics(m_records->font());
    int typeWidth = kRecordTypeWidth;
    for (const auto& [index, row] : m_query.PageRows()) {
        // The visible number is the record index plus one: index 40 is shown as 41.
        const int item = m_records->InsertItem(m_records->GetItemCount(), std::to_wstring(index + 1));
        const std::string type = FormatRecordType(row.recType, storageServer, m_typeNames);
        typeWidth = std::max(typeWidth, metrics.horizontalAdvance(QString::fromStdString(type)) + kCellMargins);
        m_records->SetItemText(item, 1, Utf8ToWide(type));
        m_records->SetItemText(item, 2, place);
        m_records->SetItemText(item, 3, Utf8ToWide(TextFromField(row.begTime, sizeof row.begTime)));
        m_records->SetItemText(item, 4, Utf8ToWide(TextFromField(row.endTime, sizeof row.endTime)));
        m_records->SetItemText(item, 5, Utf8ToWide(FormatFileSize(row.fileSize)));
        // PlayRow reads this index back to find the record, so it must stay the zero-based key of
        // PageRows and not the number on show.
        m_records->SetItemData(item, index);
    }
    // Set after the loop because the widest text is known only then. Starting from
    // kRecordTypeWidth on each call lets the column shrink again on a page with shorter texts.
    m_records->SetColumnWidth(1, typeWidth);
}

std::vector<int> CHisLogDlg::SelectedRows(const CZListCtrl& list) const {
    std::vector<int> rows;
    // Passing -1 starts the search at the top, each found row is the starting point for the next,
    // and a negative result ends it.
    for (int row = list.GetNextSelectedItem(-1); row >= 0; row = list.GetNextSelectedItem(row)) rows.push_back(row);
    return rows;
}

int CHisLogDlg::FindRowByData(const CZListCtrl& list, LPARAM data) const {
    for (int row = 0; row < list.GetItemCount(); ++row)
        if (list.GetItemData(row) == data) return row;
    return -1;
}

// ---- Playback ----

void CHisLogDlg::OnRecordListRightClick() {
    const std::vector<int> rows = SelectedRows(*m_records);
    if (rows.empty()) return;
    // Stored one-based for WindowProc. Play is greyed below for several rows because it starts one
    // record in one window.
    m_menuRow = rows.front() + 1;
    CWatchedWindow<ZMenuEx> menu(this);
    menu->AppendMenu(MF_STRING | (rows.size() > 1 ? MF_GRAYED : 0), kMenuPlayId, Text(L"play"));
    menu->AppendMenu(MF_STRING, kMenuDownloadId, Text(L"download"));
    const UINT chosen = TrackMenu(*menu);
    // The menu returns the choice instead of sending it, so it is passed on by hand; 0 means the
    // menu was closed without a choice.
    if (chosen != 0) WindowProc(WM_COMMAND, chosen, 0);
}

UINT CHisLogDlg::TrackMenu(ZMenuEx& menu) {
    const QPoint at = QCursor::pos();
    return static_cast<UINT>(menu.TrackPopupMenu(TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x(), at.y(), WindowHandle(this)));
}

// Turns a list position into a record index through the item data, then plays it in the selected
// window. It stops quietly when the index is no longer on the current page or no window is
// selected.
void CHisLogDlg::PlayRow(int listRow) {
    if (listRow < 0 || listRow >= m_records->GetItemCount() || !m_view) return;
    const int rowIndex = static_cast<int>(m_records->GetItemData(listRow));
    if (m_query.PageRows().count(rowIndex) == 0) return;
    if (m_view->IsListMaximised()) m_view->HideMaximisedList();
    IVideoPlayWnd* play = m_view->PlayWnd();
    const int window = play ? play->GetSelectedWindow() : -1;
    if (window < 0) return;
    PlayRecord(window, rowIndex, m_view->CmsVersionType() == 1 ? kConnectTypeP2P : kConnectTypeNormal);
}

// Checks the record's period, locates its address, fetches a P2P id if the connection needs one,
// and only then starts playing. Progress and errors appear as prompt text in the play window, and
// each stage that fails has its own result code.
int CHisLogDlg::PlayRecord(int window, int rowIndex, uint8_t connectType) {
    CWaitCursor wait;
    IVideoPlayWnd* play = m_view ? m_view->PlayWnd() : nullptr;
    auto prompt = [play, window](const std::wstring& text) {
        if (play) play->SetWndPromptText(window, text.empty() ? nullptr : WideToUtf8(text).c_str());
    };
    ZStoreLogRecord row{};
    if (!m_query.Row(rowIndex, row)) return kPlayRecordEmptyPeriod;
    const int64_t begin = ParseRecordTime(TextFromField(row.begTime, sizeof row.begTime).c_str());
    const int64_t end = ParseRecordTime(TextFromField(row.endTime, sizeof row.endTime).c_str());
    // Unreadable times come back negative, and a record that ends when it begins is refused as
    // well.
    if (begin < 0 || end < 0 || end - begin <= 0) {
        prompt(Text(L"playtime_err"));
        return kPlayRecordEmptyPeriod;
    }
    ZStoreLogQuery search{};
    ZPlayChannelInfo channel{};
    SearchSnapshot(search, channel);
    prompt(Text(L"p_geturl", L"public"));
    const int located = m_locator.LocateRecord(search, row, connectType, channel);
    if (located != 0) {
        prompt(located == kRecordUrlTooLong ? Text(L"url_toolong") : Text(L"p_play_url", L"public"));
        return kPlayRecordNoUrl;
    }
    if (connectType == kConnectTypeP2P) {
        const int result = m_locator.GetP2PId(channel);
        if (result != 0) {
            prompt(FillTemplate(L"%s[%d]", {Text(L"p_get_p2pid", L"public")}, {std::abs(result)}));
            return kPlayRecordNoP2PId;
        }
    }
    // An empty text is passed on as null, which removes the address prompt before playing starts.
    prompt(std::wstring());
    const std::string key = TextFromField(search.begTime, sizeof search.begTime);
    return m_view->StartPlay(key.c_str(), window, channel, rowIndex) != 0 ? kPlayRecordNotStarted : kPlayRecordOk;
}

// Finds the record after the one just played, provided the channel still belongs to the search on
// show. The lock is held across the row lookup, so StartQuery cannot begin replacing the rows in
// between. After record index 7 it asks for row 8, and false means there is nothing to continue
// with.
bool CHisLogDlg::GetNextRecord(const ZPlayChannelInfo& channel, const PlayWindowExtra& extra, ZStoreLogQuery& search,
                               ZStoreLogRecord& record) {
    std::lock_guard<std::mutex> lock(m_searchMutex);
    if (!m_searchValid || !IsNextOfSameSearch(m_search, m_searchChannel, channel, extra)) return false;
    if (!m_query.Row(extra.recordIndex + 1, record)) return false;
    search = m_search;
    return true;
}

void CHisLogDlg::UpdatePlayList(int windowIndex, const ZPlayChannelInfo* channel, int operation) {
    // Always queued, from the user-interface thread too, so updates apply in the order they were made.
    const bool hasChannel = channel != nullptr;
    // The caller's channel may be gone when the queued update runs, so it is copied; hasChannel
    // lets ApplyPlayList still receive null when none was given.
    const ZPlayChannelInfo copy = hasChannel ? *channel : ZPlayChannelInfo{};
    m_worker.Post([this, windowIndex, copy, hasChannel, operation] {
        ApplyPlayList(windowIndex, hasChannel ? &copy : nullptr, operation);
    });
}

void CHisLogDlg::ApplyPlayList(int windowIndex, const ZPlayChannelInfo* channel, int operation) {
    // Window indexes count from 0 but are shown from 1, so window 0 is filled in as 1.
    auto windowText = [this](int window) { return FillTemplate(Text(L"wnd_name"), {}, {window + 1}); };
    switch (operation) {
    case kPlayListAdd: {
        if (!channel) return;
        // A window has at most one row here, so the row for its previous record is removed first.
        const int old = FindRowByData(*m_plays, windowIndex);
        if (old >= 0) m_plays->DeleteItem(old);
        ZStoreLogQuery search{};
        ZPlayChannelInfo searched{};
        SearchSnapshot(search, searched);
        // Device names come from the search on show, while type and times come from the channel
        // being played. The new row goes on top.
        const int row = m_plays->InsertItem(0, Utf8ToWide(TextFromField(search.puName, sizeof search.puName)));
        m_plays->SetItemText(row, 1, Utf8ToWide(TextFromField(search.guName, sizeof search.guName)));
        m_plays->SetItemText(
            row, 2, Utf8ToWide(FormatRecordType(channel->recordType, RecordStoreType(*channel) != 0, m_typeNames)));
        m_plays->SetItemText(row, 3, LongTime(channel->startTime));
        m_plays->SetItemText(row, 4, LongTime(channel->endTime));
        m_plays->SetItemText(row, 5, windowText(windowIndex));
        m_plays->SetItemData(row, windowIndex);
        return;
    }
    case kPlayListRemove:
        // A negative index stands for all windows.
        if (windowIndex < 0) {
            m_plays->DeleteAllItems();
        } else if (const int row = FindRowByData(*m_plays, windowIndex); row >= 0) {
            m_plays->DeleteItem(row);
        }
        return;
    case kPlayListSwap: {
        // Both windows are packed into one integer: 0x00020001 swaps window 1 with window 2.
        const int a = windowIndex & 0xFFFF;
        const int b = (windowIndex >> 16) & 0xFFFF;
        for (int row = 0; row < m_plays->GetItemCount(); ++row) {
            const LPARAM data = m_plays->GetItemData(row);
            if (data != a && data != b) continue;
            const int other = data == a ? b : a;
            // Each row is visited once, so a row just changed is not changed back. If only one of
            // the windows has a row, that row simply moves to the other window.
            m_plays->SetItemData(row, other);
            m_plays->SetItemText(row, 5, windowText(other));
        }
        return;
    }
    default:
        return;
    }
}
