#pragma once
// The skinned header of the report list: flat sections in its own colours,
// column widths kept above a minimum, and in check-box mode a select-all box
// (control id 3901) that checks or unchecks every row of the list.
#include "common/WinTypes.h"
#include "platform/ui/MessageHandler.h"

#include <QHeaderView>

class CZCheckBox;
class CZListCtrl;

class CZHeadCtrl : public QHeaderView, public IMessageHandler {
public:
    explicit CZHeadCtrl(CZListCtrl* list);
    ~CZHeadCtrl() override;

    void SetColors(COLORREF text, COLORREF line, COLORREF background);
    // Creates the select-all box (disabled) when it does not exist yet.
    void CreateSelectAllBox();
    void SetSelectAllCheck(int state);
    void EnableSelectAll(bool enable);
    // Bit 0: the box exists; bit 1: the header is setting every row's check.
    int GetSelectAllState() const;
    bool HasSelectAllBox() const { return m_selectAll != nullptr; }
    CZCheckBox* GetSelectAllBox() const { return m_selectAll; }

    // The narrowest a column may be made.
    int MinimumWidth(int column) const;

    // WM_CHECKBOX_CLICKED from the select-all box.
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void PlaceSelectAllBox();

    CZListCtrl* m_list;
    COLORREF m_text;
    COLORREF m_line;
    COLORREF m_background;
    CZCheckBox* m_selectAll = nullptr;  // child of the header
    bool m_settingAll = false;
    bool m_keepingMinimum = false;
};
