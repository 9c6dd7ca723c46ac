// Video parameters of a channel: one request per operation; the regular ones
// are rows of the operation table below.
#include "device/config/CZVideoCfg.h"

#include "device/CDeviceConfig.h"
#include "device/DeviceErrors.h"
#include "device/DeviceRequest.h"
#include "device/ScheduleCoding.h"
#include "device/config/ConfigCall.h"
#include "device/config/ConfigErrors.h"
#include "device/config/ConfigTables.h"
#include "device/config/IrcutCoding.h"
#include "xml/IZXmlParser.h"

#include <algorithm>

namespace {


// Fits a typed schedule writer to the untyped writeExtra pointer of a ConfigOp row. The cast is
// unchecked, so Record must be the very type that the row's Set method hands to RunSet.
template <class Record>
void WriteSchedule(IZXmlParser* parser, IZXmlElement* root, const void* record) {
    WriteWeekSchedule(parser, root, static_cast<const Record*>(record)->schedule);
}

// Counterpart for readExtra. RunGet calls it after the result code has passed and the plain fields
// are read, so message is not null here.
template <class Record>
void ReadSchedule(IZXmlElement* message, void* record) {
    ReadWeekSchedule(message, static_cast<Record*>(record)->schedule);
}

// Adds what the motion row's field list cannot express: the areas first, then the week schedule.
// WriteAreas limits the list to kMaxAreas and adds no detectArea when areaCount is zero or less.
void WriteMotionExtra(IZXmlParser* parser, IZXmlElement* root, const void* record) {
    auto& motion = *static_cast<const MoveAlarmParameter*>(record);
    WriteAreas(parser, root, "detectArea", motion.areas, motion.areaCount);
    WriteWeekSchedule(parser, root, motion.schedule);
}

// When the answer has no detectArea, ReadAreas leaves areas and areaCount as the caller passed
// them; the schedule is read either way.
void ReadMotionExtra(IZXmlElement* message, void* record) {
    auto& motion = *static_cast<MoveAlarmParameter*>(record);
    ReadAreas(message, "detectArea", motion.areas, motion.areaCount);
    ReadWeekSchedule(message, motion.schedule);
}

// The attribute goes on the element that WriteAreas returns. That is null for a count of zero or
// less, and then neither hideArea nor the attribute is sent. The attribute takes hideNum as it
// stands, so SetHideParameter has to limit it beforehand.
void WriteHideAreas(IZXmlParser* parser, IZXmlElement* root, const void* record) {
    auto& hide = *static_cast<const HideParameter*>(record);
    if (IZXmlElement* area = WriteAreas(parser, root, "hideArea", hide.areas, hide.hideNum))
        area->SetAttribute("hideNum", std::to_string(hide.hideNum).c_str());
}

// Runs after ReadFields, so when the answer holds a hideArea, the number of rects read is what
// finally stands in hideNum.
void ReadHideAreas(IZXmlElement* message, void* record) {
    auto& hide = *static_cast<HideParameter*>(record);
    ReadAreas(message, "hideArea", hide.areas, hide.hideNum);
}

// Builds a plain row addressed by guId. Members not listed keep their defaults: fields required,
// no extra callbacks, the message name as copy name. The row keeps the type pointer rather than a
// copy of the text, so pass a string that outlives it, such as a literal.
ConfigOp ChannelOp(const char* type, FieldList fields, int32_t noAnswer, int32_t refused) {
    ConfigOp op{type, "guId", fields, kConfigTimeoutMs, noAnswer, refused};
    return op;
}

// Changes its own copy of the row and returns it, so it can wrap ChannelOp in one expression. A
// Get row passes no writer and a Set row no reader, because RunGet looks only at readExtra and
// RunSet only at writeExtra.
ConfigOp WithExtras(ConfigOp op, decltype(ConfigOp::writeExtra) write, decltype(ConfigOp::readExtra) read,
                    const char* copyName = nullptr) {
    // RunGet then skips HasFields: an answer with resultCode 0 but missing elements still
    // succeeds, and the fields it lacks keep the caller's values. RunSet does not look at this
    // flag.
    op.requireFields = false;
    op.writeExtra = write;
    op.readExtra = read;
    op.copyName = copyName;
    return op;
}

// Two different codes let the caller tell a request without an answer from one the device refused.
const ConfigOp kGetEncode = ChannelOp("GetEncodeParameter", kEncodeFields, ZDEV_ERR_NO_ANSWER, ZDEV_ERR_GET_ENCODE);
// Both failures give the same code, so here the caller cannot tell a missing answer from a
// refusal.
const ConfigOp kSetEncode = ChannelOp("SetEncodeParameter", kEncodeFields, ZDEV_ERR_SET_ENCODE, ZDEV_ERR_SET_ENCODE);
const ConfigOp kGetDisplay = ChannelOp("GetDisplayParameter", kDisplayFields, ZDEV_ERR_NO_ANSWER, ZDEV_ERR_GET_DISPLAY);
// Shares fields and failure codes with kGetDisplay and differs only in the message, so
// GetDisplayParameter can swap one row for the other.
const ConfigOp kGetDefDisplay =
    ChannelOp("GetDefDisplayParameter", kDisplayFields, ZDEV_ERR_NO_ANSWER, ZDEV_ERR_GET_DISPLAY);
const ConfigOp kSetDisplay =
    ChannelOp("SetDisplayParameter", kDisplayFields, ZDEV_ERR_SET_DISPLAY, ZDEV_ERR_SET_DISPLAY);
const ConfigOp kGetOsd = ChannelOp("GetOSDParameter", kOsdFields, ZDEV_ERR_NO_ANSWER, ZDEV_ERR_GET_OSD);
const ConfigOp kSetOsd = ChannelOp("SetOSDParameter", kOsdFields, ZDEV_ERR_SET_DISPLAY, ZDEV_ERR_SET_DISPLAY);
// The template argument must match the record that GetRecordParameter passes. Another type with a
// schedule member would still compile, but would read into the wrong place.
const ConfigOp kGetRecord =
    WithExtras(ChannelOp("GetRecordParameter", kRecordFields, ZDEV_ERR_NO_ANSWER, ZDEV_ERR_GET_RECORD), nullptr,
               ReadSchedule<RecordParameter>);
const ConfigOp kSetRecord =
    WithExtras(ChannelOp("SetRecordParameter", kRecordFields, ZDEV_ERR_NO_ANSWER, ZDEV_ERR_SET_RECORD),
               WriteSchedule<RecordParameter>, nullptr);
// The message keeps its full name; only the debug copy is stored under the shorter one.
const ConfigOp kGetMotion =
    WithExtras(ChannelOp("GetMoveAlarmParameter", kMotionFields, ZDEV_ERR_NO_ANSWER, ZDEV_ERR_GET_MOTION), nullptr,
               ReadMotionExtra, "GetMDParameter");
const ConfigOp kSetMotion =
    WithExtras(ChannelOp("SetMoveAlarmParameter", kMotionFields, ZDEV_ERR_NO_ANSWER, ZDEV_ERR_SET_MOTION),
               WriteMotionExtra, nullptr, "SetMDParameter");
// Get and Set have separate field lists for this record, so a new field may need a row in both.
const ConfigOp kGetHide = WithExtras(
    ChannelOp("GetHideParameter", kGetHideFields, ZDEV_ERR_NO_ANSWER, ZDEV_ERR_GET_HIDE), nullptr, ReadHideAreas);
const ConfigOp kSetHide = WithExtras(
    ChannelOp("SetHideParameter", kSetHideFields, ZDEV_ERR_NO_ANSWER, ZDEV_ERR_SET_HIDE), WriteHideAreas, nullptr);
const ConfigOp kGetVideoLost =
    WithExtras(ChannelOp("GetVideoLostAlarmParameter", kVideoLostFields, ZDEV_ERR_NO_ANSWER, ZDEV_ERR_GET_VIDEO_LOST),
               nullptr, ReadSchedule<VideoLostAlarmParameter>);
const ConfigOp kSetVideoLost =
    WithExtras(ChannelOp("SetVideoLostAlarmParameter", kVideoLostFields, ZDEV_ERR_NO_ANSWER, ZDEV_ERR_SET_VIDEO_LOST),
               WriteSchedule<VideoLostAlarmParameter>, nullptr);
// A plain row, so fields stay required: an answer lacking a non-optional one is refused before the
// record is touched.
const ConfigOp kGetResolution =
    ChannelOp("GetResolutionInfo", kResolutionFields, ZDEV_ERR_NO_ANSWER, ZDEV_ERR_GET_RESOLUTION);

}  // namespace

