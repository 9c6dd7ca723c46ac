/*
 * Draws and runs a frameless dialog whose title bar, borders and caption buttons are its own.
 * Mouse presses are turned into hit codes, which then start a resize, arm a move or toggle the
 * maximised state. Buttons and menu items both arrive as WM_COMMAND in WindowProc. The toggle and
 * the menu's restore command change the window state first and then call OnShowStateChanged, where
 * a derived dialog can react. The frame's measures come from the skin pictures, so painting and
 * hit testing agree on the title height and borders.
 */
#include "plugins/emap/dialogs/CZPublicDlgEx.h"

#include "controls/CWatchedWindow.h"
#include "controls/ControlPlacement.h"
#include "controls/SkinLook.h"
#include "controls/ZMenuEx.h"
#include "palette/EMapPopupPalette.h"
#include "platform/ui/SkinnedWindow.h"
#include "platform/ui/WindowConstants.h"
#include "platform/ui/WindowHandle.h"
#include "platform/ui/WindowMessages.h"
#include "platform/ui/WindowResize.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleHints>

namespace {

// Two pairs for one button: ShowMaxPictures swaps them as the window is maximised or restored.
constexpr const char* kMaxPicture = "realtime\\cu_title_max.jpg";
constexpr const char* kMaxHotPicture = "realtime\\cu_sel_title_max.jpg";
constexpr const char* kRestorePicture = "realtime\\cu_title_restore.jpg";
constexpr const char* kRestoreHotPicture = "realtime\\cu_sel_title_restore.jpg";

}  // namespace

CZPublicDlgEx::CZPublicDlgEx(int templateId, QWidget* parent)
    : CZSkinDialog(templateId, parent, 1, DragBy::TitleBar), m_closeButton(12), m_maxButton(12), m_minButton(12) {
    m_faceColour = EMapPopupPalette::kBody;
    m_captionColour = EMapPopupPalette::kCaptionText;
    setMinimumSize(kMinWidth, kMinHeight);
    m_closeButton.SetImages("realtime\\cu_title_close.jpg", "realtime\\cu_sel_title_close.jpg");
    m_maxButton.SetImages(kMaxPicture, kMaxHotPicture);
    m_minButton.SetImages("realtime\\cu_title_min.jpg", "realtime\\cu_sel_title_min.jpg");
    // The buttons are members and also Qt children. Members are destroyed before the QWidget base,
    // so they leave the parent's child list before it would delete them.
    for (CImgButton* button : {&m_closeButton, &m_maxButton, &m_minButton}) {
        button->setParent(this);
        button->hide();
    }
}

// The close text serves twice, as the menu item and as the close button's accessible name.
void CZPublicDlgEx::SetCaptionTexts(const QString& restoreText, const QString& closeText, const QString& detailText,
                                    bool centreCaption) {
    m_restoreText = restoreText;
    m_closeText = closeText;
    m_detailText = detailText;
    m_centreCaption = centreCaption;
    m_closeButton.setAccessibleName(closeText);
}

void CZPublicDlgEx::SetButtonNames(const QString& maximiseName, const QString& minimiseName) {
    m_maxButton.setAccessibleName(maximiseName);
    m_minButton.setAccessibleName(minimiseName);
}

DlgExFrame CZPublicDlgEx::Frame() const {
    return {m_skin.borderLeft.width(), m_skin.borderRight.width(), m_skin.borderBottom.height(), m_skin.title.height()};
}

// A maximised or minimised window has no sizing edges and no draggable title, so neither a resize
// nor a move can begin from it.
int CZPublicDlgEx::HitAt(const QPoint& point) const {
    if (isMaximized() || isMinimized()) return HTNOWHERE;
    return DlgExHitTest(Frame(), width(), height(), point.x(), point.y());
}

// An id other than the maximise or minimise one gives the close button.
CImgButton& CZPublicDlgEx::CaptionButton(int id) {
    if (id == kMaxButton) return m_maxButton;
    if (id == kMinButton) return m_minButton;
    return m_closeButton;
}

