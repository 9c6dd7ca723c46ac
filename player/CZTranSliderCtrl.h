#pragma once
// The player's position slider: the window's background shows through its
// channel, its thumb is a round knob, and its tip is the player's time text
// (its position when the player has none). A press takes the knob to the
// place pressed.
#include <functional>
#include <string>

#include <QSlider>

class CZTranSliderCtrl : public QSlider {
public:
    explicit CZTranSliderCtrl(QWidget* parent = nullptr);

    // Where the tip text comes from; an empty answer shows the position.
    void SetTipSource(std::function<std::wstring()> source) { m_tipSource = std::move(source); }
    std::wstring TipText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    // A press anywhere on the channel takes the knob there, and it follows
    // the mouse until the release (the player seeks as it moves).
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QRect KnobRect() const;
    int ValueAt(int x) const;

    std::function<std::wstring()> m_tipSource;
};
