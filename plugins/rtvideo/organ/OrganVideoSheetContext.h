#pragma once
// What the video parameter sheet (opened from the organisation panel's
// channel command and from the live view's play-window command) reaches
// through the panel: its language, the sheet's own device-configuration
// object (made for the sheet's channel when it opens, released when it
// closes), the CMS channel, the capability cache, rights and previews, the
// detection-area pages' live picture and area limit included.
#include "playwnd/ZPlayChannelInfo.h"
#include "plugins/rtvideo/organ/DeviceConfigPtr.h"
#include "plugins/rtvideo/pages/IAreaPreviewHost.h"
#include "plugins/rtvideo/pages/IVideoSheetContext.h"

class COrganDevDlg;

class OrganVideoSheetContext : public IVideoSheetContext, public IAreaPreviewHost {
public:
    OrganVideoSheetContext(COrganDevDlg& panel, const ZPlayChannelInfo& channel);

    IZLanguage* Language() override;
    IDeviceConfig* DeviceConfig() override { return m_config.get(); }
    IZevoCommand* Command() override;
    std::string SessionId() override;
    std::string LoginDomainId() override;
    int ShowMessageBox(QWidget* parent, const std::wstring& text, const std::wstring& caption, UINT flags) override;
    int GetDeviceAbility(const ZPlayChannelInfo* channel, int channelNumber, DeviceAbilityRecord* out) override;
    int FindDeviceAbility(DeviceAbilityRecord* out, const std::string& key) override;
    int CheckRight(const char* right) override;
    void PlayPreview(QWidget* window, ZPlayChannelInfo* channel) override;
    void StopPreview(QWidget* window) override;
    bool PlayPreview(QWidget* window, ZPlayChannelInfo& channel) override;
    int AbilityByte(const ZPlayChannelInfo& channel, int offset) override;

private:
    COrganDevDlg& m_panel;
    DeviceConfigPtr m_config;
};
