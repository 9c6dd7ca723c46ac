// Alarm configuration: alarm-input and masking parameters, linkage, the CMS
// alarm log and alarm handling.
#include "device/config/CZAlarmCfg.h"

#include <cstring>

#include "common/StringUtil.h"
#include "device/CDeviceConfig.h"
#include "device/DeviceErrors.h"
#include "device/DeviceRequest.h"
#include "device/IDataLogCB.h"
#include "device/ScheduleCoding.h"
#include "device/config/ConfigCall.h"
#include "device/config/ConfigErrors.h"
#include "device/config/ConfigTables.h"
#include "xml/IZXmlParser.h"

namespace {

// Used by GetAlarm alone; the other requests here wait for kConfigTimeoutMs.
constexpr uint32_t kAlarmLogTimeoutMs = 10000;


// Ties a child element of jointAction to the JointParameter fields it carries. GetJointParameter
// and SetJointParameter both loop over the table below, so a group added there travels in both
// directions.
struct JointGroup {
    const char* element;
    FieldList fields;
};
const JointGroup kJointGroups[] = {
    {"jointRecord", kJointRecord}, {"jointIO", kJointIo}, {"jointSnap", kJointSnap}, {"jointEmail", kJointEmail}};


// These four hooks carry the parts that a flat field list does not cover. The record arrives as
// void*, so each hook must be paired with an operation whose record has the type it casts to; a
// mismatch would compile.
void WriteIoSchedule(IZXmlParser* parser, IZXmlElement* root, const void* record) {
    WriteWeekSchedule(parser, root, static_cast<const IoAlarmParameter*>(record)->schedule);
}
void ReadIoSchedule(IZXmlElement* message, void* record) {
    ReadWeekSchedule(message, static_cast<IoAlarmParameter*>(record)->schedule);
}
void WriteHideAlarmExtra(IZXmlParser* parser, IZXmlElement* root, const void* record) {
    auto& hide = *static_cast<const HideAlarmParameter*>(record);
    // Areas go out before the schedule, and ReadHideAlarmExtra takes them back in the same order.
    WriteAreas(parser, root, "detectArea", hide.areas, hide.areaCount);
    WriteWeekSchedule(parser, root, hide.schedule);
}
void ReadHideAlarmExtra(IZXmlElement* message, void* record) {
    auto& hide = *static_cast<HideAlarmParameter*>(record);
    ReadAreas(message, "detectArea", hide.areas, hide.areaCount);
    ReadWeekSchedule(message, hide.schedule);
}

// Builds one operation with the settings common to the four below. They differ in message type,
// field list, the error code for a refused request, and the hook: a get passes only a read hook, a
// set only a write hook.
ConfigOp AlarmOp(const char* type, FieldList fields, int32_t refused, decltype(ConfigOp::writeExtra) write,
                 decltype(ConfigOp::readExtra) read) {
    ConfigOp op{type, "guId", fields, kConfigTimeoutMs, ZDEV_ERR_NO_ANSWER, refused};
    op.requireFields = false;
    op.noDocumentIsDone = true;
    op.writeExtra = write;
    op.readExtra = read;
    return op;
}

// Each get and set pair names the same field table, so both directions cover the same members.
const ConfigOp kGetIo = AlarmOp("GetIoAlarmParameter", kIoFields, ZDEV_ERR_GET_IO_ALARM, nullptr, ReadIoSchedule);
const ConfigOp kSetIo = AlarmOp("SetIoAlarmParameter", kIoFields, ZDEV_ERR_SET_IO_ALARM, WriteIoSchedule, nullptr);
const ConfigOp kGetHideAlarm =
    AlarmOp("GetHideAlarmParameter", kHideAlarmFields, ZDEV_ERR_GET_HIDE_ALARM, nullptr, ReadHideAlarmExtra);
const ConfigOp kSetHideAlarm =
    AlarmOp("SetHideAlarmParameter", kHideAlarmFields, ZDEV_ERR_SET_HIDE_ALARM, WriteHideAlarmExtra, nullptr);

}  // namespace

int32_t CZAlarmCfg::GetIoAlarmParameter(const char* guId, const char* domainId, const char* route,
                                        IoAlarmParameter* parameter) {
    // Only guId and the record are required here; domainId and route are handed on as given, null
    // included.
    if (!guId || !parameter) return ZDEV_ERR_ARGUMENT;
    return RunGet(m_owner, kGetIo, guId, domainId, route, parameter);
}

int32_t CZAlarmCfg::SetIoAlarmParameter(const char* guId, const char* domainId, const char* route,
                                        const IoAlarmParameter* parameter) {
    if (!guId || !parameter) return ZDEV_ERR_ARGUMENT;
    // kSetIo brings WriteIoSchedule along, so the week schedule is sent with the plain fields.
    return RunSet(m_owner, kSetIo, guId, domainId, route, parameter);
}