bool CZPublicDlgEx::OnInitDialog() {
    CZSkinDialog::OnInitDialog();
    // The x of 0 is provisional; PlaceCaptionButtons sets the real places once the three controls
    // exist.
    CreateControl(&m_closeButton, this, QRect(QPoint(0, 1), m_closeButton.size()), kCloseButton);
    CreateControl(&m_maxButton, this, QRect(QPoint(0, 1), m_maxButton.size()), kMaxButton);
    CreateControl(&m_minButton, this, QRect(QPoint(0, 1), m_minButton.size()), kMinButton);
    PlaceCaptionButtons();
    return true;
}

// Laid out from the right edge inwards: with a width of 603 and buttons 20 wide, close stands at
// 583, maximise at 563 and minimise at 543.
void CZPublicDlgEx::PlaceCaptionButtons() {
    const int closeLeft = width() - m_closeButton.width();
    m_closeButton.move(closeLeft, 1);
    m_maxButton.move(closeLeft - m_maxButton.width(), 1);
    m_minButton.move(m_maxButton.x() - m_minButton.width(), 1);
}

void CZPublicDlgEx::ShowMaxPictures(bool maximised) {
    if (maximised)
        m_maxButton.SetImages(kRestorePicture, kRestoreHotPicture);
    else
        m_maxButton.SetImages(kMaxPicture, kMaxHotPicture);
    m_maxButton.update();
}

void CZPublicDlgEx::ToggleMaximise() {
    if (isMaximized()) {
        ShowMaxPictures(false);
        showNormal();
        // Called after the state change, so an override sees the window in its new state.
        OnShowStateChanged(kStateRestored, 0);
    } else {
        ShowMaxPictures(true);
        showMaximized();
        OnShowStateChanged(kStateMaximised, 0);
    }
}

void CZPublicDlgEx::OnShowStateChanged(int, int) {}

void CZPublicDlgEx::FillCaptionMenu(ZMenuEx& menu) const {
    if (!m_detailText.isEmpty()) {
        menu.AppendMenu(MF_STRING, kMenuDetail, m_detailText.toStdWString());
        menu.AppendMenu(MF_SEPARATOR);
    }
    // Restore is offered only while minimised; a maximised window is restored by its button or a
    // double click on the title.
    if (isMinimized()) menu.AppendMenu(MF_STRING, kMenuRestore, m_restoreText.toStdWString());
    menu.AppendMenu(MF_STRING, kMenuClose, m_closeText.toStdWString());
}

void CZPublicDlgEx::ShowCaptionMenu(const QPoint& global) {
    CWatchedWindow<ZMenuEx> menu(this);
    FillCaptionMenu(*menu);
    menu->TrackPopupMenu(TPM_RIGHTBUTTON, global.x(), global.y(), WindowHandle(this));
}

LRESULT CZPublicDlgEx::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMMAND) {
        switch (LOWORD(wParam)) {
        case kCloseButton:
        case kMenuClose:
            // Goes through the virtual OnCancel, so a derived dialog decides how it closes.
            OnCancel();
            return 0;
        case kMaxButton:
            ToggleMaximise();
            return 0;
        case kMinButton:
            // Minimising does not call OnShowStateChanged, so a derived dialog hears nothing of
            // it.
            showMinimized();
            return 0;
        case kMenuRestore:
            // showNormal clears the maximised state too. A window that was maximised before it was
            // minimised therefore returns at normal size, and the button gets its maximise
            // picture.
            ShowMaxPictures(false);
            showNormal();
            OnShowStateChanged(kStateRestored, 0);
            return 0;
        default:
            break;
        }
    }
    return CZSkinDialog::WindowProc(msg, wParam, lParam);
}

void CZPublicDlgEx::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int w = width(), h = height();
    TileAcross(painter, m_skin.title, 0, 0, w);
    painter.setFont(m_captionFont);
    painter.setPen(ToQColor(m_captionColour));
    // A centred caption 103 pixels wide in a window of 603 starts at 250; otherwise the text
    // starts 10 pixels in.
    const int captionX = m_centreCaption ? (w - painter.fontMetrics().horizontalAdvance(m_captionText)) / 2 : 10;
    DrawTextAt(painter, captionX, 5, m_captionText);
    // The side borders run from under the title down to the bottom edge, and the bottom strip
    // fills the gap between them.
    TileDown(painter, m_skin.borderLeft, 0, m_skin.title.height(), h);
    TileDown(painter, m_skin.borderRight, w - m_skin.borderRight.width(), m_skin.title.height(), h);
    TileAcross(painter, m_skin.borderBottom, h - m_skin.borderBottom.height(), m_skin.borderLeft.width(),
               w - m_skin.borderRight.width());
    painter.fillRect(ContentRect(), ToQColor(m_faceColour));
}

