/*
 * Runs a main window without a system frame, so the picture sizes gathered once in m_metrics drive
 * painting, hit testing and the place of the host view alike. A left press sizes or moves the
 * window, or toggles maximise on a double click, while the caption buttons act on release.
 * Closing, however it is asked for, goes through closeEvent, which destroys the view before it
 * reports the close. The shared locked flag diverts presses, minimising and closing to
 * PromptUnlock, which clears the flag once the operator has passed.
 */
#include "client/frame/CMainFrame.h"

#include "controls/SkinImage.h"
#include "controls/SkinLook.h"
#include "language/IZLanguage.h"
#include "platform/Clock.h"
#include "platform/ui/OutermostLoop.h"
#include "platform/ui/SkinnedWindow.h"
#include "platform/ui/UiLook.h"
#include "platform/ui/WindowConstants.h"
#include "platform/ui/WindowMessage.h"
#include "platform/ui/WindowResize.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyleHints>
#include <QWindowStateChangeEvent>

CMainFrame::CMainFrame(Services services, CChildView::Services viewServices) : m_services(std::move(services)) {
    // Closing does not delete the frame, so closeEvent can still use its members after the view is
    // destroyed.
    setAttribute(Qt::WA_DeleteOnClose, false);
    MakeFrameless(this);
    setMouseTracking(true);
    LoadPictures();
    m_captionFont = MakeFont("宋体", 12);
    // The view is a Qt child of the frame and also held by a unique_ptr. The member is destroyed
    // before QWidget's destructor deletes the remaining children, so the view is deleted once.
    m_view = std::make_unique<CChildView>(std::move(viewServices), this);
    m_view->setMouseTracking(true);
    const QScreen* screen = QApplication::primaryScreen();
    // Without a primary screen the minimum size is worked out from a 1024 by 768 area.
    const QRect work = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const SIZE minimum = MinimumFrameSize(work.width(), work.height());
    setMinimumSize(minimum.cx, minimum.cy);
}

// Destroy returns at once on a second call, so it may already have run in closeEvent.
CMainFrame::~CMainFrame() {
    if (m_view) m_view->Destroy();
}

// Fills m_metrics from the loaded pictures, so another skin with other sizes moves the buttons and
// borders with it. The left and right title pictures are local because only their sizes are used;
// paintEvent tiles the middle picture over the whole width.
void CMainFrame::LoadPictures() {
    QImage titleLeft, titleRight;
    LoadSkinImage("realtime\\cu_title_left.jpg", titleLeft);
    LoadSkinImage("realtime\\cu_title_mid.jpg", m_titleMid);
    LoadSkinImage("realtime\\cu_title_right.jpg", titleRight);
    LoadSkinImage("realtime\\cu_title_ico_neutral.jpg", m_icon);
    LoadSkinImage("realtime\\cu_title_close.jpg", m_close);
    LoadSkinImage("realtime\\cu_sel_title_close.jpg", m_closeHot);
    LoadSkinImage("realtime\\cu_title_max.jpg", m_max);
    LoadSkinImage("realtime\\cu_sel_title_max.jpg", m_maxHot);
    LoadSkinImage("realtime\\cu_title_restore.jpg", m_restore);
    LoadSkinImage("realtime\\cu_sel_title_restore.jpg", m_restoreHot);
    LoadSkinImage("realtime\\cu_title_min.jpg", m_min);
    LoadSkinImage("realtime\\cu_sel_title_min.jpg", m_minHot);
    LoadSkinImage("realtime\\cu_frame_border_left.jpg", m_leftBorder);
    LoadSkinImage("realtime\\cu_frame_border_right.jpg", m_rightBorder);
    LoadSkinImage("realtime\\cu_frame_border_bottom.jpg", m_bottomBorder);
    m_metrics.titleLeftWidth = titleLeft.width();
    m_metrics.titleLeftHeight = titleLeft.height();
    m_metrics.titleMidHeight = m_titleMid.height();
    m_metrics.titleRightWidth = titleRight.width();
    m_metrics.titleRightHeight = titleRight.height();
    m_metrics.iconWidth = m_icon.width();
    m_metrics.closeWidth = m_close.width();
    m_metrics.closeHeight = m_close.height();
    m_metrics.maxWidth = m_max.width();
    m_metrics.minWidth = m_min.width();
    m_metrics.leftBorderWidth = m_leftBorder.width();
    m_metrics.rightBorderWidth = m_rightBorder.width();
    m_metrics.bottomBorderHeight = m_bottomBorder.height();
}

