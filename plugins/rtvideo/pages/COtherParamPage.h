#pragma once
// The device control page: sends one command (shut down, restart, restore
// factory settings, correct bad pixels) to the device after the operator
// confirms it. It loads nothing and OK or Apply on it send nothing. The send
// button is offered only for devices of the operator's own domain; the CMS
// remains what enforces the right.
#include "pages/CParamPage.h"

class COtherParamPage : public CParamPage {
public:
    static constexpr int kTemplateId = 2027;
    static constexpr int kSendButtonId = 2171;
    static constexpr int kCommandListId = 2170;
    static constexpr UINT kConfirmFlags = MB_OKCANCEL | MB_ICONASTERISK;

    COtherParamPage(IParamPageContext& context, PageTarget target, QWidget* parent = nullptr);

    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    // The send flow: confirmation, the command, the result code's text when refused.
    void SendCommand();

private:
    void CreateControls();
};
