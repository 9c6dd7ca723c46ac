#pragma once
// The edit box of the system's pages: may refuse a fixed set of punctuation as
// it is typed (pasting is not filtered), keeps its text within its text limit
// counted in bytes (UTF-8 here, the system's narrow text), puts the caret at
// the start when it gets the focus, and owns a tooltip control for its owner.
#include "common/WinTypes.h"
#include "controls/CToolTipCtrl.h"

#include <QLineEdit>

class CZEdit : public QLineEdit {
public:
    explicit CZEdit(QWidget* parent = nullptr);

    // Text limit in bytes; 1024 or more is never enforced in bytes.
    void SetLimitText(UINT limit);
    UINT GetLimitText() const { return m_limit; }

    static const wchar_t kRefusedCharacters[];

    int m_refuseChars = 0;   // 1: typed characters of the refused list are dropped
    CToolTipCtrl m_toolTip;  // tools are added by the owner

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void KeepWithinByteLimit();

    UINT m_limit = 30000;  // the Windows default for an edit
    bool m_cutting = false;
};
