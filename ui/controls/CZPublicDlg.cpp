/*
 * Lays out two picture buttons in the bottom right corner of a skinned dialog. The constructor
 * just parents and hides them; OnInitDialog gives them their pictures, places, command ids and
 * texts. The texts are read there once, so SetButtonTexts has to come before it.
 */
#include "controls/CZPublicDlg.h"

#include "controls/ControlPlacement.h"

CZPublicDlg::CZPublicDlg(int templateId, QWidget* parent)
    : CZSkinDialog(templateId, parent, 2, DragBy::TitleBar),
      m_okButton(12),
      m_cancelButton(12),
      m_okText(QString::fromUtf8("确定")),
      m_cancelText(QString::fromUtf8("取消")) {
    m_okButton.setParent(this);
    m_cancelButton.setParent(this);
    m_okButton.hide();
    m_cancelButton.hide();
}

void CZPublicDlg::SetButtonTexts(const QString& okText, const QString& cancelText) {
    m_okText = okText;
    m_cancelText = cancelText;
}

bool CZPublicDlg::OnInitDialog() {
    CZSkinDialog::OnInitDialog();
    const QRect client = GetClientArea();
    const int right = client.left() + client.width();
    const int bottom = client.top() + client.height();

    const int cancelWidth = m_skin.button.width();
    const int cancelHeight = m_skin.button.height();
    m_cancelButton.SetSharedImages(&m_skin.button, &m_skin.buttonSelected, 0, 0, true);
    CreateControl(&m_cancelButton, this,
                  QRect(right - cancelWidth - 11, bottom - cancelHeight - 11, cancelWidth, cancelHeight),
                  IDC_PUBLIC_CANCEL);
    m_cancelButton.setText(m_cancelText);

    const int okWidth = m_skin.buttonSelected.width();
    const int okHeight = m_skin.buttonSelected.height();
    m_okButton.SetSharedImages(&m_skin.button, &m_skin.buttonSelected, 0, 0, true);
    // Cancel has to be placed first because OK is measured from its left edge. With a right edge
    // of 400 and pictures 80 wide, Cancel starts at 400 - 80 - 11 = 309 and OK at 309 - 20 - 80 =
    // 209.
    CreateControl(&m_okButton, this,
                  QRect(m_cancelButton.x() - m_buttonGap - okWidth, bottom - okHeight - 11, okWidth, okHeight),
                  IDC_PUBLIC_OK);
    m_okButton.setText(m_okText);
    return true;
}
