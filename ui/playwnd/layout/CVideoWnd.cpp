/*
 * Turns the Qt mouse, wheel, timer and activation events of a video surface into Windows-style
 * messages for the cell around it. Presses, releases and moves meet in PassOn, which chooses by
 * mouse mode between a plain message and a raw record sent through SendRaw; the wheel handler
 * makes that choice itself. A surface can be hidden behind a substitute of the same class, and a
 * primary one also reports its creation and destruction to the cell's owner.
 */
#include "playwnd/layout/CVideoWnd.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include "platform/ui/DialogItems.h"
#include "platform/ui/WindowHandle.h"
#include "platform/ui/WindowMessage.h"
#include "platform/ui/WindowMessages.h"
#include "playwnd/LayoutMessages.h"
#include "playwnd/layout/CPanelWnd.h"
#include "playwnd/layout/CSeparateWnd.h"

using namespace PlayLayout;

namespace {

// The casts to 16 bits keep a negative x from spilling its sign bits into y: (-1, 2) packs to
// 0x0002FFFF.
uint32_t PackPoint(int x, int y) {
    return (static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16) | static_cast<uint16_t>(x);
}

}  // namespace

uint32_t MouseKeyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
    uint32_t flags = 0;
    if (buttons & Qt::LeftButton) flags |= kMkLButton;
    if (buttons & Qt::RightButton) flags |= kMkRButton;
    if (buttons & Qt::MiddleButton) flags |= kMkMButton;
    if (modifiers & Qt::ShiftModifier) flags |= kMkShift;
    if (modifiers & Qt::ControlModifier) flags |= kMkControl;
    return flags;
}

CVideoWnd::CVideoWnd(CPanelWnd& cell, bool primary, int id) : QWidget(&cell), m_cell(cell), m_primary(primary) {
    SetDlgCtrlID(this, id);
    setMouseTracking(true);
    // Pictures come from the display library; nothing of ours is painted.
    setAttribute(Qt::WA_NoSystemBackground, true);
    show();
    // Only a primary surface reports itself, so a substitute comes and goes without a notice.
    if (m_primary) m_cell.Owner().SendNotice(&m_cell, PWN_SURFACE_CREATED);
}

CVideoWnd::~CVideoWnd() {
    if (m_primary) m_cell.Owner().SendNotice(&m_cell, PWN_SURFACE_DESTROYED);
    m_substitute.reset();
}

CVideoWnd* CVideoWnd::CreateSubstitute() {
    if (!m_substitute) {
        // The substitute is a child of the cell, not of this surface, so it stays visible when
        // this one is hidden and can take over its geometry unchanged. It starts in mouse mode 0,
        // whatever mode this surface is in.
        m_substitute = std::make_unique<CVideoWnd>(m_cell, false, kSubstituteId);
        m_substitute->setGeometry(geometry());
        m_substitute->raise();
        hide();
    }
    return m_substitute.get();
}

void CVideoWnd::DestroySubstitute() {
    if (!m_substitute) return;
    m_substitute.reset();
    show();
}

LRESULT CVideoWnd::SendRaw(UINT message, uint32_t wParam, uint32_t lParam) {
    // The record lives in this stack frame, so its address is good only until the call returns.
    VideoMouseRecord record{message, wParam, lParam};
    return SendMessage(WindowHandle(&m_cell), WM_VIDEOWND_MOUSE, 0, reinterpret_cast<LPARAM>(&record));
}

// Mode 0 passes the event on to the cell in the cell's coordinates; other
// modes hand the raw input to the owner.
void CVideoWnd::PassOn(UINT message, QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    const uint32_t keys = MouseKeyFlags(event->buttons(), event->modifiers()) & 0xFFFF;
    // The middle button goes out raw even in mode 0.
    if (m_mouseMode != 0 || message == kMButtonDown) {
        const UINT raw = message == kMButtonDown ? kMButtonDown : message;
        SendRaw(raw, keys, PackPoint(at.x(), at.y()));
        return;
    }
    // With the surface at (5, 17) in the cell, a click at (10, 10) arrives as (15, 27).
    const QPoint inCell = mapTo(&m_cell, at);
    SendMessage(WindowHandle(&m_cell), message, 0, MAKELPARAM(inCell.x(), inCell.y()));
}

namespace {

// The message a press (or a double click) of a button passes on; 0 for none.
UINT PressMessage(Qt::MouseButton button, bool doubleClick) {
    // Qt delivers the second press of a double click as a double-click event, so the right and
    // middle buttons answer it with their ordinary press message.
    switch (button) {
    case Qt::LeftButton:
        return doubleClick ? kLButtonDblClk : kLButtonDown;
    case Qt::RightButton:
        return kRButtonDown;
    case Qt::MiddleButton:
        return kMButtonDown;
    default:
        return 0;
    }
}

}  // namespace

void CVideoWnd::mousePressEvent(QMouseEvent* event) {
    if (UINT message = PressMessage(event->button(), false)) PassOn(message, event);
}

void CVideoWnd::mouseDoubleClickEvent(QMouseEvent* event) {
    if (UINT message = PressMessage(event->button(), true)) PassOn(message, event);
}

void CVideoWnd::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) PassOn(kLButtonUp, event);
}

void CVideoWnd::mouseMoveEvent(QMouseEvent* event) {
    if (m_mouseMode != 0) {
        // The owner may set its own cursor before the move arrives.
        const LRESULT set = SendRaw(kSetCursor, (kMouseMove << 16) | kHitClient, 0);
        if (!set) unsetCursor();
    }
    PassOn(kMouseMove, event);
}

// One notch reaches the cell once: the event stops here.
void CVideoWnd::wheelEvent(QWheelEvent* event) {
    event->accept();
    const int delta = event->angleDelta().y();
    const QPoint global = event->globalPosition().toPoint();
    const uint32_t keys = MouseKeyFlags(event->buttons(), event->modifiers());
    // A backward turn is negative: -120 becomes 0xFF88 in the high half and leaves the key flags
    // below it intact.
    const uint32_t wParam = (static_cast<uint32_t>(static_cast<uint16_t>(delta)) << 16) | (keys & 0xFFFF);
    if (m_mouseMode == 0) {
        SendMessage(WindowHandle(&m_cell), kMouseWheel, wParam, static_cast<LPARAM>(PackPoint(global.x(), global.y())));
        return;
    }
    // A raw wheel turn is sent only with no button, Shift or Ctrl held and the pointer inside the
    // surface; otherwise it is dropped.
    if (keys == 0 && rect().contains(event->position().toPoint())) {
        SendRaw(kMouseWheel, static_cast<uint32_t>(static_cast<uint16_t>(delta)) << 16,
                PackPoint(global.x(), global.y()));
    }
}

bool CVideoWnd::event(QEvent* event) {
    if (event->type() == QEvent::WindowDeactivate) {
        SendMessage(WindowHandle(&m_cell), WM_VIDEOWND_DRAGEND, 0, 0);
    }
    return QWidget::event(event);
}

void CVideoWnd::paintEvent(QPaintEvent*) {}

LRESULT CVideoWnd::WindowProc(UINT msg, WPARAM wParam, LPARAM) {
    if (msg == kTimer && m_mouseMode != 0) SendRaw(kTimer, static_cast<uint32_t>(wParam), 0);
    return 0;
}
