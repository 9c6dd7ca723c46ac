// PTZ configuration of a channel: serial settings, commands, presets, cruise
// ways, 3D positioning and cruise capabilities.
#include "device/config/CZPTZCfg.h"

#include <cstring>

#include "common/StringUtil.h"
#include "device/CDeviceConfig.h"
#include "device/DeviceErrors.h"
#include "device/DeviceRequest.h"
#include "device/IDataLogCB.h"
#include "device/config/ConfigCall.h"
#include "device/config/ConfigErrors.h"
#include "device/config/ConfigTables.h"
#include "xml/IZXmlParser.h"

namespace {

// Used for the serial parameters and for commands; the other requests take kConfigTimeoutMs, apart
// from the capability query.
constexpr uint32_t kParameterTimeoutMs = 10000;
constexpr uint32_t kCapabilityTimeoutMs = 3000;


// Keeps the low eight bits, to fit the one-byte counts and numbers of the cruise records: 7 stays
// 7, 300 becomes 44. A value past 255 is wrapped, not reported.
uint8_t ByteOf(const char* text) { return static_cast<uint8_t>(StrToInt(TextOrEmpty(text)) & 0xFF); }

}  // namespace

int32_t CZPTZCfg::GetPTZParameter(const char* guId, const char* domainId, const char* route, PTZParameter* parameter) {
    if (!parameter) return ZDEV_ERR_ARGUMENT;
    // These two requests name the channel before the domain.
    DeviceRequest request(m_owner.Parser(), "GetPTZParameter");
    AddChannelFirstEnvelope(m_owner, request, guId, domainId, route);
    if (m_owner.SendRequest(request, kParameterTimeoutMs, "GetPTZParameter") != 0) return ZDEV_ERR_NO_ANSWER;
    IZXmlElement* message = request.AnswerMessage();
    // Both checks run before parameter is touched, so a refusal or an incomplete answer leaves the
    // caller's record as it was.
    if (AnswerResult(m_owner.Parser(), message) != 0 || !HasFields(message, kPtzFields)) return ZDEV_ERR_GET_PTZ;
    ReadFields(message, parameter, kPtzFields);
    return ZDEV_OK;
}

int32_t CZPTZCfg::SetPTZParameter(const char* guId, const char* domainId, const char* route,
                                  const PTZParameter* parameter) {
    if (!parameter) return ZDEV_ERR_ARGUMENT;
    DeviceRequest request(m_owner.Parser(), "SetPTZParameter");
    AddChannelFirstEnvelope(m_owner, request, guId, domainId, route);
    WriteFields(m_owner.Parser(), request.Root(), parameter, kPtzFields);
    if (m_owner.SendRequest(request, kParameterTimeoutMs, "SetPTZParameter") != 0) return ZDEV_ERR_NO_ANSWER;
    if (AnswerResult(m_owner.Parser(), request.AnswerMessage()) != 0) return ZDEV_ERR_SET_PTZ;
    return ZDEV_OK;
}

// Passes the device's own result code through, so a failure value can come from the device as well
// as from this method. direction and param are sent as given.
int32_t CZPTZCfg::ControlPTZCmd(const char* guId, const char* domainId, const char* route, int direction, int param) {
    if (!guId) return ZDEV_ERR_ARGUMENT;
    DeviceRequest request(m_owner.Parser(), "ControlPTZCmd");
    AddEnvelope(m_owner, request, domainId, route, "guId", guId);
    request.AddInt("direction", direction);
    request.AddInt("param", param);
    if (m_owner.SendRequest(request, kParameterTimeoutMs, "ControlPTZCmd") != 0) return ZDEV_ERR_NO_ANSWER;
    return AnswerResult(m_owner.Parser(), request.AnswerMessage());
}

