#pragma once
// The base of the system's dialogs on Qt: set up once in OnInitDialog (called
// when the dialog is first shown), ended with OnOK / OnCancel / EndDialog, run
// modally with DoModal, whose result is the code given to EndDialog
// (IDOK, IDCANCEL or the dialog's own). Closing the window (WM_CLOSE, the
// window manager) is OnCancel. Numbered messages arrive in WindowProc.
#include "platform/ui/MessageHandler.h"

#include <QDialog>

class CWaitCursor;

class CZDialog : public QDialog, public IMessageHandler {
public:
    CZDialog(int templateId, QWidget* parent);

    int DoModal();
    // The same, for a dialog built under a wait cursor that goes on loading
    // when it is first shown: the cursor is given back once that is done,
    // before the dialog waits for the operator.
    int DoModal(CWaitCursor& loading);
    void EndDialog(int result);
    int GetTemplateId() const { return m_templateId; }
    bool IsInitialised() const { return m_initialised; }

    virtual bool OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    void accept() override;
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void ShowControlsMadeDuringInit();

    int m_templateId;
    bool m_initialised = false;
    CWaitCursor* m_loadingCursor = nullptr;  // only during DoModal(CWaitCursor&)
};
