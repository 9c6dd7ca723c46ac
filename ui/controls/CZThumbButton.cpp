/*
 * Turns mouse drags on the thumb into moves of its slider. Press, move and release share
 * m_lastCursor: each captured move hands the slider the step from the last point to the present
 * one, and the release reports the final step. Moves without a captured left press leave the
 * slider alone.
 */
#include "controls/CZThumbButton.h"

#include "controls/CZImgSliderCtrl.h"

#include <QMouseEvent>

namespace {
POINT ScreenPoint(const QMouseEvent* event) {
    // Screen coordinates, because the thumb moves under the cursor and would shift its own local
    // ones.
    const QPoint p = event->globalPosition().toPoint();
    return POINT{p.x(), p.y()};
}
}  // namespace

CZThumbButton::CZThumbButton(CZImgSliderCtrl* slider) : CImgButton(12, slider), m_slider(slider) {}

void CZThumbButton::showEvent(QShowEvent* event) {
    if (accessibleName().isEmpty()) setAccessibleName(m_slider->accessibleName());
    CImgButton::showEvent(event);
}

void CZThumbButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        m_captured = true;
        m_slider->SetDragging(true);
        m_lastCursor = ScreenPoint(event);
    }
    // The image button's own press report is not wanted for a thumb.
    QAbstractButton::mousePressEvent(event);
}

void CZThumbButton::mouseMoveEvent(QMouseEvent* event) {
    if (m_captured) {
        const POINT now = ScreenPoint(event);
        m_slider->MoveThumb(m_lastCursor, now, TRUE);
        m_lastCursor = now;
    }
    QAbstractButton::mouseMoveEvent(event);
}

void CZThumbButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        m_slider->SetDragging(false);
        if (m_captured) {
            // The flag and m_lastCursor are settled before the call, so the drag is already over
            // here when OnThumbReleased runs.
            m_captured = false;
            const POINT now = ScreenPoint(event);
            const POINT from = m_lastCursor;
            m_lastCursor = now;
            m_slider->OnThumbReleased(from, now);
        }
    }
    CImgButton::mouseReleaseEvent(event);
}