// Delivers the presets through the sink, with one OnData per complete point between one OnBegin
// and one OnEnd. All these calls happen before the method returns, and if it returns an error none
// was made.
int32_t CZPTZCfg::GetPresetPointSet(const char* guId, const char* domainId, const char* route, IDataLogCB* sink) {
    if (!guId || !sink) return ZDEV_ERR_ARGUMENT;
    DeviceRequest request(m_owner.Parser(), "GetPresetPointSet");
    AddEnvelope(m_owner, request, domainId, route, "guId", guId);
    if (m_owner.SendRequest(request, kConfigTimeoutMs, "GetPresetPointSet") != 0) return ZDEV_ERR_NO_ANSWER;
    IZXmlElement* message = request.AnswerMessage();
    IZXmlElement* list = message ? message->FirstChildElement("preset") : nullptr;
    if (AnswerResult(m_owner.Parser(), message) != 0 || !list) return ZDEV_ERR_PRESET_LIST;
    sink->OnBegin(0, 0);
    for (IZXmlElement* point = list->FirstChildElement("point"); point; point = point->NextSiblingElement()) {
        if (!HasFields(point, kPresetListFields)) continue;
        PresetPoint record;
        // Clears the members the field list doesn't cover, so the sink never sees leftover stack
        // contents.
        std::memset(&record, 0, sizeof record);
        ReadFields(point, &record, kPresetListFields);
        // record lives only for this pass of the loop; a sink that wants to keep the data must
        // copy it inside OnData.
        sink->OnData(&record, sizeof record);
    }
    // The announced count, not the number of rows delivered.
    sink->OnEnd(StrToInt(TextOrEmpty(list->GetAttribute("count"))), -1);
    return ZDEV_OK;
}

// presetAction is sent as given, and the point's fields go along whichever action is asked for.
int32_t CZPTZCfg::SetPresetPoint(const char* guId, const char* domainId, const char* route, int presetAction,
                                 const PresetPoint* point) {
    if (!guId || !point) return ZDEV_ERR_ARGUMENT;
    DeviceRequest request(m_owner.Parser(), "SetPresetPoint");
    AddEnvelope(m_owner, request, domainId, route, "guId", guId);
    request.AddInt("presetAction", presetAction);
    WriteFields(m_owner.Parser(), request.Root(), point, kSetPresetFields);
    if (m_owner.SendRequest(request, kConfigTimeoutMs, "SetPresetPoint") != 0) return ZDEV_ERR_NO_ANSWER;
    if (AnswerResult(m_owner.Parser(), request.AnswerMessage()) != 0) return ZDEV_ERR_SET_PRESET_CRUISE;
    return ZDEV_OK;
}

// Fills a directory of the ways with numbers and names but no points, which GetCruiseWay fetches
// one way at a time. Slots the answer doesn't mention keep their contents, so clear set first if
// gaps must show.
int32_t CZPTZCfg::GetCruiseWaySet(const char* guId, const char* domainId, const char* route, CruiseWaySet* set) {
    if (!guId || !set) return ZDEV_ERR_ARGUMENT;
    DeviceRequest request(m_owner.Parser(), "GetCruiseWaySet");
    AddEnvelope(m_owner, request, domainId, route, "guId", guId);
    if (m_owner.SendRequest(request, kConfigTimeoutMs, "GetCruiseWaySet") != 0) return ZDEV_ERR_NO_ANSWER;
    IZXmlElement* message = request.AnswerMessage();
    IZXmlElement* list = message ? message->FirstChildElement("cruiseSet") : nullptr;
    if (AnswerResult(m_owner.Parser(), message) != 0 || !list) return ZDEV_ERR_CRUISE_LIST;
    set->count = ByteOf(list->GetAttribute("count"));
    for (IZXmlElement* entry = list->FirstChildElement("cruiseWay"); entry; entry = entry->NextSiblingElement()) {
        const char* number = ChildText(entry, "cruiseNo");
        const char* name = ChildText(entry, "cruiseName");
        if (!number || !name) continue;
        int32_t cruiseNo = StrToInt(number);
        // Way numbers start at 1 and slots at 0: way 1 goes into ways[0], and 0 is skipped because
        // it would index ways[-1].
        if (cruiseNo < 1 || cruiseNo > kMaxCruiseWays) continue;
        CruiseWay& way = set->ways[cruiseNo - 1];
        way.flag = 0;
        way.cruiseNo = static_cast<uint8_t>(cruiseNo);
        CopyTextToField(way.cruiseName, sizeof way.cruiseName, name);
    }
    return ZDEV_OK;
}

