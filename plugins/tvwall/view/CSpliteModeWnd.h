#pragma once
// The split-mode bar: one button per division mode (1, 4, 6, 9, 16, 25 and
// 36 windows); the current mode's button shows pressed. A button changes the
// division mode of the screen in the screen panel through the CMS.
#include <QWidget>

class CImgButton;
class CScreenPanel;

class CSpliteModeWnd : public QWidget {
public:
    CSpliteModeWnd(CScreenPanel& panel, const QString& windowsText, QWidget* parent);

    // From a button: asks the panel (value 0 sends the change to the CMS, else
    // the CMS already made it); nothing for the current mode or when the panel refuses.
    void SelectMode(int mode, int value);
    // Presses the mode's button without asking anyone.
    void ShowMode(int mode);
    int CurrentMode() const { return m_current; }
    CImgButton* Button(int mode) const;
    int ButtonWidth() const;
    int ButtonHeight() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    CScreenPanel& m_panel;
    CImgButton* m_buttons[7];
    int m_current = 0;
};
