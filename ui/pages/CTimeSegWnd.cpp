/*
 * Edits one day as an array of quarter-hour cells: segments become cells on the way in and are
 * rebuilt from them on the way out, and painting draws from the cells. A press saves the cells and
 * an anchor, moves recompute the cells from that saved copy, and a release ends the drag, while a
 * double-click cancels a pending press or drag and flips a run. Moves in the idle state refresh
 * the tip text that WindowProc later hands to the tooltip control.
 */
#include "pages/CTimeSegWnd.h"

#include <cstring>

#include <QMouseEvent>
#include <QPainter>

#include "controls/CToolTipCtrl.h"
#include "controls/SkinLook.h"
#include "palette/Palette.h"
#include "platform/ui/DialogItems.h"
#include "platform/ui/WindowConstants.h"
#include "platform/ui/WindowHandle.h"
#include "platform/ui/WindowMessage.h"
#include "platform/ui/WindowMessages.h"

namespace {
constexpr int kHourFontHeight = 12;
constexpr int kLabelFontHeight = 15;
// The size of szText in NMTTDISPINFOW, terminator included, so a tip is cut to 79 characters.
constexpr size_t kTipChars = 80;
}  // namespace

CTimeSegWnd::CTimeSegWnd(QWidget* parent)
    : QWidget(parent),
      m_hourFont(WesternFont("Microsoft Sans Serif", kHourFontHeight)),
      m_labelFont(WesternFont("Arial", kLabelFontHeight)) {
    // The bar draws over its owner's ground.
    setAttribute(Qt::WA_NoSystemBackground);
    // Without tracking, Qt reports moves only while a button is held, and the idle bar could not
    // follow the mouse with its tips.
    setMouseTracking(true);
}

void CTimeSegWnd::SetSegments(int count, const TimeSegment* segments) {
    m_cells = SegmentsToCells(segments, count);
    update();
}

int CTimeSegWnd::GetSegments(TimeSegment* segments, int count) const {
    return CellsToSegments(m_cells, segments, count);
}

void CTimeSegWnd::SetToolTip(CToolTipCtrl* toolTip, const wchar_t* text) {
    m_toolTip = toolTip;
    m_tipText = text ? text : L"";
    // The whole bar is one tool whose text is asked for each time.
    if (m_toolTip) m_toolTip->AddTool(this);
}

void CTimeSegWnd::SetLabel(const std::wstring& label) {
    m_label = label;
    setAccessibleName(QString::fromStdWString(label));
    update();
}

bool CTimeSegWnd::InCellArea(const QPoint& point) const {
    // Integer division leaves a dead strip at the right: a 1000 pixel bar has 10 pixel cells, so x
    // from 960 up hits nothing. A cell width of 0 is refused here, which keeps the callers from
    // dividing by zero.
    const int w = CellWidth();
    return w > 0 && point.x() >= 0 && point.x() < kDayCells * w && point.y() >= kHourStripHeight &&
           point.y() < height();
}

void CTimeSegWnd::DragTo(int x) {
    // Starts from the cells saved at the press, not the current ones, so pulling the mouse back
    // gives up cells the same drag had armed.
    m_cells = DragCells(m_savedCells, m_anchor, x, CellWidth(), kDayCells * CellWidth());
    update();
}

void CTimeSegWnd::EndCapture() {
    if (m_captured) releaseMouse();
    m_captured = false;
}

std::wstring CTimeSegWnd::TipAt(const QPoint& point) const {
    if (!InCellArea(point)) return std::wstring();
    const std::optional<CellRun> run = RunAtCell(m_cells, point.x() / CellWidth());
    return run ? RunTipText(*run) : std::wstring();
}

void CTimeSegWnd::mousePressEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    if (event->button() != Qt::LeftButton || m_dragState != 0 || !InCellArea(point)) return;
    const int w = CellWidth();
    // Snaps to the left edge of the pressed cell: with 10 pixel cells, x 137 gives anchor 130.
    m_anchor = point.x() - point.x() % w;
    m_savedCells = m_cells;
    m_dragState = 1;
}