int32_t CZAlarmCfg::GetHideAlarmParameter(const char* guId, const char* domainId, const char* route,
                                          HideAlarmParameter* parameter) {
    if (!guId || !parameter) return ZDEV_ERR_ARGUMENT;
    // The record type must match kGetHideAlarm, whose read hook casts it to HideAlarmParameter.
    return RunGet(m_owner, kGetHideAlarm, guId, domainId, route, parameter);
}

int32_t CZAlarmCfg::SetHideAlarmParameter(const char* guId, const char* domainId, const char* route,
                                          const HideAlarmParameter* parameter) {
    if (!guId || !parameter) return ZDEV_ERR_ARGUMENT;
    return RunSet(m_owner, kSetHideAlarm, guId, domainId, route, parameter);
}

// Builds its request by hand instead of using RunGet, because it also sends alarmType and its
// values lie in nested groups. No answer and a refused request give different error codes.
int32_t CZAlarmCfg::GetJointParameter(const char* guId, int alarmType, const char* domainId, const char* route,
                                      JointParameter* parameter) {
    if (!guId || !parameter) return ZDEV_ERR_ARGUMENT;
    DeviceRequest request(m_owner.Parser(), "GetJointParameter");
    AddEnvelope(m_owner, request, domainId, route, "guId", guId);
    request.AddInt("alarmType", alarmType);
    if (m_owner.SendRequest(request, kConfigTimeoutMs, "GetJointParameter") != 0) return ZDEV_ERR_NO_ANSWER;
    IZXmlElement* message = request.AnswerMessage();
    if (AnswerResult(m_owner.Parser(), message) != 0) return ZDEV_ERR_GET_JOINT;
    IZXmlElement* action = message->FirstChildElement("jointAction");
    // An answer without jointAction counts as success and leaves the caller's record as it was, so
    // a caller should fill in defaults beforehand.
    if (!action) return ZDEV_OK;
    // A group is read when its required members are all there; the rest keep the caller's values.
    for (const JointGroup& group : kJointGroups) {
        IZXmlElement* element = action->FirstChildElement(group.element);
        if (element && HasFields(element, group.fields)) ReadFields(element, parameter, group.fields);
    }
    return ZDEV_OK;
}

int32_t CZAlarmCfg::SetJointParameter(const char* guId, int alarmType, const char* domainId, const char* route,
                                      const JointParameter* parameter) {
    if (!guId || !parameter) return ZDEV_ERR_ARGUMENT;
    DeviceRequest request(m_owner.Parser(), "SetJointParameter");
    AddEnvelope(m_owner, request, domainId, route, "guId", guId);
    request.AddInt("alarmType", alarmType);
    IZXmlElement* action = request.Add("jointAction", "");
    // Writes the groups in table order, each in its own element. If jointAction could not be
    // created, WriteFields receives a null element.
    for (const JointGroup& group : kJointGroups)
        WriteFields(m_owner.Parser(), action ? m_owner.Parser()->AddChildText(action, group.element, "") : nullptr,
                    parameter, group.fields);
    // This request's answer copy carries its own suffix.
    request.SetAnswerCopySuffix("_R.xml");
    if (m_owner.SendRequest(request, kConfigTimeoutMs, "SetJointParameter") != 0) return ZDEV_ERR_NO_ANSWER;
    // A request that was sent but brought back no answer document counts as done, whereas
    // DealAlarm and AlarmLinkIO return ZDEV_ERR_NO_ANSWER in that case.
    if (!request.Answer()) return ZDEV_OK;
    if (AnswerResult(m_owner.Parser(), request.AnswerMessage()) != 0) return ZDEV_ERR_SET_JOINT;
    return ZDEV_OK;
}

