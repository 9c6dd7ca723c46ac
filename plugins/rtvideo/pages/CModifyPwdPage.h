#pragma once
// The password tab of the local settings sheet: checks the three entries,
// sends the change to the CMS once, and on success hands the new password
// to the shell (which keeps it sealed) and empties the entries.
#include "controls/CZPropertyPage.h"

class ILocalSettingsOwner;

class CModifyPwdPage : public CZPropertyPage {
public:
    static constexpr int kTemplateId = 2047;
    static constexpr int kOldPassword = 2080;
    static constexpr int kNewPassword = 2081;
    static constexpr int kRepeatedPassword = 2082;

    explicit CModifyPwdPage(ILocalSettingsOwner& owner, QWidget* parent = nullptr);

    BOOL OnInitDialog() override;
    BOOL ApplyPage() override;

private:
    void ShowError(const std::wstring& text);

    ILocalSettingsOwner& m_owner;
};
