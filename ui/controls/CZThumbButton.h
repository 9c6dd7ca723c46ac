#pragma once
// The thumb of the picture slider: an image button that holds the mouse while
// pressed and moves its slider's thumb with the cursor.
#include "common/WinTypes.h"
#include "controls/CImgButton.h"

class CZImgSliderCtrl;

class CZThumbButton : public CImgButton {
public:
    explicit CZThumbButton(CZImgSliderCtrl* slider);


protected:
    // The thumb is named after its slider (set before the slider shows).
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    CZImgSliderCtrl* m_slider;
    bool m_captured = false;
    POINT m_lastCursor{};  // screen coordinates
};
