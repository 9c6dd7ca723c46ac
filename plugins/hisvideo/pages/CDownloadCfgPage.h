#pragma once
// The download settings page: the folder downloads are saved in, how many
// run at once, their file format and whether a finished one is announced.
// Apply writes the settings only when they differ from what this page wrote
// last, and refuses a folder that does not exist.
#include <string>

#include "controls/CZPropertyPage.h"
#include "plugins/hisvideo/models/DownloadSettings.h"

class IHisView;

enum : int {
    IDC_DLCFG_PATH = 26040,
    IDC_DLCFG_BROWSE = 26041,
    IDC_DLCFG_PATH_LABEL = 26042,
    IDC_DLCFG_NOTE = 26043,
    IDC_DLCFG_COUNT_LABEL = 26044,
    IDC_DLCFG_COUNT = 26046,
    IDC_DLCFG_PROMPT = 26047,
    IDC_DLCFG_FORMAT = 26048,
    IDC_DLCFG_FORMAT_LABEL = 26049,
    IDC_DLCFG_FORMAT_NOTE = 26050,
    IDC_DLCFG_COUNT_NOTE = 26051,
};

class CDownloadCfgPage : public CZPropertyPage {
public:
    static constexpr int kTemplateId = 26004;

    // `moduleFolder` (ending with "/") holds the default download folder.
    CDownloadCfgPage(IHisView& view, const std::string& moduleFolder, QWidget* parent = nullptr);

    BOOL OnInitDialog() override;
    BOOL ApplyPage() override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    std::wstring Text(const wchar_t* section, const wchar_t* key) const;
    DownloadSettings ReadControls() const;
    void BrowseFolder();

    IHisView& m_view;
    std::string m_moduleFolder;
    DownloadSettings m_lastApplied{};  // nothing applied yet
};
