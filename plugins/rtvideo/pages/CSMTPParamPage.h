#pragma once
// The e-mail page: the mail server and port, the sender's address, account
// and password, three recipients and SSL. The four addresses pass the
// address check (MailAddressCheck.h) before anything is sent; the password
// edit is masked.
#include "device/config/IZDevCfg.h"
#include "pages/CParamPage.h"

class CSMTPParamPage : public CParamPage {
public:
    static constexpr int kTemplateId = 2010;

    CSMTPParamPage(IParamPageContext& context, PageTarget target, QWidget* parent = nullptr);

    BOOL OnInitDialog() override;
    BOOL ApplyPage() override;
    PageLoad LoadParams();

private:
    void CreateControls();
    // Shows the field's name and the fault and returns false when refused.
    bool CheckMailAddress(const SMTPParameter& record, const char* element, const wchar_t* fieldNameKey);

    ParamPageModel<IZDevCfg, SMTPParameter> m_model;
};
