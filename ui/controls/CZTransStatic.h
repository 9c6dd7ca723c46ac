#pragma once
// A static text with a transparent background in a colour of its own: its
// parent repaints the area under it whenever its text or colour changes, so
// it can stand on pictures.
#include "common/WinTypes.h"

#include <QLabel>

class CZTransStatic : public QLabel {
public:
    explicit CZTransStatic(QWidget* parent = nullptr);

    void SetTextColor(COLORREF colour);
    COLORREF GetTextColor() const { return m_textColour; }
    void SetWindowText(const QString& text);

private:
    void RepaintBackground();

    COLORREF m_textColour = 0;
};
