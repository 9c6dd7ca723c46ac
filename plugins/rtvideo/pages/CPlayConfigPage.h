#pragma once
// The first tab of the local settings sheet: start at log-on, automatic
// login, layout restore, the inactivity lock, and the play defaults.
#include "controls/CZPropertyPage.h"
#include "plugins/rtvideo/models/AutostartEntry.h"

class ILocalSettingsOwner;

class CPlayConfigPage : public CZPropertyPage {
public:
    static constexpr int kTemplateId = 2031;
    CPlayConfigPage(ILocalSettingsOwner& owner, AutostartEntry autostart, QWidget* parent = nullptr);

    BOOL OnInitDialog() override;
    BOOL ApplyPage() override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    std::wstring Text(const char* key);
    void EnableMinutes();

    ILocalSettingsOwner& m_owner;
    AutostartEntry m_autostart;
};