// way is both input and output: its cruiseNo selects the way to ask for and must be set by the
// caller, then name, count and points are filled in. The error returns all come before the first
// write, so a failed call leaves the record unchanged.
int32_t CZPTZCfg::GetCruiseWay(const char* guId, const char* domainId, const char* route, CruiseWay* way) {
    if (!guId || !way) return ZDEV_ERR_ARGUMENT;
    DeviceRequest request(m_owner.Parser(), "GetCruiseWay");
    AddEnvelope(m_owner, request, domainId, route, "guId", guId);
    request.AddInt("cruiseNo", way->cruiseNo);
    if (m_owner.SendRequest(request, kConfigTimeoutMs, "GetCruiseWay") != 0) return ZDEV_ERR_NO_ANSWER;
    IZXmlElement* message = request.AnswerMessage();
    if (AnswerResult(m_owner.Parser(), message) != 0) return ZDEV_ERR_CRUISE_LIST;
    const char* number = ChildText(message, "cruiseNo");
    // An answer may leave the number out, but if it names one it must be the way asked for;
    // otherwise another way's points would be stored under this number.
    if (number && ByteOf(number) != way->cruiseNo) return ZDEV_ERR_CRUISE_LIST;
    IZXmlElement* points = message->FirstChildElement("cruiseWay");
    if (!points) return ZDEV_ERR_CRUISE_LIST;
    if (const char* name = ChildText(message, "cruiseName"))
        CopyTextToField(way->cruiseName, sizeof way->cruiseName, name);
    way->pointCount = ByteOf(points->GetAttribute("count"));
    // Reads no more points than announced and no more than kMaxCruisePoints: with a count of 5 and
    // seven point elements, the last two are ignored.
    int limit = way->pointCount < kMaxCruisePoints ? way->pointCount : kMaxCruisePoints;
    int filled = 0;
    for (IZXmlElement* point = points->FirstChildElement("point"); point && filled < limit;
         point = point->NextSiblingElement()) {
        // filled advances only for a complete point, so a skipped one leaves no gap in points.
        if (HasFields(point, kCruisePointFields)) ReadFields(point, &way->points[filled++], kCruisePointFields);
    }
    return ZDEV_OK;
}

// Common path of adding and modifying. A null way means that the answer holds nothing to store;
// otherwise way receives the number the device assigned. way and source may be the same object, as
// in AddCruiseWay, so source must not be read once way has been written.
int32_t CZPTZCfg::SendCruiseWay(const char* type, const char* guId, const char* domainId, const char* route,
                                CruiseWay* way, const CruiseWay& source) {
    DeviceRequest request(m_owner.Parser(), type);
    AddEnvelope(m_owner, request, domainId, route, "guId", guId);
    WriteFields(m_owner.Parser(), request.Root(), &source, kCruiseNameFields);
    IZXmlElement* points = request.Add("cruiseWay", "");
    int count = source.pointCount < kMaxCruisePoints ? source.pointCount : kMaxCruisePoints;
    if (points) {
        points->SetAttribute("count", IntToStr(source.pointCount).c_str());
        for (int i = 0; i < count; ++i)
            WriteFields(m_owner.Parser(), m_owner.Parser()->AddChildText(points, "point", ""), &source.points[i],
                        kCruisePointFields);
    }
    if (m_owner.SendRequest(request, kConfigTimeoutMs, type) != 0) return ZDEV_ERR_NO_ANSWER;
    IZXmlElement* message = request.AnswerMessage();
    if (AnswerResult(m_owner.Parser(), message) != 0) return ZDEV_ERR_SET_PRESET_CRUISE;
    if (!way) return ZDEV_OK;
    // A new way: the device says which number it took.
    const char* number = ChildText(message, "cruiseNo");
    if (!number) return ZDEV_ERR_SET_PRESET_CRUISE;
    int32_t assigned = StrToInt(number);
    // The low byte is stored before the range test, so cruiseNo is meaningful only after ZDEV_OK:
    // an answer of 0 writes 0 and still returns the error.
    way->cruiseNo = static_cast<uint8_t>(assigned & 0xFF);
    if (assigned < 1 || assigned > kMaxCruiseWays) return ZDEV_ERR_SET_PRESET_CRUISE;
    return ZDEV_OK;
}

// Passes the record twice, as the content to send and as the place for the assigned number, which
// the caller needs for later GetCruiseWay or SetCruiseWay calls.
int32_t CZPTZCfg::AddCruiseWay(const char* guId, const char* domainId, const char* route, CruiseWay* way) {
    if (!guId || !way) return ZDEV_ERR_ARGUMENT;
    return SendCruiseWay("AddCruiseWay", guId, domainId, route, way, *way);
}

