/*
 * Remembers what simulated devices are told and answers it back. The constructor registers the
 * same handler for each request type in the three tables below; it enters Handle, which takes the
 * mutex and applies a fault set for the type. Without a fault, AnswerRequest serves the Get and
 * Set pairs from m_settings and passes other types to AnswerSpecial, which may hand on to
 * AnswerCruise or the alarm store. These inner methods rely on the lock Handle holds and must not
 * take it again. The handler captures this object, which therefore has to stay alive while the
 * simulator can still call it.
 */
#include "tests/support/cms/SimDeviceState.h"

#include "tests/support/cms/CmsSimulator.h"

namespace cmssim {

namespace {

// Get and Set pairs answered from the stored fields, with the field that keys
// the setting beside the target (empty when there is none).
struct StoredSetting {
    // The request type without its Get or Set prefix. It also begins the key in m_settings, so a
    // value put in with Store must use the same name.
    const char* name;
    // Must not be null: AnswerRequest reads its first character to see whether it is empty.
    const char* key;
};
// A row here is enough to support a new pair: the constructor registers both requests and
// AnswerRequest stores and returns the fields unchanged.
const StoredSetting kStoredSettings[] = {
    {"DeviceInfo", ""},
    {"PlatformInfo", ""},
    {"DiskInfo", ""},
    {"NetworkInfo", ""},
    {"DeviceTime", ""},
    {"DeviceNTPInfo", ""},
    {"SerialParameter", "serialNo"},
    {"FTPParameter", ""},
    {"SMTPParameter", ""},
    {"UPNPParameter", ""},
    {"PPPOEInfo", ""},
    {"DdnsConfig", ""},
    {"P2PID", ""},
    {"FormatProgress", ""},
    {"EncodeParameter", ""},
    {"DisplayParameter", ""},
    {"DefDisplayParameter", ""},
    {"OSDParameter", ""},
    {"RecordParameter", ""},
    {"MoveAlarmParameter", ""},
    {"HideParameter", ""},
    {"VideoLostAlarmParameter", ""},
    {"ResolutionInfo", ""},
    {"IrcutControlInfo", ""},
    {"IoAlarmParameter", ""},
    {"HideAlarmParameter", ""},
    {"JointParameter", "alarmType"},
    {"PTZParameter", ""},
    {"CruiseCapabilitySet", ""},
};

// Requests answered with resultCode 0 alone.
const char* const kPlainRequests[] = {"ControlDevice", "ControlPTZCmd", "3DControl",
                                      "3DGoback",      "AlarmLinkIO",   "ControlDev"};
// A type listed here needs its own branch in AnswerSpecial; without one it gets the same bare
// success as the plain requests.
const char* const kSpecialRequests[] = {
    "FormatDisk",   "GetPresetPointSet", "SetPresetPoint",      "GetCruiseWaySet",    "GetCruiseWay",
    "AddCruiseWay", "ModifyCruiseWay",   "SetCruiseWay",        "GetAlarm",           "GetAlarmState",
    "DealAlarm",    "FirmwareUpgrade",   "GetTransparentParam", "SetTransparentParam"};

// These fields address a request and are no part of the setting. They are removed before storing,
// or a later Get would repeat the session and ids of the earlier Set.
const char* const kEnvelope[] = {"sessionId", "domainId", "domainNode", "guId", "puId"};

// A guId wins over a puId sent with it, which keeps a channel's settings apart from its device's.
// Requests with neither share the empty target.
std::string TargetOf(const SimMessage& message) {
    if (auto gu = message.Field("guId")) return *gu;
    return message.Field("puId").value_or("");
}

// Compares the whole type, so GetPresetPointSet matches no row. On a null result isSet is left as
// it was.
const StoredSetting* FindSetting(const std::string& type, bool& isSet) {
    for (const StoredSetting& setting : kStoredSettings) {
        if (type == std::string("Get") + setting.name) {
            isSet = false;
            return &setting;
        }
        if (type == std::string("Set") + setting.name) {
            isSet = true;
            return &setting;
        }
    }
    return nullptr;
}

// Add makes a new child and the assignment overwrites it with a copy of the stored one, so nested
// records come along and repeated names stay separate elements.
void AppendChildren(SimMessage& answer, const SimElement& fields) {
    for (const SimElement& child : fields.Children()) answer.Fields().Add(child.Name()) = child;
}

}  // namespace

SimDeviceState::SimDeviceState(CmsSimulator& simulator) : m_alarms(simulator) {
    auto handler = [this](CmsSimulator&, const SimRequest& request) { return Handle(request); };
    for (const StoredSetting& setting : kStoredSettings) {
        simulator.SetHandler(std::string("Get") + setting.name, handler);
        simulator.SetHandler(std::string("Set") + setting.name, handler);
    }
    for (const char* type : kPlainRequests) simulator.SetHandler(type, handler);
    // The alarm types are registered here too, so that their faults are checked before the alarm
    // store answers.
    for (const char* type : kSpecialRequests) simulator.SetHandler(type, handler);
}

// A type has one fault at a time, so a later Fail, Ignore or AnswerWith replaces it, and it holds
// for all targets. A Set that meets a fault stores nothing, because Handle returns before
// AnswerRequest.
void SimDeviceState::Fail(const std::string& type, int resultCode) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_faults[type] = Fault{Fault::kFail, resultCode, SimMessage()};
}

