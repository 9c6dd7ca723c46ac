/*
 * Asks for one key number and writes it through the view's wall configuration, with the request
 * chosen by the kind of item. The number shown and compared against is m_keyId, which changes only
 * after the request succeeds, so a caller reading it after a cancel or a refusal still gets the
 * old number.
 */
#include "plugins/tvwall/dialogs/CKeyIDCfgDlg.h"

#include <QIntValidator>

#include "controls/CZEdit.h"
#include "controls/CZTransStatic.h"
#include "controls/ControlPlacement.h"
#include "plugins/tvwall/dialogs/IWallView.h"
#include "plugins/tvwall/models/CWallConfig.h"

CKeyIDCfgDlg::CKeyIDCfgDlg(KeyIdKind kind, int id, int twId, int keyId, IWallView& view, QWidget* parent)
    : CZPublicDlg(kTemplateId, parent), m_kind(kind), m_id(id), m_twId(twId), m_keyId(keyId), m_view(view) {
    SetButtonTexts(QString::fromStdString(view.Text("public", "p_OK")),
                   QString::fromStdString(view.Text("public", "p_cancel")));
}

bool CKeyIDCfgDlg::OnInitDialog() {
    SetClientSize(260, 110);
    CZPublicDlg::OnInitDialog();
    const QString caption = QString::fromStdString(m_view.Text("TVWall", "set_keyid"));
    SetCaptionText(caption);
    setAccessibleName(caption);
    const QRect client = GetClientArea();
    auto* label = new CZTransStatic(this);
    CreateControl(label, this, QRect(client.left() + 16, client.top() + 20, 90, 20), kLabelId);
    label->SetWindowText(QString::fromStdString(m_view.Text("TVWall", "screen_no")));
    m_edit = new CZEdit(this);
    CreateControl(m_edit, this, QRect(client.left() + 110, client.top() + 18, 110, 22), kNumberEditId);
    m_edit->setMaxLength(3);
    m_edit->setValidator(new QIntValidator(0, 999, m_edit));
    m_edit->setText(QString::number(m_keyId));
    m_edit->setAccessibleName(label->text());
    m_edit->setFocus();
    return true;
}

// OK goes to OnKeyOk rather than straight to the base class, so a refused number can keep the
// dialog open. The low 16 bits of wParam carry the control's id.
LRESULT CKeyIDCfgDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMMAND) {
        const int id = static_cast<int>(wParam & 0xFFFF);
        if (id == IDC_PUBLIC_OK) {
            OnKeyOk();
            return 0;
        }
        if (id == IDC_PUBLIC_CANCEL) {
            OnCancel();
            return 0;
        }
    }
    return CZPublicDlg::WindowProc(msg, wParam, lParam);
}

bool CKeyIDCfgDlg::OnKeyOk() {
    // Empty text converts to 0: clearing the box of an item numbered 12 sends 0, while clearing
    // one that has no number counts as unchanged.
    const int number = m_edit ? m_edit->text().toInt() : 0;
    if (number == m_keyId) {
        OnCancel();
        return true;
    }
    CWallConfig& config = m_view.Config();
    int result = 0;
    switch (m_kind) {
    case KeyIdKind::Screen:
        result = config.SetScreenNum({static_cast<uint32_t>(number), m_id, m_twId});
        break;
    case KeyIdKind::Tour:
        result = config.SetTourNum({m_id, number});
        break;
    case KeyIdKind::Group:
        result = config.SetGroupNum({m_id, number});
        break;
    }
    if (result != 0) {
        m_view.ShowRequestFailure(result);
        return false;
    }
    // Stored before OnOK, so whoever reacts to the closing already reads the new number.
    m_keyId = number;
    OnOK();
    return true;
}
