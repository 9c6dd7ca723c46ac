#pragma once
// The plain logic of the picture parameter dialog: which channel it is bound
// to, the picture values the device last reported or accepted, and the live
// sends of a released slider and of the default button. No widgets and no
// messages: a failure tells the caller to put the sliders back.
#include <string>

#include "device/DeviceConfigPtr.h"
#include "device/config/ConfigRecords.h"
#include "device/config/DeviceAbilityCache.h"
#include "playwnd/ZPlayChannelInfo.h"

class IZevoCommand;

class PictureParamModel {
public:
    // Each request runs on a device object of its own, made for the bound
    // channel's device on the session's channel.
    void SetSession(IZevoCommand* command, std::string sessionId) {
        m_command = command;
        m_sessionId = std::move(sessionId);
    }

    enum class Bind {
        Kept,     // the same channel (device, kind and number): nothing changes
        Unbound,  // no channel, or no video interface: sliders off
        Bound,    // values and ranges read (HasValues false when the read failed)
    };
    Bind BindChannel(const ZPlayChannelInfo* channel, const DeviceAbilityRecord* ability);
    // Forgets the channel and the values (the dialog is closed).
    void Unbind();

    bool IsBound() const { return m_channel.channelId[0] != 0; }
    // Whether Current() holds what the device reported for the bound channel.
    bool HasValues() const { return m_hasValues; }
    // Whether `channel` is the bound one (device, kind and number; any level).
    bool Follows(const ZPlayChannelInfo& channel) const;
    // Whether slider `row` (kImageSliderRows) is offered: every one without a capability record.
    bool SliderShown(int row) const;
    const DisplayParameter& Current() const { return m_current; }
    const DisplayParameter& Lowest() const { return m_lowest; }
    const DisplayParameter& Highest() const { return m_highest; }
    const ZPlayChannelInfo& Channel() const { return m_channel; }

    // Sends the slider values for the selected window's channel (null when
    // there is none); false when nothing was accepted: the sliders go back to
    // Current(). Nothing is sent for a channel other than the bound one, nor
    // while the bound channel's values were never read: the other sliders
    // would carry values the device did not report.
    bool SendValues(const ZPlayChannelInfo* selected, const DisplayParameter& values);
    // Asks the device for its defaults and sends them when they differ; true
    // when the sliders are to show Current() anew.
    bool ApplyDefaults(const ZPlayChannelInfo* selected);

    static int Field(const DisplayParameter& values, int row);
    static void SetField(DisplayParameter& values, int row, int value);

private:
    // A device object for the bound channel's device; null without a channel or object.
    DeviceConfigPtr BoundDevice() const;

    IZevoCommand* m_command = nullptr;
    std::string m_sessionId;
    ZPlayChannelInfo m_channel{};
    bool m_hasAbility = false;
    bool m_hasValues = false;
    uint32_t m_adjustMask = 0;
    DisplayParameter m_current{};
    DisplayParameter m_lowest{};
    DisplayParameter m_highest{};
};
