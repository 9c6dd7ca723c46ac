/*
 * Shows text over whatever the parent paints: a change of text or colour through these setters
 * also updates the parent's area under the label, so that old glyphs are not left behind.
 */
#include "controls/CZTransStatic.h"

#include "platform/ui/UiLook.h"

CZTransStatic::CZTransStatic(QWidget* parent) : QLabel(parent) {
    setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground, true);
    SetTextColor(0);
}

void CZTransStatic::SetTextColor(COLORREF colour) {
    m_textColour = colour;
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, ToQColor(colour));
    setPalette(colours);
    RepaintBackground();
}

void CZTransStatic::SetWindowText(const QString& text) {
    setText(text);
    RepaintBackground();
}

void CZTransStatic::RepaintBackground() {
    if (parentWidget()) {
        parentWidget()->update(geometry());
    }
    update();
}
