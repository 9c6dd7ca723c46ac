/*
 * Holds the picture values of one bound channel and exchanges them with its device. BindChannel
 * has to come first: it reads the ranges and the current values, which SendValues and
 * ApplyDefaults then compare against. m_current changes to new values only after the device
 * reported or accepted them, so it is what the sliders can return to after a failure. The session
 * has to be set before binding, as no device object is made without a command.
 */
#include "plugins/rtvideo/models/PictureParamModel.h"

#include <cstring>

#include "common/GuIdField.h"
#include "common/StringUtil.h"
#include "device/config/ConfigTables.h"
#include "device/config/IZVideoCfg.h"
#include "pages/FieldBinding.h"
#include "plugins/rtvideo/models/VideoCfgRef.h"
#include "plugins/rtvideo/models/VideoParamLists.h"

namespace {

std::string Text(const char* field, size_t width) { return TextFromField(field, width); }

std::string GuOf(const ZPlayChannelInfo& channel) { return Text(channel.channelId, sizeof channel.channelId); }

}  // namespace

// The row's entry in kImageSliderRows names the record field, and the field table locates it. The
// row is not checked, so it has to be a valid index of that table.
int PictureParamModel::Field(const DisplayParameter& values, int row) {
    return FieldNumber(&values, *WireField(kDisplayFields, kImageSliderRows[row].field));
}

void PictureParamModel::SetField(DisplayParameter& values, int row, int value) {
    StoreFieldNumber(&values, *WireField(kDisplayFields, kImageSliderRows[row].field), value);
}

bool PictureParamModel::SliderShown(int row) const {
    // Without a capability record the mask is 0 and would hide every slider, so m_hasAbility is
    // tested first.
    return !m_hasAbility || (m_adjustMask & kImageSliderRows[row].abilityBit) != 0;
}

void PictureParamModel::Unbind() {
    m_channel = ZPlayChannelInfo{};
    m_current = DisplayParameter{};
    m_hasValues = false;
}

bool PictureParamModel::Follows(const ZPlayChannelInfo& channel) const {
    const std::string wanted = GuOf(channel), bound = GuOf(m_channel);
    // Only two parts of the id are compared, so another stream level of the same channel still
    // matches. IsBound keeps an empty id from matching when no channel is bound.
    return IsBound() && GetGuIdField(wanted, kGuIdStreamBase) == GetGuIdField(bound, kGuIdStreamBase) &&
           GetGuIdField(wanted, kGuIdChannelNo) == GetGuIdField(bound, kGuIdChannelNo);
}

PictureParamModel::Bind PictureParamModel::BindChannel(const ZPlayChannelInfo* channel,
                                                       const DeviceAbilityRecord* ability) {
    if (channel) {
        // Returning here leaves the values, the ranges and the ability mask as they are and asks
        // the device nothing.
        if (Follows(*channel)) return Bind::Kept;
        m_channel = *channel;
    } else {
        if (!IsBound()) return Bind::Unbound;
        m_channel = ZPlayChannelInfo{};
    }
    // Cleared before the device is asked, so that no early return below leaves the previous
    // channel's values in place.
    m_current = DisplayParameter{};
    m_hasValues = false;
    m_hasAbility = ability != nullptr;
    m_adjustMask = ability ? ReadChannelAbility(*ability).imageAdjustMask : 0;
    const DeviceConfigPtr config = IsBound() ? BoundDevice() : nullptr;
    if (!config) return Bind::Unbound;
    VideoCfgRef video(config.get());
    if (!video) return Bind::Unbound;
    m_lowest = DisplayParameter{};
    m_highest = DisplayParameter{};
    video->GetDisplayRange(&m_lowest, &m_highest);
    // Read into a local record, so a failed read leaves m_current zeroed and HasValues false. The
    // last argument is 0 for the current values; ApplyDefaults passes 1 for the defaults.
    DisplayParameter read{};
    if (video->GetDisplayParameter(GuOf(m_channel).c_str(), Text(m_channel.domainId, 32).c_str(),
                                   Text(m_channel.domainRoute, 96).c_str(), &read, 0) == 0) {
        m_current = read;
        m_hasValues = true;
    }
    return Bind::Bound;
}

DeviceConfigPtr PictureParamModel::BoundDevice() const {
    if (!m_command) return nullptr;
    return DeviceConfigFor({m_command, Text(m_channel.deviceId, 32), Text(m_channel.domainId, 32), m_sessionId});
}

bool PictureParamModel::SendValues(const ZPlayChannelInfo* selected, const DisplayParameter& values) {
    if (!selected || !m_hasValues || !Follows(*selected)) return false;
    if (std::memcmp(&values, &m_current, sizeof values) == 0) return true;  // a release in place: nothing to send
    const DeviceConfigPtr config = BoundDevice();
    VideoCfgRef video(config.get());
    if (!video) return false;
    // The id is that of the selected window, which may show another stream level than the one
    // bound; domain and route come from the bound channel.
    if (video->SetDisplayParameter(GuOf(*selected).c_str(), Text(m_channel.domainId, 32).c_str(),
                                   Text(m_channel.domainRoute, 96).c_str(), &values) != 0)
        return false;
    m_current = values;
    return true;
}

bool PictureParamModel::ApplyDefaults(const ZPlayChannelInfo* selected) {
    // Values need not have been read before, unlike in SendValues: the defaults fill the whole
    // record, and HasValues turns true once they are accepted.
    if (!selected || !Follows(*selected)) return false;
    const DeviceConfigPtr config = BoundDevice();
    VideoCfgRef video(config.get());
    if (!video) return false;
    const std::string gu = GuOf(*selected), domain = Text(m_channel.domainId, 32),
                      route = Text(m_channel.domainRoute, 96);
    DisplayParameter defaults{};
    if (video->GetDisplayParameter(gu.c_str(), domain.c_str(), route.c_str(), &defaults, 1) != 0) return false;
    // Equal defaults return false without a send, as the sliders already show them.
    if (std::memcmp(&defaults, &m_current, sizeof defaults) == 0) return false;
    if (video->SetDisplayParameter(gu.c_str(), domain.c_str(), route.c_str(), &defaults) != 0) return false;
    m_current = defaults;
    m_hasValues = true;
    return true;
}