void CZPublicDlgEx::resizeEvent(QResizeEvent* event) {
    // The buttons are placed from the right edge, so a new width moves them.
    PlaceCaptionButtons();
    update();
    CZSkinDialog::resizeEvent(event);
}

void CZPublicDlgEx::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    const bool onTitle = at.y() >= 0 && at.y() < m_skin.title.height();
    if (event->button() == Qt::RightButton) {
        if (onTitle) ShowCaptionMenu(event->globalPosition().toPoint());
        return;
    }
    if (event->button() != Qt::LeftButton) return;
    // Tested before the edges and the move, so a second press toggles the window instead of
    // starting a drag. The && keeps presses below the title from being counted.
    if (onTitle && IsSecondTitlePress()) {
        ToggleMaximise();
        return;
    }
    const int hit = HitAt(at);
    if (StartWindowResize(this, EdgesOfHit(hit), event->globalPosition().toPoint())) return;
    // Armed, not started: a move at the press would take the second press of
    // a double click. A move that starts is no first click.
    if (hit == HTCAPTION) ArmWindowMove(this, event->globalPosition().toPoint(), [this] { m_titlePressed = false; });
}

void CZPublicDlgEx::mouseMoveEvent(QMouseEvent* event) {
    // The cursor is left alone while a move is armed or a resize runs; otherwise it follows the
    // zone under the pointer.
    if (IsWindowMoveArmed(this) || IsResizingItself(this)) return;
    setCursor(CursorOfHit(HitAt(event->position().toPoint())));
}

// The skinned dialog's close picture is not this dialog's (its buttons are
// controls): a release on the face does nothing.
void CZPublicDlgEx::mouseReleaseEvent(QMouseEvent*) {}

// A double click on the title is told by the time between two presses. The
// window system's second press may come as a press (counted there) or as a
// double click alone: then it is the second press here.
void CZPublicDlgEx::mouseDoubleClickEvent(QMouseEvent* event) {
    const int y = static_cast<int>(event->position().y());
    // If the second press was already counted by mousePressEvent, m_titlePressed is false by now
    // and the window is not toggled twice.
    if (event->button() != Qt::LeftButton || y < 0 || y >= m_skin.title.height() || !m_titlePressed) return;
    m_titlePressed = false;
    ToggleMaximise();
}

// With an interval of 400 ms, presses at 0 and 300 make a pair and the flag is cleared, so one at
// 500 starts anew. Presses at 0 and 900 are no pair, and the later one becomes the new first
// press. The steady clock keeps this independent of changes to the system time.
bool CZPublicDlgEx::IsSecondTitlePress() {
    const auto now = std::chrono::steady_clock::now();
    const auto interval = std::chrono::milliseconds(QGuiApplication::styleHints()->mouseDoubleClickInterval());
    const bool second = m_titlePressed && now - m_lastTitlePress <= interval;
    m_titlePressed = !second;
    m_lastTitlePress = now;
    return second;
}

// Qt marks events from the window system as spontaneous; a close() made in code is not, and goes
// on to the base class.
void CZPublicDlgEx::closeEvent(QCloseEvent* event) {
    // The window manager's close (Alt+F4) is taken only while minimised; the
    // dialog's own buttons and its owner close it otherwise.
    if (event->spontaneous() && !isMinimized()) {
        event->ignore();
        return;
    }
    CZSkinDialog::closeEvent(event);
}

void CZPublicDlgEx::changeEvent(QEvent* event) {
    // Catches state changes that did not come through this dialog's own commands, so the button's
    // picture stays right. OnShowStateChanged is not called from here.
    if (event->type() == QEvent::WindowStateChange) ShowMaxPictures(isMaximized());
    CZSkinDialog::changeEvent(event);
}
