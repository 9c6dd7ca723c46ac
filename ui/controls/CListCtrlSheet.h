#pragma once
// The vertical page list of the tabbed dialogs: one row per page with a
// 16 x 16 icon and the page name, white rows, the highlighted row filled with
// the selection colour and drawn in white, a fading separator under each row.
// A click on a row highlights it and is reported to the parent with
// WM_PAGELIST_SELECT; a click below the last row sends nothing. Each row has
// a named child for assistive tools (CPageListRow).
#include "common/WinTypes.h"
#include "palette/Palette.h"

#include <QFont>
#include <QImage>
#include <QWidget>

#include <cstdint>
#include <vector>

// Built by the list for each click; the parent sets result.
struct PageListClickInfo {
    int32_t kind;  // always 1
    int32_t x;
    int32_t y;
    int32_t item;
    int32_t result;
};
static_assert(sizeof(PageListClickInfo) == 20, "five 32-bit fields");

class CPageListRow;

class CListCtrlSheet : public QWidget {
public:
    explicit CListCtrlSheet(QWidget* parent = nullptr);

    bool Create(const QRect& rect, QWidget* parent, int id);
    BOOL InsertTab(int row, const QString& text);
    BOOL AddIcon(int row, const QImage& icon);
    void SetSelectColor(COLORREF colour);
    void SetHighlightRow(int row);
    int GetHighlightRow() const { return m_highlightRow; }
    // A copy of the row's icon (null when there is none).
    QImage GetRowIcon(int row) const;
    QString GetItemText(int row) const;
    int GetItemCount() const { return static_cast<int>(m_rows.size()); }
    int RowHeight() const { return m_rowHeight; }
    // The row under the point, or -1.
    int HitTest(const QPoint& point) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void DrawSeparator(QPainter& painter, const QRect& row) const;
    void Choose(int row, QPoint at);
    void PlaceRows();

    std::vector<QImage> m_icons;  // 16 x 16, in the order added
    COLORREF m_selectColour = Palette::kPageListDefaultSelection;
    COLORREF m_separatorColour = Palette::kPageListSeparator;
    QFont m_textFont;
    int m_highlightRow = 0;
    std::vector<QString> m_rows;
    std::vector<CPageListRow*> m_rowChildren;  // children of the list, one per row
    int m_rowHeight;
    int m_pressedRow = -1;
};
