/*
 * Edits a private copy of one tour's dwell time and stream level. The constructor stores the
 * starting values, OnInitDialog builds the controls from them, and OnOK copies the controls back
 * before the dialog ends. The caller reads Dwell() and StreamLevel() afterwards; this class writes
 * nothing to the tour file itself. Cancelling skips OnOK's copy, so both members keep their
 * starting values.
 */
#include "plugins/rtvideo/dialogs/CTourParamDlg.h"

#include "common/StringUtil.h"
#include "controls/CZComboBox.h"
#include "controls/CZEdit.h"
#include "controls/CZTransStatic.h"
#include "pages/PageControls.h"
#include "platform/ui/DialogItems.h"
#include "platform/ui/WindowConstants.h"
#include "platform/ui/WindowMessages.h"
#include "plugins/rtvideo/dialogs/ITourDialogOwner.h"
#include "plugins/rtvideo/dialogs/TourDialogControls.h"
#include "plugins/rtvideo/models/TourNodeRecord.h"

CTourParamDlg::CTourParamDlg(ITourDialogOwner& owner, int dwell, int streamLevel, QWidget* parent)
    : CZPublicDlg(kTemplateId, parent), m_owner(owner), m_dwell(dwell), m_streamLevel(streamLevel) {
    SetButtonTexts(QString::fromStdWString(owner.TourText("public", "p_OK")),
                   QString::fromStdWString(owner.TourText("public", "p_cancel")));
    SetClientSize(260, 130);
}

bool CTourParamDlg::OnInitDialog() {
    CZPublicDlg::OnInitDialog();
    SetCaptionText(QString::fromStdWString(m_owner.TourText("realtime", "tour_param")));
    const QRect area = GetClientArea();
    const int left = area.left() + 12, top = area.top() + 12;
    const std::wstring dwellText = m_owner.TourText("realtime", "ptz_dwelltime");
    const std::wstring levelText = m_owner.TourText("realtime", "streamlevel");
    // Labels are 18 high and sit 3 pixels below the top of their row, which centres them beside
    // the 22-high fields: the second row's field is at top + 32 and its label at top + 35.
    auto label = [this](int id, const QRect& rect, const std::wstring& text) {
        auto* control = new CZTransStatic(this);
        SetDlgCtrlID(control, id);
        control->SetWindowText(QString::fromStdWString(text));
        control->setGeometry(rect);
    };
    label(2178, QRect(left, top + 3, 80, 18), dwellText);
    auto* dwell = new CZEdit(this);
    SetDlgCtrlID(dwell, kDwell);
    // Four characters keep a typed dwell at 9999 or below.
    dwell->SetLimitText(4);
    dwell->setText(QString::number(m_dwell));
    dwell->setAccessibleName(QString::fromStdWString(dwellText));
    dwell->setGeometry(left + 90, top, 60, 22);
    label(2234, QRect(left + 156, top + 3, 40, 18), m_owner.TourText("public", "p_second"));
    label(2235, QRect(left, top + 35, 80, 18), levelText);
    auto* level = new CZComboBox(this);
    SetDlgCtrlID(level, kLevel);
    level->SetArrowImages("realtime\\cu_ptz_combobox.jpg", "realtime\\cu_sel_ptz_combobox.jpg");
    // The number after each text is the item's data and is the stream level itself. The texts come
    // from the owner, so the level must not be derived from them.
    level->addItem(QString::fromStdWString(m_owner.TourText("realtime", "stream_main")), 0);
    level->addItem(QString::fromStdWString(m_owner.TourText("realtime", "stream_subfirst")), 1);
    level->addItem(QString::fromStdWString(m_owner.TourText("realtime", "stream_subsecond")), 2);
    level->setAccessibleName(QString::fromStdWString(levelText));
    level->setGeometry(left + 90, top + 32, 140, 22);
    ShowCreatedControls(this);
    SetComboSelValue(level, m_streamLevel, true);
    return true;
}

// Finds both controls by id without a null check, so it may run only after OnInitDialog has
// created them. A typed 3 becomes 5 through the clamp. The members are set before EndDialog, so
// the caller sees the new values as soon as the dialog returns.
void CTourParamDlg::OnOK() {
    m_dwell = ClampTourDwell(StrToInt(static_cast<CZEdit*>(GetDlgItem(this, kDwell))->text().toStdString()));
    m_streamLevel = GetComboSelValue(static_cast<CZComboBox*>(GetDlgItem(this, kLevel)), true);
    EndDialog(IDOK);
}

LRESULT CTourParamDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMMAND) {
        // Both branches return 0 so that a click handled here does not reach the base class as
        // well.
        if (LOWORD(wParam) == IDC_PUBLIC_OK) {
            OnOK();
            return 0;
        }
        if (LOWORD(wParam) == IDC_PUBLIC_CANCEL) {
            OnCancel();
            return 0;
        }
    }
    return CZPublicDlg::WindowProc(msg, wParam, lParam);
}
