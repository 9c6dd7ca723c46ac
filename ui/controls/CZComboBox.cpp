/*
 * Paints a picture over the arrow that QComboBox draws, and another while the mouse is in
 * ArrowArea. The pictures are either loaded into the widget or borrowed by pointer; each setter
 * clears the other kind.
 */
#include "controls/CZComboBox.h"

#include "controls/SkinImage.h"

#include <QMouseEvent>
#include <QPainter>

// Without tracking, moves arrive only while a button is held, and mouseMoveEvent could not follow
// the hover.
CZComboBox::CZComboBox(QWidget* parent) : QComboBox(parent) { setMouseTracking(true); }

void CZComboBox::SetArrowImages(const char* arrowName, const char* hoverArrowName) {
    m_sharedArrow = nullptr;
    m_sharedHoverArrow = nullptr;
    LoadSkinImage(arrowName ? arrowName : "", m_arrow);
    LoadSkinImage(hoverArrowName ? hoverArrowName : "", m_hoverArrow);
    update();
}

void CZComboBox::ShareArrowImages(const QImage* arrow, const QImage* hoverArrow) {
    m_arrow = QImage();
    m_hoverArrow = QImage();
    // Only the pointers are kept, so the images have to outlive their use here.
    m_sharedArrow = arrow;
    m_sharedHoverArrow = hoverArrow;
    update();
}

const QImage* CZComboBox::Arrow() const {
    const QImage* picture = m_sharedArrow ? m_sharedArrow : &m_arrow;
    return picture->isNull() ? nullptr : picture;
}

const QImage* CZComboBox::HoverArrow() const {
    const QImage* picture = m_sharedHoverArrow ? m_sharedHoverArrow : &m_hoverArrow;
    return picture->isNull() ? nullptr : picture;
}

QRect CZComboBox::ArrowArea() const {
    // Both corners are included: with a width of 100 and an arrow width of 16, x runs from 82 to
    // 99.
    return QRect(QPoint(width() - m_arrowWidth - 2, 2), QPoint(width() - 1, height() - 1));
}

void CZComboBox::paintEvent(QPaintEvent* event) {
    QComboBox::paintEvent(event);
    const QImage* picture = m_hot ? HoverArrow() : Arrow();
    // With no picture, the arrow drawn by QComboBox stays visible.
    if (picture) {
        QPainter painter(this);
        painter.drawImage(width() - m_arrowWidth - 2, 1, *picture);
    }
}

void CZComboBox::mouseMoveEvent(QMouseEvent* event) {
    const int hot = ArrowArea().contains(event->position().toPoint()) ? 1 : 0;
    if (hot != m_hot) {
        m_hot = hot;
        update();
    }
    QComboBox::mouseMoveEvent(event);
}

void CZComboBox::leaveEvent(QEvent* event) {
    m_hot = 0;
    update();
    QComboBox::leaveEvent(event);
}