// Answered locally, without a request to the device. Either pointer may be null when the caller
// wants just one end of the range.
int32_t CZVideoCfg::GetEncodeRange(EncodeParameter* lowest, EncodeParameter* highest) {
    // The thirteen values fill the record by position and pair up with those below: the second
    // field runs from 1 to 60, the fourth from 0 to 3. Reordering the struct's members would shift
    // the limits without a compile error where the types still fit.
    if (lowest) *lowest = EncodeParameter{0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    if (highest) *highest = EncodeParameter{1, 60, 255, 3, 12, 3, 10, 10485760, 1, 2, 1, 2, 1};
    return ZDEV_OK;
}

// Overwrites the whole record, with 0 to 255 for each of the five fields. Null pointers are
// skipped.
int32_t CZVideoCfg::GetDisplayRange(DisplayParameter* lowest, DisplayParameter* highest) {
    if (lowest) *lowest = DisplayParameter{0, 0, 0, 0, 0};
    if (highest) *highest = DisplayParameter{255, 255, 255, 255, 255};
    return ZDEV_OK;
}

int32_t CZVideoCfg::GetOSDRange(OSDParameter* lowest, OSDParameter* highest) {
    // Only the first eight integers: the rest of the caller's records stays as it was.
    auto fill = [](OSDParameter* record, int32_t enable, int32_t colour, int32_t position) {
        // The null check sits inside the lambda, so both calls below can pass the caller's
        // pointers unchecked.
        if (!record) return;
        record->displayTimeEnable = record->displayTextEnable = enable;
        record->timeDisplayColor = record->textDisplayColor = colour;
        record->timeDisplayX = record->timeDisplayY = record->textDisplayX = record->textDisplayY = position;
    };
    // The arguments are enable, colour and position: flags run from 0 to 1, colours from 0 to 255,
    // and one limit of 0 to 1024 serves X and Y alike.
    fill(lowest, 0, 0, 0);
    fill(highest, 1, 255, 1024);
    return ZDEV_OK;
}

// Checks only the record. A null guId travels on to AddEnvelope, which puts it through
// TextOrEmpty.
int32_t CZVideoCfg::GetEncodeParameter(const char* guId, const char* domainId, const char* route,
                                       EncodeParameter* parameter) {
    if (!parameter) return ZDEV_ERR_ARGUMENT;
    return RunGet(m_owner, kGetEncode, guId, domainId, route, parameter);
}

// The values go out as given, without a comparison with GetEncodeRange.
int32_t CZVideoCfg::SetEncodeParameter(const char* guId, const char* domainId, const char* route,
                                       const EncodeParameter* parameter) {
    if (!guId || !parameter) return ZDEV_ERR_ARGUMENT;
    return RunSet(m_owner, kSetEncode, guId, domainId, route, parameter);
}

int32_t CZVideoCfg::GetDisplayParameter(const char* guId, const char* domainId, const char* route,
                                        DisplayParameter* parameter, int isDefault) {
    if (!guId || !parameter) return ZDEV_ERR_ARGUMENT;
    // Any non-zero isDefault asks for the default settings; they arrive in the same record and
    // overwrite what it held.
    return RunGet(m_owner, isDefault ? kGetDefDisplay : kGetDisplay, guId, domainId, route, parameter);
}

int32_t CZVideoCfg::SetDisplayParameter(const char* guId, const char* domainId, const char* route,
                                        const DisplayParameter* parameter) {
    if (!guId || !parameter) return ZDEV_ERR_ARGUMENT;
    return RunSet(m_owner, kSetDisplay, guId, domainId, route, parameter);
}

// All non-optional OSD fields must be present, or the call returns ZDEV_ERR_GET_OSD and leaves the
// record alone.
int32_t CZVideoCfg::GetOSDParameter(const char* guId, const char* domainId, const char* route,
                                    OSDParameter* parameter) {
    if (!guId || !parameter) return ZDEV_ERR_ARGUMENT;
    return RunGet(m_owner, kGetOsd, guId, domainId, route, parameter);
}

int32_t CZVideoCfg::SetOSDParameter(const char* guId, const char* domainId, const char* route,
                                    const OSDParameter* parameter) {
    if (!guId || !parameter) return ZDEV_ERR_ARGUMENT;
    return RunSet(m_owner, kSetOsd, guId, domainId, route, parameter);
}

// Pass an initialised record: elements missing from the answer leave their fields unchanged, and
// the call still returns ZDEV_OK.
int32_t CZVideoCfg::GetRecordParameter(const char* guId, const char* domainId, const char* route,
                                       RecordParameter* parameter) {
    if (!guId || !parameter) return ZDEV_ERR_ARGUMENT;
    return RunGet(m_owner, kGetRecord, guId, domainId, route, parameter);
}

// A non-zero resultCode comes back as ZDEV_ERR_SET_RECORD; the device's own number is not passed
// on.
int32_t CZVideoCfg::SetRecordParameter(const char* guId, const char* domainId, const char* route,
                                       const RecordParameter* parameter) {
    if (!guId || !parameter) return ZDEV_ERR_ARGUMENT;
    return RunSet(m_owner, kSetRecord, guId, domainId, route, parameter);
}

// Missing fields do not fail the call, so areaCount is only as good as its starting value when the
// answer brings neither a count nor a detectArea.
int32_t CZVideoCfg::GetMoveAlarmParameter(const char* guId, const char* domainId, const char* route,
                                          MoveAlarmParameter* parameter) {
    if (!guId || !parameter) return ZDEV_ERR_ARGUMENT;
    return RunGet(m_owner, kGetMotion, guId, domainId, route, parameter);
}

// An areaCount of 7 still sends just five rects, since WriteAreas applies the limit to its own
// copy of the count.
int32_t CZVideoCfg::SetMoveAlarmParameter(const char* guId, const char* domainId, const char* route,
                                          const MoveAlarmParameter* parameter) {
    if (!guId || !parameter) return ZDEV_ERR_ARGUMENT;
    return RunSet(m_owner, kSetMotion, guId, domainId, route, parameter);
}

int32_t CZVideoCfg::GetHideParameter(const char* guId, const char* domainId, const char* route,
                                     HideParameter* parameter) {
    if (!guId || !parameter) return ZDEV_ERR_ARGUMENT;
    return RunGet(m_owner, kGetHide, guId, domainId, route, parameter);
}

int32_t CZVideoCfg::SetHideParameter(const char* guId, const char* domainId, const char* route,
                                     const HideParameter* parameter) {
    if (!guId || !parameter) return ZDEV_ERR_ARGUMENT;
    // The record holds five rectangles: the element, the attribute and the
    // list all carry the count of rectangles really sent.
    HideParameter capped = *parameter;
    // Done on a copy because the caller's record is const, and before RunSet because the fields
    // and the attribute are written from the same number. A hideNum of 9 becomes 5 everywhere; -1
    // becomes 0, and then no hideArea is sent.
    capped.hideNum = std::clamp(capped.hideNum, 0, kMaxAreas);
    return RunSet(m_owner, kSetHide, guId, domainId, route, &capped);
}

// Follows the same lenient rule as the record settings: resultCode 0 is enough, and absent fields
// keep their old contents.
int32_t CZVideoCfg::GetVideoLostAlarmParameter(const char* guId, const char* domainId, const char* route,
                                               VideoLostAlarmParameter* parameter) {
    if (!guId || !parameter) return ZDEV_ERR_ARGUMENT;
    return RunGet(m_owner, kGetVideoLost, guId, domainId, route, parameter);
}

int32_t CZVideoCfg::SetVideoLostAlarmParameter(const char* guId, const char* domainId, const char* route,
                                               const VideoLostAlarmParameter* parameter) {
    if (!guId || !parameter) return ZDEV_ERR_ARGUMENT;
    return RunSet(m_owner, kSetVideoLost, guId, domainId, route, parameter);
}

int32_t CZVideoCfg::GetResolutionInfo(const char* guId, const char* domainId, const char* route, ResolutionInfo* info) {
    if (!guId || !info) return ZDEV_ERR_ARGUMENT;
    return RunGet(m_owner, kGetResolution, guId, domainId, route, info);
}

// Spelled out instead of using RunSet because the return value differs: once a message arrives,
// its resultCode is returned unchanged rather than turned into one refusal code.
int32_t CZVideoCfg::SetResolutionInfo(const char* guId, const char* domainId, const char* route,
                                      const ResolutionInfo* info) {
    if (!guId || !info) return ZDEV_ERR_ARGUMENT;
    DeviceRequest request(m_owner.Parser(), "SetResolutionInfo");
    AddEnvelope(m_owner, request, domainId, route, "guId", guId);
    WriteFields(m_owner.Parser(), request.Root(), info, kResolutionFields);
    // A failed send and an answer without a message share one code.
    if (m_owner.SendRequest(request, kConfigTimeoutMs, "SetResolutionInfo") != 0) return ZDEV_ERR_SET_RESOLUTION;
    IZXmlElement* message = request.AnswerMessage();
    if (!message) return ZDEV_ERR_SET_RESOLUTION;
    return AnswerResult(m_owner.Parser(), message);
}

// Has no table row, since the record is checked and read by the IrcutCoding helpers instead of a
// field list.
int32_t CZVideoCfg::GetIrcutControlInfo(const char* guId, const char* domainId, const char* route,
                                        IrcutControlInfo* info) {
    if (!guId || !info) return ZDEV_ERR_ARGUMENT;
    DeviceRequest request(m_owner.Parser(), "GetIrcutControlInfo");
    AddEnvelope(m_owner, request, domainId, route, "guId", guId);
    if (m_owner.SendRequest(request, kConfigTimeoutMs, "GetIrcutControlInfo") != 0) return ZDEV_ERR_NO_ANSWER;
    IZXmlElement* message = request.AnswerMessage();
    // Both checks come before ReadIrcut, so a refused or invalid answer leaves *info unchanged. A
    // null message gives -1 from AnswerResult, and the short circuit keeps it away from
    // HasValidIrcut.
    if (AnswerResult(m_owner.Parser(), message) != 0 || !HasValidIrcut(message)) return ZDEV_ERR_GET_IRCUT;
    ReadIrcut(message, *info);
    return ZDEV_OK;
}

int32_t CZVideoCfg::SetIrcutControlInfo(const char* guId, const char* domainId, const char* route,
                                        const IrcutControlInfo* info) {
    if (!guId || !info) return ZDEV_ERR_ARGUMENT;
    DeviceRequest request(m_owner.Parser(), "SetIrcutControlInfo");
    AddEnvelope(m_owner, request, domainId, route, "guId", guId);
    WriteIrcut(m_owner.Parser(), request.Root(), *info);
    // Unlike SetResolutionInfo, a failed send has its own code here, apart from the one for a
    // missing message.
    if (m_owner.SendRequest(request, kConfigTimeoutMs, "SetIrcutControlInfo") != 0) return ZDEV_ERR_NO_ANSWER;
    IZXmlElement* message = request.AnswerMessage();
    if (!message) return ZDEV_ERR_SET_IRCUT;
    // Hands the device's resultCode to the caller as it is, so results other than the ZDEV codes
    // are possible.
    return AnswerResult(m_owner.Parser(), message);
}
