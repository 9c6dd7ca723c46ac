#pragma once
// The owner-drawn check box: a 13 x 13 box drawn in code, a highlight while the
// mouse is over it, its own check state toggled by a left-button release over
// it, and WM_CHECKBOX_CLICKED to its parent after every left-button release,
// followed by WM_COMMAND BN_CLICKED when the release made a click.
// The space bar does nothing.
#include "common/WinTypes.h"
#include "controls/COwnerDrawButton.h"
#include "palette/Palette.h"
#include "platform/ui/WindowConstants.h"

class CZCheckBox : public COwnerDrawButton {
public:
    explicit CZCheckBox(QWidget* parent = nullptr);

    void SetCheck(int state);
    int GetCheck() const { return m_check; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void DrawHoverLook(QPainter& painter, const QRect& interior) const;
    bool ShowsMark() const;

    int m_check = 0;
    int m_pressed = 0;
    int m_stateAtPress = 0;
    COLORREF m_boxColour;
    COLORREF m_markColour = Palette::kCheckMark;
};
