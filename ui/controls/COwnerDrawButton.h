#pragma once
// What the owner-drawn check box and radio button share: their button style,
// the hover highlight and a space bar that does nothing (only a mouse release
// changes their state), and their clicks reported to the parent as
// WM_COMMAND BN_CLICKED.
#include "common/WinTypes.h"

#include <QAbstractButton>

class COwnerDrawButton : public QAbstractButton {
public:
    COwnerDrawButton(QWidget* parent, DWORD style);

    void SetButtonStyle(DWORD style) {
        m_style = style;
        update();
    }
    DWORD GetButtonStyle() const { return m_style; }
    bool IsHot() const { return m_hot != 0; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

    int m_hot = 0;
    DWORD m_style;
};
