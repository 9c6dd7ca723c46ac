#pragma once
// The modal dialog base with the skin in its frame and two image buttons at
// the bottom right in the parts of OK (33210) and Cancel (33211). Their clicks
// arrive in WindowProc as WM_COMMAND with those ids; derived dialogs map them
// to their own handlers (typically: validate, then OnOK; and OnCancel).
// Dragged by its title bar.
#include "controls/CImgButton.h"
#include "controls/CZSkinDialog.h"

constexpr int IDC_PUBLIC_OK = 33210;
constexpr int IDC_PUBLIC_CANCEL = 33211;

class CZPublicDlg : public CZSkinDialog {
public:
    CZPublicDlg(int templateId, QWidget* parent);

    // Effective before the dialog is first shown.
    void SetButtonTexts(const QString& okText, const QString& cancelText);
    CImgButton& OkButton() { return m_okButton; }
    CImgButton& CancelButton() { return m_cancelButton; }

    bool OnInitDialog() override;

private:
    CImgButton m_okButton;
    CImgButton m_cancelButton;
    QString m_okText;
    QString m_cancelText;
    int m_buttonGap = 20;
};
