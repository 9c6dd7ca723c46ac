#pragma once
// The record list panel of the recorded-video view: three lists behind three
// tab buttons. The record list shows a search's results a page at a time
// (paging bar below it) and plays or downloads its rows; the play list shows
// which record plays in which play window; the download list shows every
// download with its state, and opens, shows, cancels and clears them.
//
// Widgets are touched on the user-interface thread only: play-list updates
// and download notices from session threads are posted to it, in order.
#include <QImage>
#include <QWidget>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ui/MessageHandler.h"
#include "platform/ui/UiWorker.h"
#include "plugins/hisvideo/dialogs/IHisRecordList.h"
#include "plugins/hisvideo/dialogs/IRecordSearchTarget.h"
#include "plugins/hisvideo/models/CRecordLocator.h"
#include "plugins/hisvideo/models/DownloadSettings.h"
#include "plugins/hisvideo/models/RecordQuery.h"

class CImgButton;
class CZEdit;
class CZListCtrl;
class IHisView;
class ZMenuEx;
struct DownloadFileNames;

// Control and command ids of the panel.
enum HisLogIds : int {
    kHisLogTemplate = 26000,
    kRecordListId = 26001,
    kDownloadListId = 26002,
    kPlayListId = 26003,
    kPageEditId = 26050,
    kPageLabelId = 26051,
    kFirstPageId = 32000,
    kPreviousPageId = 32001,
    kNextPageId = 32002,
    kLastPageId = 32003,
    kDownloadId = 32004,
    kGoPageId = 32008,
    kRecordTabId = 35200,
    kPlayTabId = 35201,
    kDownloadTabId = 35202,
    kClearDownloadsId = 35203,
    kCancelDownloadsId = 35204,
    kMenuPlayId = 32779,
    kMenuDownloadId = 32780,
    kMenuCancelDownloadId = 32782,
    kMenuShowInFolderId = 32783,
    kMenuClearDownloadId = 32785,
};

// Results of PlayRecord.
enum PlayRecordResult : int {
    kPlayRecordOk = 0,
    kPlayRecordEmptyPeriod = -100,
    kPlayRecordNoUrl = -101,
    kPlayRecordNotStarted = -102,
    kPlayRecordNoP2PId = -103,
};

// Item data of a download-list row that no longer runs.
constexpr LPARAM kDownloadFinished = -15;
constexpr LPARAM kDownloadFailed = -16;

class CHisLogDlg : public QWidget, public IMessageHandler, public IHisRecordList, public IRecordSearchTarget {
public:
    CHisLogDlg(IHisView* view, QWidget* parent);
    ~CHisLogDlg() override;

    // A new search of the search panel: `query` on `channel`.
    void StartQuery(const ZStoreLogQuery& query, const ZPlayChannelInfo& channel) override;

    // IHisRecordList
    void SetSession(IZevoCommand* command, const std::string& sessionId) override;
    void UpdatePlayList(int windowIndex, const ZPlayChannelInfo* channel, int operation) override;
    bool GetNextRecord(const ZPlayChannelInfo& channel, const PlayWindowExtra& extra, ZStoreLogQuery& search,
                       ZStoreLogRecord& record) override;
    void PostDownloadNotice(const ZPlayChannelInfo* channel, int value, const std::wstring& text, int kind,
                            int stateType, int code) override;

    // Playback of record-list row `rowIndex` in play window `window`; a PlayRecordResult.
    int PlayRecord(int window, int rowIndex, uint8_t connectType);
    // Download of record-list row `rowIndex`: 1 when the view took it over.
    int DownloadRecord(int rowIndex);
    // 1 when the reservation marker was made for `names` (earlier downloads of the record deleted).
    int PrepareDownloadFile(const DownloadFileNames& names);
    void OpenDownloadedFile(int row);
    // Rebuilds the record list from the page rows.
    void FillRecordList();

    // The operator's actions, as the controls and menus start them.
    void PlayRow(int listRow);
    void ShowTab(int tabId);
    void OnRecordListRightClick();
    void OnDownloadListRightClick();
    void DownloadSelectedRows(int firstRow);
    void CancelSelectedDownloads();
    void ClearDownloads(bool selectedOnly);

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    CRecordQuery& Query() { return m_query; }
    CRecordLocator& Locator() { return m_locator; }
    CZListCtrl* RecordList() const { return m_records.get(); }
    CZListCtrl* PlayList() const { return m_plays.get(); }
    CZListCtrl* DownloadList() const { return m_downloads.get(); }
    CZEdit* PageEdit() const { return m_pageEdit.get(); }
    CZEdit* PageLabel() const { return m_pageLabel.get(); }
    CImgButton* Button(int id) const;
    int ShownTab() const { return m_shownTab; }

protected:
    // What the operator is asked or shown; tests stand in for the modal parts.
    virtual UINT TrackMenu(ZMenuEx& menu);
    virtual int AskClearDownloads();  // IDOK, IDCHECKED (delete the files too) or IDCANCEL
    virtual void OpenWithDesktop(const std::string& path);
    virtual void StartLocalPlayer(const std::string& path);

    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct DownloadNotice {
        uint16_t id;
        std::wstring text;
        ZPlayChannelInfo channel;
        int kind;
        int stateType;
        int code;
    };

    // A channel record's "YYYYMMDDhhmmss" field as "YYYY-MM-DD hh:mm:ss" ("" when unreadable).
    static std::wstring LongTime(const char* field);
    void CreateControls();
    void LoadTexts();
    void LayOut();
    void ComputePageSize();
    std::wstring Text(const wchar_t* key, const wchar_t* section = L"history") const;
    void ShowQueryError(int code);
    void ShowPagingControls();
    void RunPageCommand(int id);
    std::vector<int> SelectedRows(const CZListCtrl& list) const;
    int FindRowByData(const CZListCtrl& list, LPARAM data) const;
    void ApplyPlayList(int windowIndex, const ZPlayChannelInfo* channel, int operation);
    void ApplyDownloadNotice(const DownloadNotice& notice);
    void DownloadToast(const std::wstring& message, int kind = 0, const std::wstring& extra = std::wstring());
    bool SearchSnapshot(ZStoreLogQuery& search, ZPlayChannelInfo& channel);
    void ShowDownloadInFolder(const std::string& path);

    IHisView* m_view;
    CRecordQuery m_query;
    CRecordLocator m_locator;
    IZevoCommand* m_command = nullptr;
    std::string m_sessionId;

    // The search on show as GetNextRecord reads it from playback threads.
    std::mutex m_searchMutex;
    bool m_searchValid = false;
    ZStoreLogQuery m_search{};
    ZPlayChannelInfo m_searchChannel{};

    DownloadSettings m_settings{};
    RecordTypeNames m_typeNames;
    std::map<std::wstring, std::wstring> m_texts;  // history texts read at start
    int m_shownTab = kRecordTabId;
    int m_menuRow = 0;          // first selected row + 1 when the record menu opened
    int m_chosenDownload = -1;  // download-list row chosen last

    QImage m_tabNormal, m_tabSelected, m_tabPressed;
    std::unique_ptr<CZListCtrl> m_records, m_plays, m_downloads;
    std::unique_ptr<CZEdit> m_pageEdit, m_pageLabel;
    std::map<int, std::unique_ptr<CImgButton>> m_buttons;
    CUiWorker m_worker;  // last: it goes first and drops what is still queued
};
