/*
 * Draws and drives a horizontal slider by itself instead of leaving it to the widget style.
 * Painting goes from back to front: the saved parent background, the tics, the channel, then the
 * knob. KnobRect turns the value into a pixel position and ValueAt turns a mouse position back
 * into a value, so both must use the same travel, the width less one knob. Mouse handling goes
 * through setSliderDown and setValue, whose signals tell the owner about a drag and each new
 * value.
 */
#include "player/CZTranSliderCtrl.h"

#include <algorithm>

#include "palette/PlayerPalette.h"
#include "platform/ui/UiLook.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace {
constexpr int kKnobSize = 12;
}  // namespace

CZTranSliderCtrl::CZTranSliderCtrl(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
    // It paints its whole face itself, from the copy of the parent's background.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
    // Leaves at least two pixels above and below the knob, where the tics are drawn.
    setMinimumHeight(kKnobSize + 4);
}

std::wstring CZTranSliderCtrl::TipText() const {
    std::wstring text = m_tipSource ? m_tipSource() : std::wstring();
    return text.empty() ? std::to_wstring(value()) : text;
}

QRect CZTranSliderCtrl::KnobRect() const {
    int span = maximum() - minimum();
    int travel = width() - kKnobSize;
    // An empty range would divide by zero, so the knob then rests at the left. For 0 to 100 in a
    // width of 212 the travel is 200, and value 25 gives x = 50.
    int x = span > 0 ? (value() - minimum()) * travel / span : 0;
    return QRect(x, (height() - kKnobSize) / 2, kKnobSize, kKnobSize);
}

void CZTranSliderCtrl::CopyParentBackground() {
    // A new pixmap has undefined contents, hence the fill; without a parent it stays transparent.
    // Its size is what paintEvent compares to decide whether a new copy is due.
    m_background = QPixmap(size());
    m_background.fill(Qt::transparent);
    QWidget* parent = parentWidget();
    if (parent == nullptr) return;
    // The parent alone, without its controls: what lies under this one.
    parent->render(&m_background, QPoint(), QRegion(geometry()), QWidget::DrawWindowBackground);
}

void CZTranSliderCtrl::PaintTics(QPainter& painter) const {
    if (tickPosition() == NoTicks) return;
    const int span = maximum() - minimum();
    // Never below 1, or the loop over the tics would not advance.
    const int interval = tickInterval() > 0 ? tickInterval() : std::max(1, pageStep());
    const int travel = width() - kKnobSize;
    const int knobTop = (height() - kKnobSize) / 2;
    QRect above(0, 0, width(), knobTop);
    QRect below(0, knobTop + kKnobSize, width(), height() - knobTop - kKnobSize);
    const bool up = tickPosition() & TicksAbove;
    const bool down = tickPosition() & TicksBelow;
    if (up) painter.fillRect(above, ToQColor(Palette::kPlayerSliderTics));
    if (down) painter.fillRect(below, ToQColor(Palette::kPlayerSliderTics));
    painter.setPen(ToQColor(Palette::kPlayerControlStrip));
    for (int v = minimum(); span > 0 && v <= maximum(); v += interval) {
        // Half a knob is added so that a tic lines up with the knob's centre at that value: with
        // travel 200 over 0 to 100, value 5 stands at 6 + 10 = 16.
        const int x = kKnobSize / 2 + (v - minimum()) * travel / span;
        if (up) painter.drawLine(x, above.top(), x, above.bottom());
        if (down) painter.drawLine(x, below.top(), x, below.bottom());
    }
}

void CZTranSliderCtrl::paintEvent(QPaintEvent*) {
    if (m_background.size() != size()) CopyParentBackground();
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_background);
    PaintTics(painter);
    // The channel with a sunken edge: shadow above and left, light below and right.
    const int middle = height() / 2;
    // Reaches two pixels past the knob's centre at either end: at width 212 it covers 4 to 207,
    // while the centre moves from 6 to 206.
    const QRect channel(kKnobSize / 2 - 2, middle - 3, width() - kKnobSize + 4, 6);
    painter.fillRect(channel.adjusted(1, 1, -1, -1), ToQColor(Palette::kPlayerSliderChannel));
    painter.setPen(ToQColor(Palette::kPlayerSliderEdgeShadow));
    painter.drawLine(channel.topLeft(), channel.topRight());
    painter.drawLine(channel.topLeft(), channel.bottomLeft());
    painter.setPen(ToQColor(Palette::kPlayerSliderEdgeLight));
    painter.drawLine(channel.bottomLeft(), channel.bottomRight());
    painter.drawLine(channel.topRight(), channel.bottomRight());
    // Turned on only now, so that the straight edges above stay sharp and just the round knob is
    // smoothed.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ToQColor(isSliderDown() ? Palette::kPlayerSliderKnobPressed : Palette::kPlayerSliderKnob));
    painter.drawEllipse(KnobRect());
}

bool CZTranSliderCtrl::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        QToolTip::showText(help->globalPos(), QString::fromStdWString(TipText()), this);
        return true;
    }
    return QSlider::event(event);
}

int CZTranSliderCtrl::ValueAt(int x) const {
    const int travel = std::max(1, width() - kKnobSize);
    // Half a knob is taken off so the knob's centre lands under the mouse. At width 212 and range
    // 0 to 100, x = 56 gives offset 50 and value 25; positions beyond the ends give the minimum or
    // maximum. A travel of at least 1 keeps the clamp and the division valid in a very narrow
    // control.
    const int offset = std::clamp(x - kKnobSize / 2, 0, travel);
    return minimum() + (maximum() - minimum()) * offset / travel;
}

void CZTranSliderCtrl::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QSlider::mousePressEvent(event);
    // Comes before setValue so that sliderPressed reaches listeners ahead of the first
    // valueChanged of the drag.
    setSliderDown(true);
    setValue(ValueAt(int(event->position().x())));
    event->accept();
}

void CZTranSliderCtrl::mouseMoveEvent(QMouseEvent* event) {
    if (!isSliderDown()) return QSlider::mouseMoveEvent(event);
    setValue(ValueAt(int(event->position().x())));
    event->accept();
}

void CZTranSliderCtrl::mouseReleaseEvent(QMouseEvent* event) {
    if (!isSliderDown()) return QSlider::mouseReleaseEvent(event);
    setSliderDown(false);
    event->accept();
}
