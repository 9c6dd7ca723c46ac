/*
 * Draws a frameless dialog's skin and does by hand the work of a window frame. Presses are sorted
 * into close picture, drag area and the rest; moving the pointer sets m_closeState, which
 * paintEvent passes on to the frame drawing. Client area and dialog size are converted into each
 * other by the same frame margins, so layout and painting agree.
 */
#include "controls/CZSkinDialog.h"

#include "controls/SkinLook.h"
#include "platform/ui/SkinnedWindow.h"

#include <QMouseEvent>
#include <QPainter>

CZSkinDialog::CZSkinDialog(int templateId, QWidget* parent, int closeTop, DragBy dragBy)
    : CZDialog(templateId, parent), m_captionFont(SkinFont(13)), m_closeTop(closeTop), m_dragBy(dragBy) {
    MakeFrameless(this);
    // Without tracking, Qt sends moves just while a button is down, and the close picture would
    // not react to hovering.
    setMouseTracking(true);
    SetKeyPreview(this, SwallowReturnAndEscape);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, ToQColor(m_faceColour));
    setPalette(colours);
    const QMargins frame = m_skin.FrameMargins();
    resize(frame.left() + frame.right() + 300, frame.top() + frame.bottom() + 200);
}

void CZSkinDialog::SetCaptionText(const QString& caption) {
    m_captionText = caption;
    setWindowTitle(caption);
    update();
}

QRect CZSkinDialog::GetClientArea() const { return rect().marginsRemoved(m_skin.FrameMargins()); }

void CZSkinDialog::SetClientSize(int width, int height) {
    const QMargins frame = m_skin.FrameMargins();
    resize(width + frame.left() + frame.right(), height + frame.top() + frame.bottom());
}

QRect CZSkinDialog::CloseRect() const {
    const QImage& close = m_skin.close;
    return QRect(width() - close.width() - 3, m_closeTop, close.width(), close.height());
}

void CZSkinDialog::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(GetClientArea(), ToQColor(m_faceColour));
    const QRect close = CloseRect();
    m_skin.PaintFrame(painter, width(), height(), close.topLeft(), m_closeState == 1);
    painter.setFont(m_captionFont);
    painter.setPen(ToQColor(m_captionColour));
    DrawTextAt(painter, 10, 5, m_captionText);
}

void CZSkinDialog::SetCloseState(int state) {
    if (state != m_closeState) {
        m_closeState = state;
        update(CloseRect());
    }
}

void CZSkinDialog::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (event->button() != Qt::LeftButton) {
        CZDialog::mousePressEvent(event);
        return;
    }
    // Tested before the drag area, so a press on the close picture does not start a move.
    if (CloseRect().contains(at)) {
        m_closePressed = true;
        return;
    }
    const bool onTitle = at.y() < m_skin.title.height();
    if (m_dragBy == DragBy::Face || onTitle) {
        ArmWindowMove(this, event->globalPosition().toPoint());
    }
}

void CZSkinDialog::mouseMoveEvent(QMouseEvent* event) {
    SetCloseState(CloseRect().contains(event->position().toPoint()) ? 1 : 0);
    CZDialog::mouseMoveEvent(event);
}

void CZSkinDialog::mouseReleaseEvent(QMouseEvent* event) {
    const bool pressedClose = m_closePressed;
    // Cleared by any button's release, so a press on the picture followed by a release elsewhere
    // is forgotten and cannot close the dialog later.
    m_closePressed = false;
    if (event->button() == Qt::LeftButton && pressedClose && CloseRect().contains(event->position().toPoint())) {
        // Reset before OnCancel so that a dialog shown again does not start with the hover look.
        SetCloseState(0);
        OnCancel();
        return;
    }
    CZDialog::mouseReleaseEvent(event);
}

void CZSkinDialog::leaveEvent(QEvent* event) {
    // Moves stop once the pointer is outside, so the hover state has to be dropped here.
    SetCloseState(0);
    CZDialog::leaveEvent(event);
}
