/*
 * Decodes a device's raw capability record into flags and masks, and builds the item lists and tab
 * rows of the video pages. The list builders filter fixed tables by a mask; a null mask or record
 * means no filtering, so everything is offered. Parsing of GU ids and rounding of code rates stand
 * apart from this and need no record.
 */
#include "plugins/rtvideo/models/VideoParamLists.h"

#include <cstring>

#include "common/GuIdField.h"

namespace {

// Built byte by byte, so neither the host's byte order nor the offset's alignment matters. The
// caller must keep offset + 4 within the record.
uint32_t Word(const DeviceAbilityRecord& record, size_t offset) {
    const uint8_t* at = record.bytes + offset;
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
           static_cast<uint32_t>(at[3]) << 24;
}

// One character that is no digit voids the whole text: "07" gives 7, but "7a" gives 0.
int DecimalOrZero(const std::string& text) {
    if (text.empty()) return 0;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return 0;
        value = value * 10 + (c - '0');
    }
    return value;
}

struct ResolutionRow {
    const wchar_t* text;
    int value;
};
// A row's position, not its value, is its bit in the mask: 720P is row 9, so bit 9 offers it with
// value 64. Inserting or reordering rows would shift the meaning of the device's bits.
const ResolutionRow kResolutions[] = {{L"QCIF", 1},   {L"CIF", 2},   {L"HD1", 3},   {L"D1", 4},
                                      {L"QQVGA", 32}, {L"QVGA", 33}, {L"VGA", 34},  {L"SVGA", 35},
                                      {L"UXGA", 36},  {L"720P", 64}, {L"960P", 65}, {L"1080P", 66}};

// Must stay ascending, because RoundCodeRate returns the first step that is large enough.
const int kCodeRates[] = {64, 100, 128, 256, 512, 1024, 2048, 3072, 4096, 5120, 6144, 7168, 8192, 9216, 10240};

}  // namespace

const ImageSliderRow kImageSliderRows[5] = {{"bright", L"bright", 0x01},
                                            {"contrast", L"contrast", 0x02},
                                            {"saturation", L"saturation", 0x04},
                                            {"hue", L"hue", 0x08},
                                            {"sharpness", L"sharpness", 0x20}};

ChannelAbility ReadChannelAbility(const DeviceAbilityRecord& record) {
    ChannelAbility ability;
    ability.featureFlags = Word(record, 4);
    ability.codecMask = record.bytes[72];
    ability.hideAreaSupport = record.bytes[73];
    ability.hideAlarmSupport = record.bytes[75];
    ability.motionDetectSupport = record.bytes[77];
    ability.videoLossSupport = record.bytes[79];
    // One mask and one frame rate per stream: those of stream 2 start at bytes 92 and 108.
    for (size_t i = 0; i < 4; ++i) {
        ability.resolutionMask[i] = Word(record, 84 + 4 * i);
        ability.maxFrameRate[i] = Word(record, 100 + 4 * i);
    }
    ability.imageAdjustMask = Word(record, 116);
    return ability;
}

int StreamDigit(const std::string& guId) {
    if (guId.size() <= 20 || guId[20] < '0' || guId[20] > '9') return 0;
    return guId[20] - '0';
}

int ChannelNumberOf(const std::string& guId) { return DecimalOrZero(GetGuIdField(guId, 5)); }

int RoundCodeRate(int kbps) {
    if (kbps <= 0) return 0;
    // 1500 passes 1024 and gives 2048; a rate above the last step leaves the loop and is capped.
    for (int step : kCodeRates)
        if (kbps <= step) return step;
    return 10240;
}

std::wstring CodeRateText(int kbps) {
    // 2048 reads "2Mb", while 1536 is no whole megabit and reads "1536K".
    if (kbps >= 1024 && kbps % 1024 == 0) return std::to_wstring(kbps / 1024) + L"Mb";
    return std::to_wstring(kbps) + L"K";
}

const ValueItems& CodeRateItems() {
    // Built on the first call and kept, so the returned reference stays valid for later callers.
    static const ValueItems items = [] {
        ValueItems rows;
        for (int rate : kCodeRates) rows.push_back({CodeRateText(rate), rate});
        return rows;
    }();
    return items;
}

ValueItems ResolutionItems(const uint32_t* mask) {
    ValueItems items;
    for (size_t bit = 0; bit < std::size(kResolutions); ++bit)
        if (!mask || (*mask >> bit) & 1u) items.push_back({kResolutions[bit].text, kResolutions[bit].value});
    return items;
}

ValueItems CodecItems(const uint8_t* mask) {
    const struct {
        const wchar_t* text;
        int value;
        // Bits do not follow the list's order: mask 0x09 sets bits 0 and 3 and gives H.264 and
        // MPEG4.
        int bit;
    } codecs[] = {{L"H.264", 11, 0}, {L"MPEG4", 12, 3}, {L"MJPEG", 13, 1}};
    ValueItems items;
    for (const auto& codec : codecs)
        if (!mask || (*mask >> codec.bit) & 1u) items.push_back({codec.text, codec.value});
    return items;
}

ValueItems NumberItems(int first, int last) {
    ValueItems items;
    for (int value = first; value <= last; ++value) items.push_back({std::to_wstring(value), value});
    return items;
}

std::vector<VideoTabRow> VideoSheetTabs(const DeviceAbilityRecord* record) {
    // Without a record the ability is all zeros, so `all` alone opens the optional tabs.
    const ChannelAbility ability = record ? ReadChannelAbility(*record) : ChannelAbility();
    const bool all = record == nullptr;
    std::vector<VideoTabRow> tabs;
    tabs.push_back({VideoTab::Image, L"video_param"});
    if (all || ability.featureFlags & kFeatureIrcut) tabs.push_back({VideoTab::Ircut, L"ircut_param"});
    tabs.push_back({VideoTab::PtzSerial, L"PTZ_param"});
    if (all || ability.videoLossSupport) tabs.push_back({VideoTab::VideoLoss, L"video_lose"});
    tabs.push_back({VideoTab::RecordPlan, L"record_param"});
    if (all || ability.motionDetectSupport) tabs.push_back({VideoTab::Motion, L"video_MD"});
    if (all || ability.hideAreaSupport) tabs.push_back({VideoTab::PrivacyArea, L"video_hide"});
    if (all || ability.hideAlarmSupport) tabs.push_back({VideoTab::MaskingAlarm, L"hide_alarm_param"});
    return tabs;
}
