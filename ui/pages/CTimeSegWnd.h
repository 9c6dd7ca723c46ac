#pragma once
// One day of an arming schedule as a bar of 96 quarter-hour cells under an
// hour strip: armed cells are drawn as red boxes. A drag arms the cells it
// sweeps (it never frees one); a double-click flips the whole run of equal
// cells around the clicked one. With a tooltip control the bar tips the run
// under the mouse ("08:00-09:15"). The owner reads the cells back as
// segments when it applies.
#include <string>

#include <QFont>
#include <QWidget>

#include "pages/ScheduleCells.h"
#include "platform/ui/MessageHandler.h"

class CToolTipCtrl;

class CTimeSegWnd : public QWidget, public IMessageHandler {
public:
    static constexpr int kHourStripHeight = 18;

    explicit CTimeSegWnd(QWidget* parent = nullptr);

    void SetSegments(int count, const TimeSegment* segments);
    // The number of runs, which may exceed `count` (only `count` are written).
    int GetSegments(TimeSegment* segments, int count) const;
    // The tooltip control is borrowed (null: no tips); the text is the
    // fixed tip, empty to let the bar tip the run under the mouse.
    void SetToolTip(CToolTipCtrl* toolTip, const wchar_t* text);
    // The day's name, drawn at noon; also the bar's accessible name.
    void SetLabel(const std::wstring& label);
    const std::wstring& Label() const { return m_label; }

    const DayCells& Cells() const { return m_cells; }
    int DragState() const { return m_dragState; }
    int CellWidth() const { return width() / kDayCells; }

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    bool InCellArea(const QPoint& point) const;
    void DragTo(int x);
    void EndCapture();
    // The tip of the run under the point, empty when none.
    std::wstring TipAt(const QPoint& point) const;

    DayCells m_cells{};
    DayCells m_savedCells{};
    int m_dragState = 0;  // 0 idle, 1 pressed, 2 dragging
    int m_anchor = 0;
    QPoint m_lastMouse{-1, -1};
    std::wstring m_label;
    QFont m_hourFont;
    QFont m_labelFont;
    CToolTipCtrl* m_toolTip = nullptr;
    std::wstring m_tipText;
    bool m_captured = false;
};