void SimDeviceState::Ignore(const std::string& type) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_faults[type] = Fault{Fault::kIgnore, 0, SimMessage()};
}

void SimDeviceState::AnswerWith(const std::string& type, const SimMessage& answer) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_faults[type] = Fault{Fault::kFixed, 0, answer};
}

void SimDeviceState::Heal(const std::string& type) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_faults.erase(type);
}

void SimDeviceState::Store(const std::string& setting, const std::string& target, const SimElement& fields) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_settings[setting + "|" + target] = fields;
}

// Returns a copy, which stays valid after the lock is released and does not follow later Sets.
std::optional<SimElement> SimDeviceState::Stored(const std::string& setting, const std::string& target) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_settings.find(setting + "|" + target);
    if (found == m_settings.end()) return std::nullopt;
    return found->second;
}

void SimDeviceState::SetUpgradeReceiver(const std::string& address, const std::string& sessionTag) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_upgradeAddress = address;
    m_upgradeTag = sessionTag;
}

SimMessage SimDeviceState::NotifyEvent(int channel, int type, const std::string& base64) {
    SimMessage event("NotifyEvent");
    event.Add("resultCode", 0);
    event.Add("type", type);
    event.Add("channel", channel);
    // Counts the characters of the base64 text, not the decoded bytes: "QUJD" gives 4.
    event.Add("length", static_cast<long long>(base64.size()));
    event.Add("data", base64);
    return event;
}

std::optional<SimMessage> SimDeviceState::Handle(const SimRequest& request) {
    // Held until the answer is complete, including the alarm store's part, so a request sees no
    // half-made change.
    std::lock_guard<std::mutex> lock(m_mutex);
    auto fault = m_faults.find(request.message.Type());
    if (fault != m_faults.end()) {
        switch (fault->second.kind) {
        case Fault::kFail:
            return CmsSimulator::MakeAnswer(request, fault->second.resultCode);
        case Fault::kIgnore:
            return std::nullopt;
        case Fault::kFixed: {
            // Works on a copy so the fault can answer again. Only the type is taken from the
            // request: for GetAlarm the answer becomes GetAlarmResponse, and the other fields are
            // exactly those given to AnswerWith.
            SimMessage answer = fault->second.answer;
            answer.SetType(request.message.Type() + "Response");
            return answer;
        }
        }
    }
    return AnswerRequest(request);
}

