#pragma once
// The report list of the plug-ins' dialogs and pages. It draws its rows itself
// (selection colours, optional check boxes with a tick, per-row colours and
// per-column accent colours and go-map icons chosen by its parent), owns a
// skinned header with an optional select-all box, and shows cell tooltips
// whose texts its parent supplies.
//
// The parent takes part through three messages (records belong to the list
// and live for the duration of the call):
//   WM_LIST_GETROWSTYLE before every row is drawn,
//   WM_LIST_GETCELLTIP  when the mouse moves over a cell while tips are on,
//   WM_LIST_ICONCLICK   when the go-map icon place of a cell is pressed.
//
// Rows, columns, texts, item data, checks, selection and cell rectangles go
// through the usual list operations below; coordinates are the list's own.
#include "common/WinTypes.h"
#include "platform/ui/WindowConstants.h"

#include <QImage>
#include <QTreeWidget>

#include <string>
#include <vector>

#include <string>

class CZHeadCtrl;
class CZHScrollbar;
class CZVScrollbar;
class CToolTipCtrl;

constexpr UINT WM_LIST_GETCELLTIP = WM_USER + 490;   // 1514
constexpr UINT WM_LIST_GETROWSTYLE = WM_USER + 491;  // 1515
constexpr UINT WM_LIST_ICONCLICK = WM_USER + 492;    // 1516: wParam row | column << 16

// Asked of the parent before a row is drawn. The list zeroes it and sets item.
struct ListRowStyleInfo {
    int32_t item;
    int32_t iconState;       // -1 no icons in this row; 1 active icon; other: grey icon
    uint16_t iconColumns;    // bit n: column n shows the go-map icon
    uint16_t accentColumns;  // bit n: column n is drawn in accentText
    COLORREF bk;             // row background when useColors is 1
    COLORREF text;           // row text colour when useColors is 1
    COLORREF accentText;
    int32_t useColors;  // 1: apply bk, text, icons and accent columns
};
static_assert(sizeof(ListRowStyleInfo) == 28, "ListRowStyleInfo crosses libraries");

// Asked of the parent for the tip of the cell under the mouse.
struct ListCellTipInfo {
    int32_t item;
    int32_t subItem;
    int32_t showTip;  // parent: non-zero to show text
    char text[64];    // parent: UTF-8, zero-terminated
};
static_assert(sizeof(ListCellTipInfo) == 76, "ListCellTipInfo crosses libraries");

// Compares the item data of two rows; negative, zero or positive.
using PFNLVCOMPARE = int (*)(LPARAM data1, LPARAM data2, LPARAM sortData);

class CZListCtrl : public QTreeWidget {
public:
    explicit CZListCtrl(QWidget* parent = nullptr);
    ~CZListCtrl() override;

    // Picture scroll bars in place of the list's own; set before Init.
    void SetSkinnedScrollBars(bool horizontal, bool vertical);
    // Once the list exists: font, colours, grid lines, full-row selection and,
    // with the flag, check boxes and the header's select-all box (disabled).
    void Init(BOOL checkBoxes);
    // Turns cell tips on: the parent is asked for the text of the cell under
    // the mouse. The tooltip control belongs to the caller and must outlive
    // the list's use of it.
    void SetToolTip(CToolTipCtrl* toolTip);
    void SetHeaderColors(COLORREF text, COLORREF line, COLORREF background);
    // Loads the go-map icon pictures and turns the icon columns on.
    void EnableGoMapIcons();

    CZHeadCtrl* GetHeaderCtrl() const { return m_header; }
    CZHScrollbar* GetHScrollbar() const { return m_hBar; }
    CZVScrollbar* GetVScrollbar() const { return m_vBar; }
    // The tip text last supplied by the parent (empty when none is shown).
    const std::wstring& GetTipText() const { return m_tipText; }

    // Columns.
    int InsertColumn(int column, const std::wstring& heading, int format = LVCFMT_LEFT, int width = 80);
    BOOL SetColumnWidth(int column, int width);
    int GetColumnWidth(int column) const;

    // Rows. Returns the new row's index, -1 on failure.
    int InsertItem(int row, const std::wstring& text);
    BOOL SetItemText(int row, int column, const std::wstring& text);
    std::wstring GetItemText(int row, int column) const;
    BOOL SetItemData(int row, LPARAM data);
    LPARAM GetItemData(int row) const;
    BOOL DeleteItem(int row);
    // Many rows in one model change: `texts` of each row by column (the
    // first is the label) and its item data, inserted before `row` in order.
    struct NewItem {
        std::vector<std::wstring> texts;
        LPARAM data = 0;
    };
    int InsertItems(int row, const std::vector<NewItem>& items);
    // Deletes the rows (any order, each once); the select-all box follows once.
    void DeleteItems(std::vector<int> rows);
    BOOL DeleteAllItems();
    int GetItemCount() const;

    // Check boxes (kept for every row; drawn in check-box mode).
    BOOL SetCheck(int row, BOOL check = TRUE);
    BOOL GetCheck(int row) const;

    // Selection.
    BOOL SetItemSelected(int row, bool selected);
    bool IsItemSelected(int row) const;
    int GetSelectedCount() const;
    // The first selected row after the given one (-1 starts at the top), or -1.
    int GetNextSelectedItem(int after = -1) const;
    BOOL EnsureVisible(int row);

    // Rectangles and hit tests in the list's own coordinates (header included).
    BOOL GetSubItemRect(int row, int column, RECT& rect) const;
    // The row under the point (-1 none) and its column.
    int SubItemHitTest(POINT point, int* column) const;

    // Sorts the rows by their item data with the caller's comparison; rows
    // keep their texts, data, checks and selection. Stable.
    BOOL SortItems(PFNLVCOMPARE compare, LPARAM sortData);

protected:
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    friend class CZHeadCtrl;

    ListRowStyleInfo AskRowStyle(int row) const;
    // The check square of a row, in viewport coordinates.
    QRect CheckSquare(int row) const;
    // The cell rectangle in viewport coordinates, and its label part (after
    // the check place in column 0 of a check-box list).
    QRect CellRect(int row, int column) const;
    QRect LabelRect(int row, int column) const;
    // The row and column whose label holds the viewport point; false when none.
    bool HitLabel(const QPoint& point, int& row, int& column) const;
    bool ToggleCheckAt(const QPoint& point);
    void UpdateCellTip(const QPoint& viewportPoint);

    // Keeps the select-all box in step with the rows.
    void OnRowsInserted();
    void OnRowsAboutToBeRemoved(int first, int last);
    void OnCheckChanged(bool oldCheck, bool newCheck);
    bool EveryRowChecked(int skipFirst = -1, int skipLast = -1) const;

    bool m_skinnedHBar = false;
    bool m_skinnedVBar = false;
    COLORREF m_selectBk;
    COLORREF m_selectText;
    COLORREF m_normalBk;
    COLORREF m_normalText;
    CZHeadCtrl* m_header = nullptr;  // owned by the view
    CZHScrollbar* m_hBar = nullptr;  // owned by the view once set
    CZVScrollbar* m_vBar = nullptr;
    CToolTipCtrl* m_toolTip = nullptr;  // the caller's
    std::wstring m_tipText;
    bool m_checkBoxMode = false;
    QImage m_tick;
    QImage m_goMapIcon;
    QImage m_goMapIconGray;
    bool m_goMapIcons = false;
    bool m_sorting = false;  // rows move or go in bulk: the select-all box follows once, not per row
};
