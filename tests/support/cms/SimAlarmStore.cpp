/*
 * Answers alarm requests from one in-memory list, so listing, handling and state queries see the
 * same alarms. The constructor registers one handler for three request types; Answer picks the
 * method by type. AnswerHandling changes the stored alarm in place, and AnswerList and AnswerState
 * then show the change. New alarms come in through Add, directly or by way of Push. One mutex
 * guards the list, the operator, the start time and the counter, and it is released before
 * anything is sent.
 */
#include "tests/support/cms/SimAlarmStore.h"

#include <cstdio>
#include <ctime>

#include "tests/support/cms/CmsSimulator.h"

namespace cmssim {

namespace {

// The type as the alarm log has it: the pushed type's bit.
int TypeBit(int pushedType) { return pushedType >= 0 && pushedType < 4 ? 1 << pushedType : 0; }

// An alarm's fields as the push and the list both carry them: the kind as
// each form counts it, and the push's action or the list's handling state.
void AddAlarmFields(SimElement& to, const SimAlarm& alarm, long long type, const char* stateField, long long state) {
    to.Add("alarmId", alarm.alarmId);
    to.Add("puId", alarm.puId);
    to.Add("guId", alarm.guId);
    to.Add("puName", alarm.puName);
    to.Add("guName", alarm.guName);
    // The caller converts the type first: type 2 goes out as 2 in SubmitAlarm but as 1 << 2 = 4 in
    // the alarm log.
    to.Add("alarmType", type);
    to.Add(stateField, state);
    to.Add("alarmTime", alarm.alarmTime);
    to.Add("data", alarm.data);
}

// Must produce the same fixed-width form as TimeAfter, because Matches compares times as text.
std::string NowText() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

// An absent time bound filters nothing, and both bounds are inclusive. An alarm with an empty time
// fails any start bound, since empty text sorts first.
bool Matches(const SimAlarm& alarm, const SimMessage& query) {
    const std::string begin = query.Field("alarmStartTime").value_or("");
    const std::string end = query.Field("alarmEndTime").value_or("");
    if (!begin.empty() && alarm.alarmTime < begin) return false;  // same fixed form: text order is time order
    if (!end.empty() && alarm.alarmTime > end) return false;
    // Type 2 has bit 4, so mask 5 keeps it and mask 3 drops it. A type outside 0..3 has no bit and
    // matches no mask.
    if (!(TypeBit(alarm.alarmType) & query.FieldInt("alarmType", 15))) return false;
    // The states 1 and 2 are themselves bits, so mask 3 takes both.
    return (alarm.state & query.FieldInt("alarmState", 3)) != 0;
}

}  // namespace

SimAlarmStore::SimAlarmStore(CmsSimulator& simulator) : m_simulator(simulator) {
    for (const char* type : {"GetAlarm", "DealAlarm", "GetAlarmState"})
        simulator.SetHandler(type, [this](CmsSimulator&, const SimRequest& request) { return Answer(request); });
}

std::optional<SimMessage> SimAlarmStore::Answer(const SimRequest& request) {
    const std::string& type = request.message.Type();
    if (type == "GetAlarm") return AnswerList(request);
    if (type == "DealAlarm") return AnswerHandling(request);
    if (type == "GetAlarmState") return AnswerState(request);
    return std::nullopt;
}

// Holds the lock to the end because `found` points into m_alarms, where a push_back could move the
// elements.
SimMessage SimAlarmStore::AnswerList(const SimRequest& request) {
    const SimMessage& query = request.message;
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<const SimAlarm*> found;
    for (const SimAlarm& alarm : m_alarms)
        if (Matches(alarm, query)) found.push_back(&alarm);
    const long long first = query.FieldInt("startRow", 0), size = query.FieldInt("pageSize", 40);
    SimMessage answer = CmsSimulator::MakeAnswer(request);
    SimElement& list = answer.Add("alarmInfo");
    // With 45 matches, startRow 40 and pageSize 40 this lists rows 40 to 44, while totalCount
    // stays 45. A negative startRow gives an empty page.
    for (long long row = first; row >= 0 && row < first + size && row < static_cast<long long>(found.size()); ++row) {
        const SimAlarm& alarm = *found[static_cast<size_t>(row)];
        AddAlarmFields(list.Add("alarmNode"), alarm, TypeBit(alarm.alarmType), "state", alarm.state);
    }
    answer.Add("totalCount", static_cast<long long>(found.size()));
    return answer;
}

// Answers 1 for an unknown id and 2 for an alarm already treated, whose first user, time and
// description stay. The first alarm with the id decides.
SimMessage SimAlarmStore::AnswerHandling(const SimRequest& request) {
    const std::string id = request.message.Field("alarmId").value_or("");
    std::lock_guard<std::mutex> lock(m_mutex);
    for (SimAlarm& alarm : m_alarms) {
        if (alarm.alarmId != id) continue;
        if (alarm.state == 2) return CmsSimulator::MakeAnswer(request, 2);  // handled before
        alarm.state = 2;
        alarm.dealUser = m_operator;
        alarm.dealTime = NowText();
        alarm.description = request.message.Field("description").value_or("");
        return CmsSimulator::MakeAnswer(request);
    }
    return CmsSimulator::MakeAnswer(request, 1);
}

// An untreated alarm gets the same code 1 as an unknown id, since there is no handling record to
// show yet.
SimMessage SimAlarmStore::AnswerState(const SimRequest& request) {
    const std::string id = request.message.Field("alarmId").value_or("");
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const SimAlarm& alarm : m_alarms) {
        if (alarm.alarmId != id || alarm.state != 2) continue;
        SimMessage answer = CmsSimulator::MakeAnswer(request);
        answer.Add("operator", alarm.dealUser);
        answer.Add("dealTime", alarm.dealTime);
        answer.Add("description", alarm.description);
        return answer;
    }
    return CmsSimulator::MakeAnswer(request, 1);
}

