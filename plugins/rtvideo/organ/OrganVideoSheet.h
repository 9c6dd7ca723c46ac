#pragma once
// The video parameter sheet opened from the organisation panel (channel
// command 32795) and from the live view (play-window command 32783): the
// panel serves it as its context (language, the shared device-configuration
// object, the CMS channel, the capability cache, rights and previews, the
// detection-area pages' live picture and area limit included).
#include "playwnd/ZPlayChannelInfo.h"
#include "plugins/rtvideo/pages/IAreaPreviewHost.h"
#include "plugins/rtvideo/pages/IVideoSheetContext.h"

class COrganDevDlg;
struct FavoriteItem;
struct NodeInfo;

class OrganVideoSheetContext : public IVideoSheetContext, public IAreaPreviewHost {
public:
    explicit OrganVideoSheetContext(COrganDevDlg& panel) : m_panel(panel) {}

    IZLanguage* Language() override;
    IDeviceConfig* DeviceConfig() override;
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
};

// With right "3": the sheet of the channel (its GU id, domain id and domain
// path), titled "realtime" / "gu_text" and the GU id, run modally under the
// wait cursor. User-interface thread.
void OpenVideoParamSheet(COrganDevDlg& panel, const ZPlayChannelInfo& channel);

// The channel record of a tree node or a favourite channel: GU id, domain id
// and domain path (the PU id stays empty).
ZPlayChannelInfo ChannelRecordOf(const NodeInfo& node);
ZPlayChannelInfo ChannelRecordOf(const FavoriteItem& item);
