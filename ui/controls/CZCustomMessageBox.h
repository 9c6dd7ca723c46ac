#pragma once
// The system's message box: a fixed-size box painted from one background
// picture with rounded corners, a caption, a close button, one or two image
// buttons, an optional check box, an icon and the message, chosen by a type
// word read like the Windows MessageBox flags (bit 0: a second button; bits
// 4-7: the icon). DoModal returns IDOK from the first button, 255 from the
// first button while the check box is ticked, IDCANCEL from the second button
// and the close button. Return presses the default button; Escape does nothing.
// Buttons without a text say the language's "p_OK" and "p_cancel", else "OK"
// and "CANCEL". The check box is as wide as its label needs, up to 30 pixels
// from the right edge.
#include "controls/CImgButton.h"
#include "controls/CZCheckBox.h"
#include "controls/CZDialog.h"
#include "controls/CZTransStatic.h"
#include "platform/ui/WindowConstants.h"

#include <QFont>
#include <QImage>

constexpr int IDC_MSGBOX_CLOSE = 36848;
constexpr int IDC_MSGBOX_FIRST = 36849;
constexpr int IDC_MSGBOX_SECOND = 36850;
constexpr int IDC_MSGBOX_CHECK = 36851;
constexpr int IDC_MSGBOX_ICON = 36852;
constexpr int IDC_MSGBOX_TEXT = 36853;
constexpr int IDCHECKED = 255;  // first button with the check box ticked

class CZCustomMessageBox : public CZDialog {
public:
    CZCustomMessageBox(int templateId, QWidget* parent);

    void SetButtonTexts(const QString& firstText, const QString& secondText);
    void SetMessage(const QString& message, const QString& caption, int type);
    // Mode 0: no check box; bit 0 or 1 set: shown, ticked at the start exactly when the mode is 1.
    void SetCheckBox(const QString& text, int mode);

    bool OnInitDialog() override;
    QWidget* DefaultButton() const { return m_defaultButton; }
    enum class Icon { None, Hand, Exclamation, Asterisk };
    Icon ShownIcon() const { return m_icon; }

    // The buttons' clicks (WM_COMMAND).
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void OnFirstButton();
    void PressDefaultButton();
    bool HasCheckBox() const { return (m_checkMode & 0x3) != 0; }

    QImage m_background;
    Icon m_icon = Icon::None;
    CImgButton m_closeButton;
    CImgButton m_firstButton;
    CImgButton m_secondButton;
    CZCheckBox m_checkBox;
    CZTransStatic m_iconControl;
    CZTransStatic m_messageControl;
    QString m_checkText;
    int m_checkMode = 0;
    QString m_message;
    QString m_caption;
    int m_type = 1;
    QString m_firstText;
    QString m_secondText;
    QFont m_textFont;
    CImgButton* m_defaultButton = nullptr;
};
