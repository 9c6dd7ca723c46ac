#pragma once
// The last tab of the local settings sheet: the client's version and the
// CMS's, as the shell recorded them at login.
#include "controls/CZPropertyPage.h"

class ILocalSettingsOwner;

class CVersionInfoPage : public CZPropertyPage {
public:
    static constexpr int kTemplateId = 2030;
    explicit CVersionInfoPage(ILocalSettingsOwner& owner, QWidget* parent = nullptr);

    BOOL OnInitDialog() override;

private:
    ILocalSettingsOwner& m_owner;
};
