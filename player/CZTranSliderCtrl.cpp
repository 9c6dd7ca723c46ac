/*
 * Draws a horizontal slider with its own channel and round knob, and turns mouse positions into
 * values. A left press marks the slider as down and jumps to the value under the pointer, moves
 * follow while it is down, and the release ends the drag. Painting and mouse handling share one
 * geometry, the width less one knob, so a change to KnobRect needs the matching change in ValueAt.
 */
#include "player/CZTranSliderCtrl.h"

#include <algorithm>

#include "controls/PlayerPalette.h"
#include "platform/ui/UiLook.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace {
constexpr int kKnobSize = 12;
}  // namespace

CZTranSliderCtrl::CZTranSliderCtrl(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
    // No background of its own: the dialog's strip shows through.
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    setMinimumHeight(kKnobSize + 4);
}

std::wstring CZTranSliderCtrl::TipText() const {
    std::wstring text = m_tipSource ? m_tipSource() : std::wstring();
    // Without a source, or when it returns nothing, the tip shows the plain value.
    return text.empty() ? std::to_wstring(value()) : text;
}

QRect CZTranSliderCtrl::KnobRect() const {
    int span = maximum() - minimum();
    int travel = width() - kKnobSize;
    // With a width of 112 the knob travels 100, so value 25 of 0 to 100 sits at x = 25. An empty
    // range would divide by zero and puts the knob at the left.
    int x = span > 0 ? (value() - minimum()) * travel / span : 0;
    return QRect(x, (height() - kKnobSize) / 2, kKnobSize, kKnobSize);
}

void CZTranSliderCtrl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A sunken channel: a dark line over a light one.
    int middle = height() / 2;
    QRect channel(kKnobSize / 2, middle - 2, width() - kKnobSize, 4);
    painter.fillRect(channel, ToQColor(Palette::kPlayerSliderChannel));
    painter.setPen(ToQColor(Palette::kPlayerControlStrip));
    painter.drawLine(channel.topLeft(), channel.topRight());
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
    // At least 1, because a widget no wider than the knob would otherwise divide by zero.
    const int travel = std::max(1, width() - kKnobSize);
    // Half a knob is taken off so that the knob's centre lands under the pointer: at width 112, x
    // = 31 gives offset 25.
    const int offset = std::clamp(x - kKnobSize / 2, 0, travel);
    return minimum() + (maximum() - minimum()) * offset / travel;
}

void CZTranSliderCtrl::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QSlider::mousePressEvent(event);
    // Comes before the value, so listeners hear of the press before the change.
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
