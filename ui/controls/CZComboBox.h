#pragma once
// A combo box over whose drop-down arrow a skin picture is drawn, with a second
// picture while the mouse is over the arrow. Without pictures it looks plain.
#include <QComboBox>
#include <QImage>

class CZComboBox : public QComboBox {
public:
    explicit CZComboBox(QWidget* parent = nullptr);

    void SetArrowImages(const char* arrowName, const char* hoverArrowName);
    // Pictures owned by the caller, who keeps them alive.
    void ShareArrowImages(const QImage* arrow, const QImage* hoverArrow);
    bool IsHot() const { return m_hot != 0; }
    QRect ArrowArea() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    const QImage* Arrow() const;
    const QImage* HoverArrow() const;

    int m_arrowWidth = 16;  // the width of a scroll-bar arrow
    int m_hot = 0;
    QImage m_arrow;
    QImage m_hoverArrow;
    const QImage* m_sharedArrow = nullptr;
    const QImage* m_sharedHoverArrow = nullptr;
};