std::optional<SimMessage> SimDeviceState::AnswerRequest(const SimRequest& request) {
    const std::string& type = request.message.Type();
    bool isSet = false;
    const StoredSetting* setting = FindSetting(type, isSet);
    if (!setting) return AnswerSpecial(request, type);
    std::string key = std::string(setting->name) + "|" + TargetOf(request.message);
    // Keyed settings put the key value last: serialNo 2 for target P1 is kept under
    // "SerialParameter|P1|2". A missing key field leaves an empty last part.
    if (*setting->key) key += "|" + request.message.Field(setting->key).value_or("");
    SimMessage answer = CmsSimulator::MakeAnswer(request);
    if (isSet) {
        SimElement fields = request.message.Fields();
        for (const char* name : kEnvelope) fields.RemoveChild(name);
        // Replaces the whole setting: fields left out of this Set are gone afterwards, not merged
        // from the earlier one.
        m_settings[key] = fields;
    } else {
        auto stored = m_settings.find(key);
        // A setting that was never stored still answers success, just without fields.
        if (stored != m_settings.end()) AppendChildren(answer, stored->second);
    }
    return answer;
}

std::optional<SimMessage> SimDeviceState::AnswerSpecial(const SimRequest& request, const std::string& type) {
    const SimMessage& message = request.message;
    const std::string target = TargetOf(message);
    SimMessage answer = CmsSimulator::MakeAnswer(request);
    if (type == "FormatDisk") {
        // Formatting is finished at once: the next GetFormatProgress for this target finds 100.
        // The key has to match the FormatProgress row of kStoredSettings.
        SimElement progress;
        progress.Add("fmtProgress", 100);
        m_settings["FormatProgress|" + target] = progress;
    } else if (type == "SetPresetPoint" && message.FieldInt("presetAction", 10) == 12) {
        // Erasing a number that is not stored changes nothing and still succeeds.
        m_presets[target].erase(static_cast<int>(message.FieldInt("presetNo", 0)));  // delete
    } else if (type == "SetPresetPoint" && message.FieldInt("presetAction", 10) == 11) {
        // Calling a preset moves the camera; nothing is stored.
    } else if (type == "SetPresetPoint") {
        // Reached for any action other than 11 and 12; a missing one counts as 10. The point
        // replaces an earlier one with the same number. It keeps presetNo as the text sent, while
        // the map is keyed by its numeric value, 0 when missing.
        SimElement point("point");
        point.Add("presetNo", message.Field("presetNo").value_or(""));
        point.Add("presetName", message.Field("presetName").value_or(""));
        m_presets[target][static_cast<int>(message.FieldInt("presetNo", 0))] = point;
    } else if (type == "GetPresetPointSet") {
        // Points are listed by ascending number. An unknown target gives count 0, because indexing
        // m_presets creates an empty entry.
        SimElement& list = answer.Add("preset");
        list.SetAttribute("count", std::to_string(m_presets[target].size()));
        for (const auto& entry : m_presets[target]) list.Add("point") = entry.second;
    } else if (type == "GetAlarm" || type == "DealAlarm" || type == "GetAlarmState") {
        // The alarm store builds its own answer; the one made above is dropped.
        return m_alarms.Answer(request);
    } else if (type == "FirmwareUpgrade") {
        // A request that brings its own addr gets a bare success; otherwise the answer names the
        // receiver and session tag last set by SetUpgradeReceiver, or their defaults.
        if (!message.Field("addr")) {
            answer.Add("addr", m_upgradeAddress);
            answer.Add("sessId", m_upgradeTag);
        }
    } else if (type == "SetTransparentParam") {
        SimElement payload;
        payload.Add("length", message.Field("length").value_or("0"));
        payload.Add("data", message.Field("data").value_or(""));
        // The target is not part of this key, so all devices share the value: type 3 on channel 1
        // is kept under "3|1".
        m_transparent[message.Field("type").value_or("") + "|" + message.Field("channel").value_or("")] = payload;
    } else if (type == "GetTransparentParam") {
        auto found =
            m_transparent.find(message.Field("type").value_or("") + "|" + message.Field("channel").value_or(""));
        // Unlike an unset setting, a parameter that was never set is refused.
        if (found == m_transparent.end()) return CmsSimulator::MakeAnswer(request, 1);
        AppendChildren(answer, found->second);
    } else if (type.find("Cruise") != std::string::npos) {
        // GetCruiseCapabilitySet also contains "Cruise" but does not come here, because
        // AnswerRequest finds it in kStoredSettings first.
        return AnswerCruise(request, target);
    }
    return answer;
}

