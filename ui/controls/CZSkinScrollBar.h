#pragma once
// The picture scroll bar beside a report list: a channel, two arrows and a
// thumb drawn from pictures. Arrow clicks and holds give line steps (the first
// repeat 250 ms after the press, then every 50 ms, one more on release over
// the arrow), channel clicks give page steps towards the pointer, and the
// thumb drags the list. It scrolls its owner list (whose scroll bar it is) or,
// without an owner, sends WM_HSCROLL / WM_VSCROLL to its parent.
#include "common/WinTypes.h"
#include "controls/SkinScrollTrack.h"
#include "platform/ui/WindowConstants.h"

#include <QImage>
#include <QScrollBar>
#include <QTimer>

#include <string>

class CZListCtrl;

class CZSkinScrollBar : public QScrollBar {
public:
    CZSkinScrollBar(Qt::Orientation orientation, QWidget* parent);
    ~CZSkinScrollBar() override;

    void SetOwnerList(CZListCtrl* list);

    // Pictures by skin name: channel, first arrow (left/up), thumb, second
    // arrow (right/down). Each piece takes its picture's size.
    void SetImages(const std::string& channel, const std::string& firstArrow, const std::string& thumb,
                   const std::string& secondArrow);
    // The bar's thickness: its pictures' width (vertical) or height (horizontal).
    int Thickness() const;

    // The offset of the thumb's near edge from the bar's near edge.
    int ThumbPosition() const { return m_track.thumbPos; }
    bool ThumbShown() const { return m_track.ThumbShown(); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void sliderChange(SliderChange change) override;

private:
    int Along(const QPoint& point) const;
    void RefreshState();
    void UpdateThumb();
    // Sends one scroll step (SB_LINEUP ... SB_PAGEDOWN) and updates the thumb.
    void Step(WPARAM code);
    void OnRepeatDelay();
    void OnRepeat();

    CZListCtrl* m_owner = nullptr;
    SkinScrollTrack m_track;
    QImage m_channel;
    QImage m_firstArrow;
    QImage m_thumb;
    QImage m_secondArrow;
    bool m_firstPressed = false;
    bool m_thumbPressed = false;
    bool m_secondPressed = false;
    QTimer m_repeatDelay;  // 250 ms after an arrow press
    QTimer m_repeat;       // then a line step every 50 ms
};