// Fetches one page of the log and delivers it through the sink during this call: OnBegin with the
// start row, OnData for each accepted row, then OnEnd with the total.
int32_t CZAlarmCfg::GetAlarm(const AlarmQuery* query, IDataLogCB* sink) {
    if (!query || !sink) return ZDEV_ERR_ARGUMENT;
    DeviceRequest request(m_owner.Parser(), "GetAlarm");
    request.Add("sessionId", m_owner.SessionId());
    // The times sit in fixed-width fields, so the width is passed along with the text before the
    // conversion to UTF-8.
    request.Add("alarmStartTime", AnsiToUtf8(TextFromField(query->begin, sizeof query->begin)));
    request.Add("alarmEndTime", AnsiToUtf8(TextFromField(query->end, sizeof query->end)));
    request.AddInt("alarmState", query->alarmState);
    request.AddInt("alarmType", query->alarmType);
    request.AddInt("pageSize", query->pageSize);
    request.AddInt("startRow", query->startRow);
    if (m_owner.SendRequest(request, kAlarmLogTimeoutMs, "GetAlarm") != 0) return ZDEV_ERR_NO_ANSWER;
    IZXmlElement* message = request.AnswerMessage();
    if (AnswerResult(m_owner.Parser(), message) != 0) return ZDEV_ERR_GET_ALARM;
    IZXmlElement* list = message->FirstChildElement("alarmInfo");
    if (!list) return ZDEV_ERR_GET_ALARM;
    // Failures up to this point return without having called the sink.
    sink->OnBegin(query->startRow, 0);
    for (IZXmlElement* node = list->FirstChildElement("alarmNode"); node; node = node->NextSiblingElement()) {
        // Skips siblings of other names and rows that lack required fields, so the sink can
        // receive fewer rows than the answer has nodes.
        if (!IsElement(node, "alarmNode") || !HasFields(node, kAlarmRowFields)) continue;
        AlarmRecord row;
        // Cleared for each row, so that a field the node leaves out reads as 0 or empty text and
        // not as stack contents.
        std::memset(&row, 0, sizeof row);
        ReadFields(node, &row, kAlarmRowFields);
        // The row is a local variable, so a sink that needs it after OnData must copy it.
        sink->OnData(&row, sizeof row);
    }
    const char* total = ChildText(message, "totalCount");
    if (!total) return ZDEV_ERR_GET_ALARM;
    // The total is the one stated in the answer, not the number of rows delivered: a page of 20
    // rows may report 350.
    sink->OnEnd(StrToInt(total), -1);
    return ZDEV_OK;
}

// Writes to info only after the answer has been accepted and its required fields found, so a
// failure leaves the caller's record unchanged.
int32_t CZAlarmCfg::GetAlarmState(const char* alarmId, AlarmDealInfo* info) {
    if (!alarmId || !info) return ZDEV_ERR_ARGUMENT;
    DeviceRequest request(m_owner.Parser(), "GetAlarmState");
    request.Add("sessionId", m_owner.SessionId());
    request.Add("alarmId", alarmId);
    if (m_owner.SendRequest(request, kConfigTimeoutMs, "GetAlarmState") != 0 || !request.Answer())
        return ZDEV_ERR_NO_ANSWER;
    IZXmlElement* message = request.AnswerMessage();
    if (AnswerResult(m_owner.Parser(), message) != 0 || !HasFields(message, kDealFields)) return ZDEV_ERR_ALARM_STATE;
    // The id is taken from the argument, not from the answer.
    CopyTextToField(info->alarmId, sizeof info->alarmId, alarmId);
    ReadFields(message, info, kDealFields);
    return ZDEV_OK;
}

// Sends the handling description for one alarm. ZDEV codes cover bad arguments and a missing
// answer or message; otherwise the caller gets the value of AnswerResult itself, with 0 for
// success.
int32_t CZAlarmCfg::DealAlarm(const char* alarmId, const AlarmDealInfo* info) {
    if (!alarmId || !info) return ZDEV_ERR_ARGUMENT;
    DeviceRequest request(m_owner.Parser(), "DealAlarm");
    request.Add("sessionId", m_owner.SessionId());
    request.Add("alarmId", alarmId);
    // Only the description is converted to UTF-8; the id is sent as given.
    request.Add("description", AnsiToUtf8(TextFromField(info->description, sizeof info->description)));
    if (m_owner.SendRequest(request, kConfigTimeoutMs, "DealAlarm") != 0 || !request.Answer())
        return ZDEV_ERR_NO_ANSWER;
    IZXmlElement* message = request.AnswerMessage();
    if (!message) return ZDEV_ERR_DEAL_ALARM;
    return AnswerResult(m_owner.Parser(), message);
}

// Addressed to a device through the envelope, unlike the alarm log calls, which add just the
// session id. The result is passed on as in DealAlarm.
int32_t CZAlarmCfg::AlarmLinkIO(const char* guId, const char* domainId, const char* route,
                                const AlarmLinkIOParam* parameter) {
    if (!guId || !parameter) return ZDEV_ERR_ARGUMENT;
    DeviceRequest request(m_owner.Parser(), "AlarmLinkIO");
    AddEnvelope(m_owner, request, domainId, route, "guId", guId);
    request.AddInt("timeLen", parameter->timeLen);
    // The data text is sent without character conversion.
    request.Add("data", TextFromField(parameter->data, sizeof parameter->data));
    if (m_owner.SendRequest(request, kConfigTimeoutMs, "AlarmLinkIO") != 0 || !request.Answer())
        return ZDEV_ERR_NO_ANSWER;
    IZXmlElement* message = request.AnswerMessage();
    if (!message) return ZDEV_ERR_ALARM_LINK_IO;
    return AnswerResult(m_owner.Parser(), message);
}
