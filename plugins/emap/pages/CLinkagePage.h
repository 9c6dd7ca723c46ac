#pragma once
// The linkage settings page: how many alarm linkage records the list keeps
// (10 to 3000), whether an alarming camera's pop-up opens, whether alarmed
// elements blink and for how long (the alarm's own channel and its linked
// ones). Apply writes only what changed; a keep count out of range keeps the
// sheet open with the range message.
#include "controls/CZPropertyPage.h"
#include "plugins/emap/models/EMapSettings.h"

class ILinkageSettingsOwner;
class QComboBox;

enum : int {
    IDC_LINK_KEEP = 2013,
    IDC_LINK_KEEP_LABEL = 2014,
    IDC_LINK_POP_VIDEO = 2015,
    IDC_LINK_ACTION_LABEL = 2016,
    IDC_LINK_BLINK = 2017,
    IDC_LINK_KEEP_UNIT = 2018,
    IDC_LINK_MAJOR_LABEL = 2019,
    IDC_LINK_MAJOR = 2020,
    IDC_LINK_MINOR = 2021,
    IDC_LINK_MINOR_LABEL = 2022,
};

class CLinkagePage : public CZPropertyPage {
public:
    static constexpr int kTemplateId = 2005;

    explicit CLinkagePage(ILinkageSettingsOwner& owner, QWidget* parent = nullptr);

    BOOL OnInitDialog() override;
    BOOL ApplyPage() override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    const EMapSettings& Shown() const { return m_settings; }

private:
    void FillTimes(QComboBox* combo, bool major, int32_t stored);
    void EnableTimes(bool enable);

    ILinkageSettingsOwner& m_owner;
    EMapSettings m_settings;
};
