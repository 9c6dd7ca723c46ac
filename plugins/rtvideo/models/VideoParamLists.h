#pragma once
// The value lists of the video pages, from the device's capability record
// where the plug-in has one, else from the ranges the device configuration
// reports; and the rule that keeps a device value the lists do not carry: it
// gets an item of its own, so an untouched page reads back exactly what the
// device reported and an OK on it sends nothing.
#include <cstdint>
#include <string>
#include <vector>

#include "device/config/DeviceAbilityCache.h"

struct ValueItem {
    std::wstring text;
    int value;
};
using ValueItems = std::vector<ValueItem>;

// The capability fields the video pages read (little-endian in the record).
struct ChannelAbility {
    uint32_t featureFlags = 0;
    uint8_t codecMask = 0;
    uint8_t hideAreaSupport = 0;
    uint8_t hideAlarmSupport = 0;
    uint8_t motionDetectSupport = 0;
    uint8_t videoLossSupport = 0;
    uint32_t resolutionMask[4] = {};
    uint32_t maxFrameRate[4] = {};
    uint32_t imageAdjustMask = 0;
};
ChannelAbility ReadChannelAbility(const DeviceAbilityRecord& record);

constexpr uint32_t kFeatureAudio = 0x2;
constexpr uint32_t kFeatureIrcut = 0x4000;

// The stream digit of a GU id (its character at index 20): 0 main stream,
// 1-3 sub-streams; 0 when it is not a digit. A digit above 3 has no entry in
// the record's four-entry arrays: such a channel gets the lists of the ranges.
int StreamDigit(const std::string& guId);
// The channel number: the GU id's last two characters as a decimal number, 0 when they are not one.
int ChannelNumberOf(const std::string& guId);

// The smallest code-rate step not below `kbps` (1 to 9216); 0 for 0 or less;
// 10240 above 9216.
int RoundCodeRate(int kbps);
const ValueItems& CodeRateItems();
// "64K" below 1024 kbit/s, "1Mb" for whole megabits, else "2000K".
std::wstring CodeRateText(int kbps);

// The resolution table, all of it (mask null) or the items whose bits are set.
ValueItems ResolutionItems(const uint32_t* mask);
// H.264, MPEG4, MJPEG: all of them (mask null) or those the mask's bits 0, 3, 1 name.
ValueItems CodecItems(const uint8_t* mask);
ValueItems NumberItems(int first, int last);

// The image sliders in the order they are shown: their record field and capability bit.
struct ImageSliderRow {
    const char* field;   // DisplayParameter element
    const wchar_t* key;  // label, section "realtime"
    uint32_t abilityBit;
};
extern const ImageSliderRow kImageSliderRows[5];

// The tabs of the video parameter sheet, in their order.
enum class VideoTab { Image, Ircut, PtzSerial, VideoLoss, RecordPlan, Motion, PrivacyArea, MaskingAlarm };
struct VideoTabRow {
    VideoTab tab;
    const wchar_t* key;  // the tab's title, section "realtime"
};
// Without a capability record every tab; with one the tabs it supports.
std::vector<VideoTabRow> VideoSheetTabs(const DeviceAbilityRecord* ability);
