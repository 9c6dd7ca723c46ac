/*
 * Paints the dialog's face in two layers, a full background and then an optional strip. The
 * setters store colours and geometry and call update(), so the next paint event does the drawing,
 * not the setter.
 */
#include "player/CZDialogEx.h"

#include "controls/PlayerPalette.h"
#include "platform/ui/UiLook.h"

#include <QPainter>

// The dialog's template number, kept so a dialog can find its controls by id.
constexpr int kPlayerTemplate = 2000;

CZDialogEx::CZDialogEx(QWidget* parent)
    : CZDialog(kPlayerTemplate, parent),
      m_background(Palette::kPlayerFace),
      m_stripColour(Palette::kPlayerControlStrip) {}

void CZDialogEx::SetBackgroundColor(COLORREF colour) {
    m_background = colour;
    update();
}

void CZDialogEx::SetStrip(bool on, const QRect& strip, COLORREF colour) {
    m_stripOn = on;
    m_strip = strip;
    m_stripColour = colour;
    update();
}

void CZDialogEx::SetCaption(const std::wstring& caption) { setWindowTitle(QString::fromStdWString(caption)); }

void CZDialogEx::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), ToQColor(m_background));
    // Must follow the background fill, which covers the whole rectangle and would hide the strip.
    if (m_stripOn) painter.fillRect(m_strip, ToQColor(m_stripColour));
}