SimMessage SimDeviceState::AnswerCruise(const SimRequest& request, const std::string& target) {
    const SimMessage& message = request.message;
    const std::string& type = message.Type();
    SimMessage answer = CmsSimulator::MakeAnswer(request);
    std::map<int, SimElement>& ways = m_cruises[target];
    if (type == "AddCruiseWay" || type == "ModifyCruiseWay") {
        int number = static_cast<int>(message.FieldInt("cruiseNo", 0));
        if (type == "AddCruiseWay") {
            // The number sent with an add is ignored and the lowest free one from 1 is taken: with
            // ways 1 and 3 stored, the new way is 2. The answer reports it so the client can refer
            // to the way.
            number = 1;
            while (ways.count(number)) ++number;
            answer.Add("cruiseNo", number);
        } else if (!ways.count(number)) {
            return CmsSimulator::MakeAnswer(request, 1);
        }
        // A modify builds the way anew too, so a request without cruiseName or cruiseWay clears
        // the old name or points.
        SimElement way;
        way.Add("cruiseNo", number);
        way.Add("cruiseName", message.Field("cruiseName").value_or(""));
        if (const SimElement* points = message.Fields().Child("cruiseWay")) way.Add("cruiseWay") = *points;
        ways[number] = way;
    } else if (type == "GetCruiseWaySet") {
        SimElement& list = answer.Add("cruiseSet");
        list.SetAttribute("count", std::to_string(ways.size()));
        // Gives numbers and names only; the points of a way come from GetCruiseWay.
        for (const auto& entry : ways) {
            SimElement& item = list.Add("cruiseWay");
            item.Add("cruiseNo", entry.first);
            item.Add("cruiseName", entry.second.ChildText("cruiseName").value_or(""));
        }
    } else if (type == "SetCruiseWay") {
        // Run (22) and stop (23) change nothing stored; delete (24) removes the way.
        if (message.FieldInt("cruiseAction", 0) == 24) ways.erase(static_cast<int>(message.FieldInt("cruiseNo", 0)));
    } else if (type == "GetCruiseWay") {
        auto found = ways.find(static_cast<int>(message.FieldInt("cruiseNo", 0)));
        if (found == ways.end()) return CmsSimulator::MakeAnswer(request, 1);
        AppendChildren(answer, found->second);
    }
    return answer;
}

namespace {

// Walks nested records, adding each level to the prefix, and writes a line at each element without
// children. A field mtu in a network element of type 1 gives "NetworkInfo|P1 network[1].mtu=1500";
// without the type attribute the brackets are empty. Text directly in an element that has children
// is not written.
void DescribeFields(const SimElement& element, const std::string& prefix, std::string& out) {
    for (const SimElement& child : element.Children()) {
        if (child.Children().empty()) {
            out += prefix + child.Name() + "=" + child.Text() + "\n";
            continue;
        }
        DescribeFields(child, prefix + child.Name() + "[" + child.Attribute("type").value_or("") + "].", out);
    }
}

}  // namespace

std::string SimDeviceState::DescribeSettings() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::string out;
    // The map sorts the settings by key, while the fields of each keep their stored order. A
    // setting without fields writes no line.
    for (const auto& [key, fields] : m_settings) DescribeFields(fields, key + " ", out);
    return out;
}

}  // namespace cmssim
