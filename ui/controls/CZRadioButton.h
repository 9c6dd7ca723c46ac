#pragma once
// The owner-drawn radio button: a 13 x 13 circle drawn pixel by pixel, a
// highlight ring while the mouse is over it or it is pressed, its own check
// state set by a left-button release over it, which unchecks every other
// CZRadioButton of its dialog group. The parent gets the ordinary click
// (WM_COMMAND BN_CLICKED) only, before the state changes; the space bar does
// nothing.
#include "common/WinTypes.h"
#include "controls/COwnerDrawButton.h"
#include "palette/Palette.h"
#include "platform/ui/WindowConstants.h"

class CZRadioButton : public COwnerDrawButton {
public:
    explicit CZRadioButton(QWidget* parent = nullptr);

    void SetCheck(int state);
    int GetCheck() const { return m_check != 0 ? 1 : 0; }
    void SetBkColor(COLORREF colour) { m_background = colour; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void UncheckGroup();

    int m_check = 0;
    COLORREF m_background = Palette::kButtonFace;
};