// The null way makes SendCruiseWay stop after the result check, so the caller's const record isn't
// written.
int32_t CZPTZCfg::ModifyCruiseWay(const char* guId, const char* domainId, const char* route, const CruiseWay* way) {
    if (!guId || !way) return ZDEV_ERR_ARGUMENT;
    return SendCruiseWay("ModifyCruiseWay", guId, domainId, route, nullptr, *way);
}

// Names the way by number alone; its points aren't sent. Action and number go out without a range
// check.
int32_t CZPTZCfg::SetCruiseWay(const char* guId, const char* domainId, const char* route, int cruiseAction,
                               uint8_t cruiseNo) {
    if (!guId) return ZDEV_ERR_ARGUMENT;
    DeviceRequest request(m_owner.Parser(), "SetCruiseWay");
    AddEnvelope(m_owner, request, domainId, route, "guId", guId);
    request.AddInt("cruiseAction", cruiseAction);
    request.AddInt("cruiseNo", cruiseNo);
    if (m_owner.SendRequest(request, kConfigTimeoutMs, "SetCruiseWay") != 0) return ZDEV_ERR_NO_ANSWER;
    if (AnswerResult(m_owner.Parser(), request.AnswerMessage()) != 0) return ZDEV_ERR_SET_PRESET_CRUISE;
    return ZDEV_OK;
}

// Returns the device's own code on refusal, unlike Goback3D, which turns every refusal into
// ZDEV_ERR_GOBACK_3D.
int32_t CZPTZCfg::Control3D(const char* guId, const char* domainId, const char* route,
                            const Control3DParameter* parameter) {
    if (!guId || !parameter) return ZDEV_ERR_ARGUMENT;
    DeviceRequest request(m_owner.Parser(), "3DControl");
    AddEnvelope(m_owner, request, domainId, route, "guId", guId);
    WriteFields(m_owner.Parser(), request.Root(), parameter, k3DFields);
    if (m_owner.SendRequest(request, kConfigTimeoutMs, "3DControl") != 0) return ZDEV_ERR_NO_ANSWER;
    return AnswerResult(m_owner.Parser(), request.AnswerMessage());
}

// Has no domain or route argument: the domain comes from the owner's SecondIdentity and no route
// is added, so the leading elements are written out by hand.
int32_t CZPTZCfg::Goback3D(const char* guId) {
    if (!guId) return ZDEV_ERR_ARGUMENT;
    DeviceRequest request(m_owner.Parser(), "3DGoback");
    request.Add("sessionId", m_owner.SessionId());
    request.Add("domainId", m_owner.SecondIdentity());
    request.Add("guId", guId);
    if (m_owner.SendRequest(request, kConfigTimeoutMs, "3DGoback") != 0) return ZDEV_ERR_NO_ANSWER;
    if (AnswerResult(m_owner.Parser(), request.AnswerMessage()) != 0) return ZDEV_ERR_GOBACK_3D;
    return ZDEV_OK;
}

// Reads the answer in two parts: the head fields are required, the cruiseWay ones optional.
// ZDEV_OK therefore doesn't prove that the cruise members were filled; clear capability first to
// recognise that they are missing.
int32_t CZPTZCfg::GetCruiseCapabilitySet(const char* guId, CruiseCapability* capability) {
    if (!guId || !capability) return ZDEV_ERR_ARGUMENT;
    DeviceRequest request(m_owner.Parser(), "GetCruiseCapabilitySet");
    request.Add("sessionId", m_owner.SessionId());
    request.Add("domainId", m_owner.SecondIdentity());
    request.Add("guId", guId);
    if (m_owner.SendRequest(request, kCapabilityTimeoutMs, "GetCruiseCapabilitySet") != 0) return ZDEV_ERR_NO_ANSWER;
    IZXmlElement* message = request.AnswerMessage();
    if (AnswerResult(m_owner.Parser(), message) != 0 || !HasFields(message, kCapabilityHead))
        return ZDEV_ERR_CRUISE_CAPABILITY;
    ReadFields(message, capability, kCapabilityHead);
    IZXmlElement* cruise = message->FirstChildElement("cruiseWay");
    if (cruise && HasFields(cruise, kCapabilityCruise)) ReadFields(cruise, capability, kCapabilityCruise);
    return ZDEV_OK;
}