// A maximised or minimised frame has no edges to drag, so it answers HTNOWHERE and the press and
// cursor code offer no resizing.
int CMainFrame::HitTest(int x, int y) const {
    if (isMaximized() || isMinimized()) return HTNOWHERE;
    return FrameHitTest(m_metrics, width(), height(), x, y);
}

void CMainFrame::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const RECT r = HostViewRect(m_metrics, width(), height());
    // A window smaller than its borders would give a negative size, hence the clamp to 0.
    m_view->setGeometry(r.left, r.top, std::max(0, r.right - r.left), std::max(0, r.bottom - r.top));
}

void CMainFrame::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int W = width(), H = height();
    TileAcross(painter, m_titleMid, 0, 0, W);
    painter.drawImage(m_metrics.titleLeftWidth + 5, 2, m_icon);
    painter.setFont(m_captionFont);
    painter.setPen(ToQColor(m_captionColour));
    // drawText takes the baseline, so the font's ascent is added to put the top of the text 8
    // pixels down.
    painter.drawText(QPoint(m_metrics.iconWidth + 15, 8 + QFontMetrics(m_captionFont).ascent()), windowTitle());
    const RECT close = CloseButtonRect(m_metrics, W);
    painter.drawImage(close.left, close.top, m_hover == CaptionButton::Close ? m_closeHot : m_close);
    const RECT max = MaxButtonRect(m_metrics, W);
    const bool hotMax = m_hover == CaptionButton::MaxRestore;
    // Two choices in one: the window state picks restore or maximise, then the hover state picks
    // the hot or the plain picture.
    painter.drawImage(max.left, max.top,
                      isMaximized() ? (hotMax ? m_restoreHot : m_restore) : (hotMax ? m_maxHot : m_max));
    const RECT min = MinButtonRect(m_metrics, W);
    painter.drawImage(min.left, min.top, m_hover == CaptionButton::Minimise ? m_minHot : m_min);
    TileDown(painter, m_leftBorder, 0, m_metrics.titleLeftHeight, H);
    TileDown(painter, m_rightBorder, W - m_metrics.rightBorderWidth, m_metrics.titleRightHeight, H);
    TileAcross(painter, m_bottomBorder, H - m_metrics.bottomBorderHeight, m_metrics.leftBorderWidth,
               W - m_metrics.rightBorderWidth);
}

void CMainFrame::RefreshCaption() {
    const RECT r = CaptionTextRect(m_metrics, width());
    update(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top));
}

// Repaints only when the hovered button changes, not on every mouse move. The strip covers the
// taller of the title and the close button with 3 pixels above it: a title of 24 and a button of
// 22 give max(24, 25) = 25.
void CMainFrame::UpdateHover(const QPoint& point) {
    const CaptionButton hover = CaptionButtonAt(m_metrics, width(), point.x(), point.y());
    if (hover != m_hover) {
        m_hover = hover;
        update(0, 0, width(), std::max(m_metrics.titleMidHeight, 3 + m_metrics.closeHeight));
    }
}

// Reads the real pointer position, because the pointer may have moved without mouse events
// reaching the frame while a modal window was open.
void CMainFrame::RefreshCaptionButtons() { UpdateHover(mapFromGlobal(QCursor::pos())); }

void CMainFrame::mouseMoveEvent(QMouseEvent* event) {
    UpdateHover(event->position().toPoint());
    setCursor(CursorOfHit(HitTest(event->position().toPoint().x(), event->position().toPoint().y())));
    QWidget::mouseMoveEvent(event);
}

// The buttons move with the window width, so the old hover no longer fits and is dropped first.
void CMainFrame::ToggleMaximise() {
    m_hover = CaptionButton::None;
    if (isMaximized()) {
        showNormal();
    } else {
        showMaximized();
    }
}

// The order of the checks matters: the lock comes before everything, caption buttons are left to
// the release, and resize edges win over the title bar they overlap.
void CMainFrame::mousePressEvent(QMouseEvent* event) {
    if (IsLocked()) {
        PromptUnlock();
        return;
    }
    if (event->button() != Qt::LeftButton) return;
    const QPoint p = event->position().toPoint();
    if (CaptionButtonAt(m_metrics, width(), p.x(), p.y()) != CaptionButton::None) return;
    if (StartWindowResize(this, EdgesOfHit(HitTest(p.x(), p.y())), event->globalPosition().toPoint())) return;
    // Qt's default double click handler calls mousePressEvent, so the second press arrives here
    // and is timed by hand. With an interval of 400 ms, title presses at ticks 5000 and 5300
    // differ by 300 and toggle the window. Zero means no earlier press; resetting to it keeps a
    // third press from pairing with the second.
    const uint32_t previous = m_lastClick;
    m_lastClick = SystemClock().TickMs();
    const bool inTitle = p.y() >= 0 && p.y() < m_metrics.titleMidHeight;
    if (previous != 0 &&
        TickDiff(m_lastClick, previous) <=
            static_cast<uint32_t>(QGuiApplication::styleHints()->mouseDoubleClickInterval()) &&
        inTitle) {
        m_lastClick = 0;
        ToggleMaximise();
        return;
    }
    if (isMaximized() || !inTitle) return;
    ArmWindowMove(this, event->globalPosition().toPoint());
}

