#pragma once
// The alarm linkage list of the e-map tab, slid over the map: one row per
// kept linkage record, newest first (the alarming channel, its area and
// domain, kind, time and map, and up to four linked channels), go-map icons
// that open a channel's map (active only on rows of the shown area), a
// delete button for the ticked rows, and counters of all rows and of the
// rows of the shown area. A row of another domain with the same area id is
// not of the shown area. User-interface thread only.
#include <QImage>
#include <QWidget>

#include <map>
#include <string>
#include <vector>

#include "common/WinTypes.h"
#include "language/IZLanguage.h"
#include "platform/ui/MessageHandler.h"
#include "plugins/emap/models/AlarmLinkRecord.h"
#include "xml/ZXmlPtr.h"

class CImgButton;
class CToolTipCtrl;
class CZEdit;
class CZListCtrl;
class ILinkageListOwner;

enum : int {
    IDC_LINKAGE_LIST = 2005,
    IDC_LINKAGE_TOTAL = 2006,
    IDC_LINKAGE_CURRENT = 2007,
    IDC_LINKAGE_TOTAL_LABEL = 2008,
    IDC_LINKAGE_TOTAL_UNIT = 2009,
    IDC_LINKAGE_CURRENT_LABEL = 2010,
    IDC_LINKAGE_CURRENT_UNIT = 2011,
    IDC_LINKAGE_DELETE = 2012,
    IDC_LINKAGE_AREA_LABEL = 2013,
    IDC_LINKAGE_AREA = 2014,
};

class CMapLinkageDlg : public QWidget, public IMessageHandler {
public:
    static constexpr int kBottomLine = 30;

    CMapLinkageDlg(ILinkageListOwner& owner, CToolTipCtrl* tooltips, QWidget* parent);
    ~CMapLinkageDlg() override;

    void AddLinkageRow(const AlarmLinkRecord& record);
    void RemoveLinkageRow(int seq);
    // A drain's rows: the removed ones go, the added ones (oldest first) come
    // on top, each in one change of the list.
    void ApplyLinkageRows(const std::vector<int>& removed, const std::vector<AlarmLinkRecord>& added);
    // The area of the map now shown (its id -1 when none).
    void SetCurrentArea(const std::wstring& areaName, const std::string& domainId, const std::string& domainName,
                        int areaId);
    int CurrentAreaId() const { return m_currentAreaId; }
    const std::string& CurrentDomainId() const { return m_currentDomainId; }
    // The delete button: every ticked row goes.
    void DeleteTicked();
    // A go-map icon (row and column of the list).
    void ClickIcon(int row, int column);

    CZListCtrl* List() const { return m_list; }
    CZEdit* TotalEdit() const { return m_total; }
    CZEdit* CurrentEdit() const { return m_current; }
    CZEdit* AreaEdit() const { return m_area; }
    // Whether the row's icons are active (the row is of the shown area).
    bool RowIsCurrent(int row) const;

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The item data of a row.
    struct LinkageRow {
        int seq = 0;
        int defenceId = 0;
        std::string domainId;
        bool inCurrentArea = false;
        uint16_t iconColumns = 0;
        uint16_t visitedColumns = 0;
    };

    std::wstring Text(const char* section, const char* key) const;
    // The row's data for the record, and its texts by column.
    LinkageRow MakeRow(const AlarmLinkRecord& record) const;
    std::vector<std::wstring> RowTexts(const AlarmLinkRecord& record) const;
    const LinkageRow* RowData(int row) const;
    void DeleteRow(int row);
    void ShowCounters();

    ILinkageListOwner& m_owner;
    ZXmlPtr<IZLanguage> m_language;
    CZListCtrl* m_list = nullptr;
    CZEdit* m_total = nullptr;
    CZEdit* m_current = nullptr;
    CZEdit* m_area = nullptr;
    CImgButton* m_delete = nullptr;
    std::map<int, LinkageRow> m_rows;  // by seq, the list's item data
    int m_currentAreaId = -1;
    std::string m_currentDomainId;
    int m_currentCount = 0;
    std::wstring m_kindLabels[4];
    std::string m_tipPrefix;
};