void SimAlarmStore::Add(const SimAlarm& alarm) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_alarms.push_back(alarm);
}

// Stores before sending, so a client that lists alarms as soon as the notice arrives finds this
// one.
int SimAlarmStore::Push(const SimAlarm& alarm) {
    Add(alarm);
    SimMessage message("SubmitAlarm");
    AddAlarmFields(message.Fields(), alarm, alarm.alarmType, "actionType", 0);
    return m_simulator.Push(message);
}

SimAlarm SimAlarmStore::NextAlarm() {
    SimAlarm alarm;
    std::lock_guard<std::mutex> lock(m_mutex);
    // Counts from 1: the fifth alarm is ALARM-5 with type (5 - 1) % 4 = 0, four minutes after the
    // start time. The number is used up even if the caller drops the alarm.
    const int number = ++m_generated;
    alarm.alarmId = "ALARM-" + std::to_string(number);
    alarm.alarmType = (number - 1) % 4;
    alarm.alarmTime = m_firstTime.empty() ? NowText() : TimeAfter(m_firstTime, number - 1);
    return alarm;
}

int SimAlarmStore::PushNext() { return Push(NextAlarm()); }

// Returns a copy, so the caller can read it without the lock.
std::vector<SimAlarm> SimAlarmStore::Alarms() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_alarms;
}

// Copied into an alarm when it is handled, so a new name leaves earlier handling records alone.
void SimAlarmStore::SetOperator(const std::string& name) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_operator = name;
}

// Leaves the counter running: set after three alarms, the next one is three minutes past the new
// start.
void SimAlarmStore::SetFirstTime(const std::string& time) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_firstTime = time;
}

std::string SimAlarmStore::TimeAfter(const std::string& first, int minutes) {
    std::tm fields{};
    // Text without six numbers in this form comes back unchanged.
    if (std::sscanf(first.c_str(), "%d-%d-%d %d:%d:%d", &fields.tm_year, &fields.tm_mon, &fields.tm_mday,
                    &fields.tm_hour, &fields.tm_min, &fields.tm_sec) != 6)
        return first;
    fields.tm_year -= 1900;
    fields.tm_mon -= 1;
    // May go past 59; timegm carries it over, so 23:59 plus 2 minutes becomes 00:01 on the next
    // day.
    fields.tm_min += minutes;
    const std::time_t seconds = timegm(&fields);  // calendar arithmetic only: no zone
    std::tm out{};
    gmtime_r(&seconds, &out);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &out);
    return text;
}

}  // namespace cmssim
