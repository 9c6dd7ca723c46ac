/*
 * Shows a week schedule for editing and hands the result back through m_schedule. The caller sets
 * the public members before DoModal, because OnInitDialog passes them to the editor it creates; OK
 * writes the edited schedule back and Cancel leaves it as given.
 */
#include "plugins/rtvideo/pages/CBFTimeDlg.h"

#include "platform/ui/DialogItems.h"
#include "platform/ui/WindowConstants.h"

CBFTimeDlg::CBFTimeDlg(QWidget* parent) : CZPublicDlg(kTemplateId, parent) {}

bool CBFTimeDlg::OnInitDialog() {
    SetClientSize(560, 330);
    CZPublicDlg::OnInitDialog();
    const QRect client = GetClientArea();
    m_editor = new CWeekTimeSegWnd(this);
    SetDlgCtrlID(m_editor, kEditorId);
    m_editor->setGeometry(client.left() + 12, client.top() + 6, client.width() - 12, OkButton().y() - client.top() - 6);
    m_editor->LabelRows(m_language, m_toolTip);
    m_editor->SetSchedule(m_schedule, m_rows, m_segmentsPerRow);
    // Marks the state just set as the starting point, so it must follow SetSchedule.
    m_editor->MarkShown();
    m_editor->show();
    return true;
}

LRESULT CBFTimeDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMMAND) {
        const int id = static_cast<int>(wParam & 0xFFFF);
        if (id == IDC_PUBLIC_OK) {
            WeekSchedule ignored{};
            // Called for the run counts; the schedule it returns is dropped, as the next line
            // builds the result.
            m_editor->GetSchedule(m_runCounts, ignored, m_rows, m_segmentsPerRow);
            m_schedule = m_editor->EditedSchedule(m_schedule);  // untouched days stay as given
            OnOK();
            return 0;
        }
        if (id == IDC_PUBLIC_CANCEL) {
            OnCancel();
            return 0;
        }
    }
    return CZPublicDlg::WindowProc(msg, wParam, lParam);
}