void CTimeSegWnd::mouseMoveEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    if (point == m_lastMouse) return;
    m_lastMouse = point;
    if (m_dragState == 1 || m_dragState == 2) {
        DragTo(point.x());
        m_dragState = 2;
    } else if (m_toolTip) {
        m_tipText = TipAt(point);
    }
}

void CTimeSegWnd::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    if (m_dragState == 2) {
        DragTo(event->position().toPoint().x());
        EndCapture();
        m_dragState = 0;
    } else if (m_dragState == 1 && !m_captured) {
        // A click without movement keeps the bar pressed: the next movement
        // extends the range from the anchor and the next release ends it.
        grabMouse();
        m_captured = true;
    }
}

void CTimeSegWnd::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // Qt sends a press and a release before the double-click, so the first click has already left
    // state 1 with the mouse grabbed. Both are undone here, and the release that follows finds
    // state 0 and does nothing.
    if (m_dragState != 0) {
        EndCapture();
        m_dragState = 0;
    }
    const QPoint point = event->position().toPoint();
    if (!InCellArea(point)) return;
    FlipRun(m_cells, point.x() / CellWidth());
    update();
    if (m_toolTip) m_tipText = TipAt(point);
}

LRESULT CTimeSegWnd::WindowProc(UINT msg, WPARAM, LPARAM lParam) {
    if (msg != WM_NOTIFY || !lParam) return 0;
    auto* info = reinterpret_cast<NMTTDISPINFOW*>(lParam);
    if (info->hdr.code != TTN_NEEDTEXTW) return 0;
    // The owner may supply the text first.
    info->hdr.hwndFrom = WindowHandle(this);
    info->hdr.idFrom = static_cast<uintptr_t>(GetDlgCtrlID(this));
    std::memset(info->szText, 0, sizeof info->szText);
    info->lpszText = info->szText;
    if (parentWidget())
        SendMessage(WindowHandle(parentWidget()), WM_NOTIFY, info->hdr.idFrom, reinterpret_cast<LPARAM>(info));
    if (info->lpszText && info->lpszText[0]) return TRUE;
    // The owner may have pointed lpszText elsewhere or cleared it, so it goes back to the
    // structure's own buffer before the bar's tip is copied in.
    info->lpszText = info->szText;
    const std::wstring tip = m_tipText;
    const size_t n = std::min(tip.size(), kTipChars - 1);
    std::wmemcpy(info->szText, tip.data(), n);
    info->szText[n] = L'\0';
    return tip.empty() ? FALSE : TRUE;
}

void CTimeSegWnd::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int w = CellWidth();
    const int y0 = kHourStripHeight;
    const int y1 = height();
    const QPen line(ToQColor(Palette::kScheduleLine), 1);
    const QPen armed(ToQColor(Palette::kScheduleArmed), 1);
    painter.setFont(m_hourFont);
    for (int i = 0; i < kDayCells; ++i) {
        const int x = i * w;
        painter.setPen(m_cells[i] ? armed : line);
        if (i == 0) painter.drawLine(x, y1, x, y0);
        painter.drawLine(x, y0, x + w, y0);
        painter.drawLine(x + w, y0, x + w, y1 - 1);
        painter.drawLine(x + w, y1 - 1, x - 1, y1 - 1);
        // The free cell before has just drawn this shared edge in its own colour; drawing it again
        // gives an armed cell its left side.
        if (i > 0 && !m_cells[i - 1]) painter.drawLine(x, y0, x, y1);
        if (i > 0 && !m_cells[i + 1]) painter.drawLine(x + w, y0, x + w, y1);
        // Every fourth cell starts an hour: cell 48 gives hour 12, where the label goes too.
        if (i % 4 != 0) continue;
        const int hour = i / 4;
        painter.drawLine(x, kHourFontHeight, x, y0);
        painter.setPen(ToQColor(Palette::kScheduleLine));
        DrawTextAt(painter, x, 0, QString::number(hour));
        if (hour == 12 && !m_label.empty()) {
            painter.setFont(m_labelFont);
            painter.setPen(ToQColor(Palette::kScheduleLabel));
            DrawTextAt(painter, x, height() / 2, QString::fromStdWString(m_label));
            painter.setFont(m_hourFont);
        }
    }
}
