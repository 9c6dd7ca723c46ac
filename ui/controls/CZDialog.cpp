#include "controls/CZDialog.h"

#include "platform/ui/WaitCursor.h"
#include "platform/ui/WindowMessages.h"

#include <QCloseEvent>
#include <QPointer>

CZDialog::CZDialog(int templateId, QWidget* parent) : QDialog(parent), m_templateId(templateId) {}

int CZDialog::DoModal() { return exec(); }

int CZDialog::DoModal(CWaitCursor& loading) {
    // A dialog shown before has nothing left to load.
    if (isVisible())
        loading.Restore();
    else
        m_loadingCursor = &loading;
    const QPointer<CZDialog> alive(this);
    const int result = exec();
    // The dialog may have gone with its parent during its loop.
    if (alive) m_loadingCursor = nullptr;
    return result;
}

void CZDialog::EndDialog(int result) { QDialog::done(result); }

bool CZDialog::OnInitDialog() { return true; }

void CZDialog::OnOK() { EndDialog(IDOK); }

void CZDialog::OnCancel() { EndDialog(IDCANCEL); }

void CZDialog::accept() { OnOK(); }

void CZDialog::reject() { OnCancel(); }

LRESULT CZDialog::WindowProc(UINT msg, WPARAM, LPARAM) {
    if (msg == WM_CLOSE) {
        OnCancel();
    }
    return 0;
}

void CZDialog::showEvent(QShowEvent* event) {
    if (!m_initialised) {
        m_initialised = true;
        OnInitDialog();
        ShowControlsMadeDuringInit();
    }
    QDialog::showEvent(event);
    if (m_loadingCursor) {
        m_loadingCursor->Restore();
        m_loadingCursor = nullptr;
    }
}

void CZDialog::ShowControlsMadeDuringInit() {
    // The dialog is already showing while it initialises, and a control made
    // under a visible parent stays hidden until it is shown itself; one hidden
    // on purpose keeps its state.
    for (QObject* child : children()) {
        auto* control = qobject_cast<QWidget*>(child);
        if (control && !control->isWindow() && !control->testAttribute(Qt::WA_WState_ExplicitShowHide)) {
            control->show();
        }
    }
}

void CZDialog::closeEvent(QCloseEvent* event) {
    // A close from outside is a cancel; the dialog decides whether it ends.
    event->ignore();
    if (isVisible()) {
        OnCancel();
    }
}