// Each button clears m_lastClick, so a title press before the button and one after it do not count
// as a double click.
void CMainFrame::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const QPoint p = event->position().toPoint();
    switch (CaptionButtonAt(m_metrics, width(), p.x(), p.y())) {
    case CaptionButton::Close:
        m_hover = CaptionButton::None;
        m_lastClick = 0;
        close();
        break;
    case CaptionButton::MaxRestore:
        m_lastClick = 0;
        ToggleMaximise();
        break;
    case CaptionButton::Minimise:
        m_hover = CaptionButton::None;
        m_lastClick = 0;
        if (IsLocked()) {
            PromptUnlock();
        } else {
            showMinimized();
        }
        break;
    case CaptionButton::None:
        break;
    }
}

// ToggleLock must run while the flag is still set: it reads the flag to choose its unlock branch,
// and would lock again if the flag were cleared first. Without an unlock service, or when it
// answers false, nothing changes.
bool CMainFrame::PromptUnlock() {
    if (!m_services.unlock || !m_services.unlock(this)) return false;
    RefreshCaptionButtons();
    m_view->ToggleLock();
    if (m_services.flags) m_services.flags->locked = 0;
    return true;
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    if (InsideNestedLoop()) {
        // A modal window's loop runs with a table's code on the stack under it:
        // the tables close (and their libraries unload) from the outermost loop.
        event->ignore();
        PostToOutermostLoop(m_uiCalls.Guard([this] { close(); }));
        return;
    }
    // The exiting flag skips both the lock screen and the question, so a program-driven exit is
    // not held up.
    const bool exiting = m_services.flags && m_services.flags->exiting.load();
    if (!exiting && IsLocked()) {
        // A close while locked opens the lock screen and is not carried out.
        event->ignore();
        PromptUnlock();
        return;
    }
    if (!exiting) {
        const std::wstring text =
            m_services.language ? m_services.language->GetText(L"public", L"system_exit") : std::wstring();
        const std::wstring caption =
            m_services.language ? m_services.language->GetText(L"public", L"p_prompt") : std::wstring();
        // Any answer but 1 keeps the window open, and so does a missing message box service.
        if (!m_services.messageBox || m_services.messageBox(this, text, caption, 0x41) != 1) {
            event->ignore();
            RefreshCaptionButtons();
            return;
        }
    }
    // The view goes down first, so the closed callback runs when the tables are already closed.
    m_view->Destroy();
    event->accept();
    if (m_services.closed) m_services.closed();
}

void CMainFrame::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange) return;
    const Qt::WindowStates before = static_cast<QWindowStateChangeEvent*>(event)->oldState();
    const bool minimised = isMinimized();
    if (minimised && !m_wasMinimised) {
        if (IsLocked()) {
            // Minimising is not carried out while locked: the frame goes back
            // to the state it had, and the lock screen opens.
            const Qt::WindowStates back = before & ~Qt::WindowMinimized;
            // Posted so that the current state change finishes before another begins. For a
            // maximised frame, back is the maximised state alone. m_wasMinimised stays false on
            // this path, so the return is not reported to the tables as a restore.
            m_uiCalls.Post([this, back] {
                setWindowState(back);
                PromptUnlock();
            });
            return;
        }
        m_view->NotifySysCommand(kSysCommandMinimise);
    } else if (!minimised && m_wasMinimised) {
        m_view->NotifySysCommand(kSysCommandRestore);
        // Minimised before the idle lock came: the restore from the taskbar
        // cannot be refused here, so the lock screen opens over the frame.
        if (IsLocked()) m_uiCalls.Post([this] { PromptUnlock(); });
    }
    // Remembering the last state makes each minimise or restore reach the tables once, although
    // other state changes, such as maximising, also come through here.
    m_wasMinimised = minimised;
}
