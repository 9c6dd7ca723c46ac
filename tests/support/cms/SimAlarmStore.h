#pragma once
// The simulated CMS's alarms: it pushes alarms (SubmitAlarm) on request and
// keeps each one it pushed or was given, so the alarm log (GetAlarm: time
// span, type and state masks, pages), the handling (DealAlarm) and the
// handling record (GetAlarmState) answer from one store: a handled alarm
// stays handled.
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/cms/SimMessage.h"

namespace cmssim {

class CmsSimulator;
struct SimRequest;

struct SimAlarm {
    std::string alarmId;
    std::string puId = "PU-1";
    std::string guId = "GU-1";
    std::string puName = "Gate encoder";
    std::string guName = "Gate camera";
    int alarmType = 0;  // as pushed: 0 motion, 1 video loss, 2 masking, 3 alarm input
    std::string alarmTime;
    std::string data;
    // Handling: state 1 untreated, 2 treated.
    int state = 1;
    std::string dealUser;
    std::string dealTime;
    std::string description;
};

class SimAlarmStore {
public:
    // Installs the GetAlarm, GetAlarmState and DealAlarm entries (replacing
    // earlier ones). The store must outlive the simulator's use of them.
    explicit SimAlarmStore(CmsSimulator& simulator);

    // Keeps an alarm without pushing it.
    void Add(const SimAlarm& alarm);
    // Keeps the alarm and pushes it as SubmitAlarm to every connection;
    // returns how many got it.
    int Push(const SimAlarm& alarm);
    // The next generated alarm (ids ALARM-1, ALARM-2 ..., types in turn,
    // times a minute apart from `firstTime`), kept and pushed.
    int PushNext();
    // The next generated alarm (as PushNext's), neither kept nor pushed.
    SimAlarm NextAlarm();

    std::vector<SimAlarm> Alarms() const;
    // The user named in DealAlarm answers' later GetAlarmState ("operator").
    void SetOperator(const std::string& name);
    // Generated alarms' times start here ("YYYY-MM-DD hh:mm:ss"); empty: each
    // takes the local time it is pushed at.
    void SetFirstTime(const std::string& time);

    // The time text `minutes` after `first`.
    static std::string TimeAfter(const std::string& first, int minutes);

    // The answer to GetAlarm, DealAlarm or GetAlarmState from the store; none
    // for another type. The device state calls it behind its faults.
    std::optional<SimMessage> Answer(const SimRequest& request);

private:
    SimMessage AnswerList(const SimRequest& request);
    SimMessage AnswerHandling(const SimRequest& request);
    SimMessage AnswerState(const SimRequest& request);

    CmsSimulator& m_simulator;
    mutable std::mutex m_mutex;
    std::vector<SimAlarm> m_alarms;
    std::string m_operator = "admin";
    std::string m_firstTime = "2026-01-01 00:00:00";
    int m_generated = 0;
};

}  // namespace cmssim
