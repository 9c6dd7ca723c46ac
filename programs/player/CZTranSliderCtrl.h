#pragma once
// The player's position slider: its channel shows the window's background as
// it was under the control when first painted (taken again only when the
// control's size changes), with a sunken edge; the tics part, when it has
// tics, is red; its thumb is a round knob, lighter grey while pressed; its tip
// is the player's time text (its position when the player has none). A press
// takes the knob to the place pressed.
#include <functional>
#include <string>

#include <QPixmap>
#include <QSlider>

class CZTranSliderCtrl : public QSlider {
public:
    explicit CZTranSliderCtrl(QWidget* parent = nullptr);

    // Where the tip text comes from; an empty answer shows the position.
    void SetTipSource(std::function<std::wstring()> source) { m_tipSource = std::move(source); }
    std::wstring TipText() const;
    // The copy of the parent's background the channel shows (null before the first paint).
    QRect KnobRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    // A press anywhere on the channel takes the knob there, and it follows
    // the mouse until the release (the player seeks as it moves).
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int ValueAt(int x) const;
    void CopyParentBackground();
    void PaintTics(QPainter& painter) const;

    std::function<std::wstring()> m_tipSource;
    QPixmap m_background;
};
