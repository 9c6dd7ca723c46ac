#pragma once
// The settings of simulated devices and channels, kept per target (the
// request's puId or guId) and answered from: a Set request stores its fields
// and the matching Get answers them back, so a Set followed by a Get returns
// what was set. Presets, cruise ways, the firmware upgrade receiver and
// transparent parameters have their own rules; the alarm log and its handling
// are the alarm store's (SimAlarmStore), behind the same faults.
//
// Any request type can be made to fail with a result code, to stay
// unanswered, or to get a fixed answer (for malformed answers).
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/cms/SimAlarmStore.h"
#include "tests/support/cms/SimMessage.h"

namespace cmssim {

class CmsSimulator;
struct SimRequest;

class SimDeviceState {
public:
    // Installs the handlers of every device configuration request in `simulator`.
    explicit SimDeviceState(CmsSimulator& simulator);
    SimDeviceState(const SimDeviceState&) = delete;
    SimDeviceState& operator=(const SimDeviceState&) = delete;

    // Faults, per request type, until Heal.
    void Fail(const std::string& type, int resultCode);
    void Ignore(const std::string& type);
    void AnswerWith(const std::string& type, const SimMessage& answer);
    void Heal(const std::string& type);

    // The stored fields of a setting ("EncodeParameter", "DeviceInfo", ...) of a target;
    // keyed settings (serial ports, alarm linkage) add "|" and the key to the name.
    void Store(const std::string& setting, const std::string& target, const SimElement& fields);
    std::optional<SimElement> Stored(const std::string& setting, const std::string& target) const;

    // Every stored setting, one "setting|target name=text" line per field
    // (fields of a nested record as "network[type].ip"), sorted: what a
    // process outside sees of the simulated devices.
    std::string DescribeSettings() const;

    // The alarms the log lists and the handling changes.
    SimAlarmStore& Alarms() { return m_alarms; }
    // Where FirmwareUpgrade sends the file ("host:port") and the session tag.
    void SetUpgradeReceiver(const std::string& address, const std::string& sessionTag);

    // A pushed device event carrying `base64` text (its length as `length`).
    static SimMessage NotifyEvent(int channel, int type, const std::string& base64);

private:
    struct Fault {
        enum Kind { kFail, kIgnore, kFixed } kind;
        int resultCode = 0;
        SimMessage answer;
    };

    std::optional<SimMessage> Handle(const SimRequest& request);
    std::optional<SimMessage> AnswerRequest(const SimRequest& request);
    std::optional<SimMessage> AnswerSpecial(const SimRequest& request, const std::string& type);
    SimMessage AnswerCruise(const SimRequest& request, const std::string& target);

    mutable std::mutex m_mutex;
    std::map<std::string, Fault> m_faults;
    std::map<std::string, SimElement> m_settings;                // setting "|" target -> fields
    std::map<std::string, std::map<int, SimElement>> m_presets;  // target -> number -> point
    std::map<std::string, std::map<int, SimElement>> m_cruises;  // target -> number -> way
    std::map<std::string, SimElement> m_transparent;             // type "|" channel -> fields
    SimAlarmStore m_alarms;
    std::string m_upgradeAddress = "127.0.0.1:1";
    std::string m_upgradeTag = "0001";
};

}  // namespace cmssim
