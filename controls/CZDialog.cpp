/*
 * Brings the ways of ending a dialog together in two handlers: Qt's accept, reject and window
 * close, and WM_CLOSE, end in OnOK or OnCancel, which pass their code through EndDialog to the
 * exec call behind DoModal.
 */
#include "controls/CZDialog.h"

#include "platform/ui/WindowMessages.h"

#include <QCloseEvent>

CZDialog::CZDialog(int templateId, QWidget* parent) : QDialog(parent), m_templateId(templateId) {}

int CZDialog::DoModal() { return exec(); }

// Calls done directly, since accept and reject lead back here through OnOK and OnCancel.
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
        // Set before the call, so a show event raised inside OnInitDialog cannot run it again.
        m_initialised = true;
        OnInitDialog();
    }
    QDialog::showEvent(event);
}

void CZDialog::closeEvent(QCloseEvent* event) {
    // A close from outside is a cancel; the dialog decides whether it ends.
    event->ignore();
    if (isVisible()) {
        OnCancel();
    }
}
