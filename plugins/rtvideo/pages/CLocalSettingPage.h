#pragma once
// The file settings tab of the local settings sheet: the recording and
// snapshot folders and formats, and how recordings are cut into files.
#include "controls/CZPropertyPage.h"

class ILocalSettingsOwner;

class CLocalSettingPage : public CZPropertyPage {
public:
    static constexpr int kTemplateId = 103;
    explicit CLocalSettingPage(ILocalSettingsOwner& owner, QWidget* parent = nullptr);

    BOOL OnInitDialog() override;
    BOOL ApplyPage() override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    // The cut mode's label, unit, edit length and stored limit (selection change of 2172).
    void OnCutModeChanged();

private:
    std::wstring Text(const char* key);
    void BrowseFolder(int editId);

    ILocalSettingsOwner& m_owner;
};
