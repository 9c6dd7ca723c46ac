#pragma once
// What the video parameter sheet (opened from the organisation panel's
// channel command and from the live view's play-window command) reaches
// through the panel beyond every sheet's share (OrganContextBase): the
// capability cache, rights and previews, the detection-area pages' live
// picture and area limit included.
#include "playwnd/ZPlayChannelInfo.h"
#include "plugins/rtvideo/organ/OrganContextBase.h"
#include "plugins/rtvideo/pages/IAreaPreviewHost.h"
#include "plugins/rtvideo/pages/IVideoSheetContext.h"

class OrganVideoSheetContext : public OrganContextBase<IVideoSheetContext>, public IAreaPreviewHost {
public:
    OrganVideoSheetContext(COrganDevDlg& panel, const ZPlayChannelInfo& channel);

    int GetDeviceAbility(const ZPlayChannelInfo* channel, int channelNumber, DeviceAbilityRecord* out) override;
    int FindDeviceAbility(DeviceAbilityRecord* out, const std::string& key) override;
    int CheckRight(const char* right) override;
    void PlayPreview(QWidget* window, ZPlayChannelInfo* channel) override;
    void StopPreview(QWidget* window) override;
    bool PlayPreview(QWidget* window, ZPlayChannelInfo& channel) override;
    int AbilityByte(const ZPlayChannelInfo& channel, int offset) override;
};
