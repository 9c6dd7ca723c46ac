// The alarm and PTZ interfaces against the simulated CMS: one table row per
// operation, then their own rules.
#include "device/DeviceErrors.h"
#include "device/config/ConfigErrors.h"
#include "device/tests/ConfigTestSupport.h"

using cmssim::SimElement;
using cmssim::SimMessage;

namespace {

// Serves both as the guId of the calls and as the key of answers kept in the simulator, so the two
// have to agree.
constexpr const char* kAlarmPtzGu = "GU-5";

// An untreated motion alarm of the simulator's alarm store.
cmssim::SimAlarm StoredAlarm(int index) {
    // The index becomes the last digit of the time, so only 0 to 9 give a valid one.
    cmssim::SimAlarm alarm;
    alarm.alarmId = "A-" + std::to_string(index);
    alarm.puName = "前门";
    alarm.guName = "Camera " + std::to_string(index);
    alarm.alarmTime = "2026-01-01 10:00:0" + std::to_string(index);
    alarm.data = "payload";
    return alarm;
}

// An alarm log row as the CMS sends it; without its time when `withTime` is false.
SimElement AlarmNode(int index, bool withTime = true) {
    SimElement node("alarmNode");
    node.Add("alarmId", "A-" + std::to_string(index));
    node.Add("puId", "PU-1");
    node.Add("guId", "GU-1");
    node.Add("puName", "前门");
    node.Add("guName", "Camera " + std::to_string(index));
    node.Add("alarmType", 1);
    node.Add("state", 2);
    if (withTime) node.Add("alarmTime", "2026-01-01 10:00:00");
    node.Add("data", "payload");
    return node;
}

}  // namespace

TEST_F(ConfigTest, AlarmConfigurationTable) {
    // The lambdas below capture these shared pointers by value. Every copy leads to the same
    // object, so what one row's call fills in, a later row can send or compare.
    auto io = std::make_shared<Pair<IoAlarmParameter>>();
    io->sent.ioEnable = 1;
    io->sent.detectInterval = 3;
    io->sent.ioType = 1;
    // One schedule entry is set and the others keep their initial values. The Get row compares the
    // whole struct byte by byte, so misplaced entries show up as well as missing ones.
    io->sent.schedule.days[2][0] = {1, 0, 0, 0, 24, 0, 0};
    auto hide = std::make_shared<Pair<HideAlarmParameter>>();
    hide->sent = {1, 5, 704, 576, 1, {{10, 20, 30, 40}}, {}};
    // Has to follow the assignment above, whose last empty braces reset the whole schedule.
    hide->sent.schedule.days[7][0] = {1, 1, 0, 0, 2, 0, 0};
    auto joint = std::make_shared<Pair<JointParameter>>();
    joint->sent = {"1,2", 30, 1, 5, "3", 2, "1,2,3", 4, 6, 1};
    auto rows = std::make_shared<RawRows>();
    // Adds A-0, A-1 and A-2, at 10:00:00 to 10:00:02 and so inside the query's time span. The page
    // size of 40 leaves room for them all on one page. A-0 is later dealt with by the DealAlarm
    // row.
    for (int index = 0; index < 3; ++index) state->Alarms().Add(StoredAlarm(index));
    auto query = std::make_shared<AlarmQuery>();
    std::strcpy(query->begin, "2026-01-01 00:00:00");
    std::strcpy(query->end, "2026-01-02 00:00:00");
    query->alarmType = 15;
    query->alarmState = 3;
    query->pageSize = 40;
    auto deal = std::make_shared<Pair<AlarmDealInfo>>();
    Put(deal->sent.description, "checked");
    auto link = std::make_shared<AlarmLinkIOParam>();
    link->timeLen = 10;
    std::strcpy(link->data, "on");

    // Each row gives the operation, the fields of its request, the call, two expected error codes
    // and, where needed, a check of the outcome. Order matters: a Set row stores what the next Get
    // row reads back, and DealAlarm comes before GetAlarmState.
    std::vector<OpRow> table = {
        {"SetIoAlarmParameter", Envelope({"guId", "ioEnable", "detectInterval", "ioType", "weekDays"}),
         [=] { return alarm->SetIoAlarmParameter(kAlarmPtzGu, kDomain, kRoute, &io->sent); }, ZDEV_ERR_NO_ANSWER,
         ZDEV_ERR_SET_IO_ALARM},
        {"GetIoAlarmParameter", Envelope({"guId"}),
         [=] { return alarm->GetIoAlarmParameter(kAlarmPtzGu, kDomain, kRoute, &io->got); }, ZDEV_ERR_NO_ANSWER,
         ZDEV_ERR_GET_IO_ALARM, [=] { EXPECT_TRUE(SameBytes(io->sent, io->got)); }},
        {"SetHideAlarmParameter",
         Envelope({"guId", "hideEnable", "detectInterval", "maxWidth", "maxHeight", "detectArea", "weekDays"}),
         [=] { return alarm->SetHideAlarmParameter(kAlarmPtzGu, kDomain, kRoute, &hide->sent); }, ZDEV_ERR_NO_ANSWER,
         ZDEV_ERR_SET_HIDE_ALARM},
        {"GetHideAlarmParameter", Envelope({"guId"}),
         [=] { return alarm->GetHideAlarmParameter(kAlarmPtzGu, kDomain, kRoute, &hide->got); }, ZDEV_ERR_NO_ANSWER,
         ZDEV_ERR_GET_HIDE_ALARM, [=] { EXPECT_TRUE(SameBytes(hide->sent, hide->got)); }},
        {"SetJointParameter", Envelope({"guId", "alarmType", "jointAction"}),
         [=] { return alarm->SetJointParameter(kAlarmPtzGu, 4, kDomain, kRoute, &joint->sent); }, ZDEV_ERR_NO_ANSWER,
         ZDEV_ERR_SET_JOINT,
         [=] {
             SimMessage sent = LastRequest("SetJointParameter");
             const SimElement* snap = sent.Fields().Child("jointAction")->Child("jointSnap");
             ASSERT_NE(snap, nullptr);
             Names order;
             // The order of the elements in jointSnap is part of the check, not just their
             // presence, so the names are compared as they stand.
             for (const SimElement& child : snap->Children()) order.push_back(child.Name());
             EXPECT_EQ(order, (Names{"snapTimes", "snapInterval", "snapEnableChannel"}));
         }},
        {"GetJointParameter", Envelope({"guId", "alarmType"}),
         [=] { return alarm->GetJointParameter(kAlarmPtzGu, 4, kDomain, kRoute, &joint->got); }, ZDEV_ERR_NO_ANSWER,
         ZDEV_ERR_GET_JOINT, [=] { EXPECT_TRUE(SameBytes(joint->sent, joint->got)); }},
        {"GetAlarm",
         {"sessionId", "alarmStartTime", "alarmEndTime", "alarmState", "alarmType", "pageSize", "startRow"},
         [=] {
             // Starting with an empty list makes the call repeatable; otherwise rows of an earlier
             // run would spoil the count of 3.
             rows->Clear();
             return alarm->GetAlarm(query.get(), rows.get());
         },
         ZDEV_ERR_NO_ANSWER,
         ZDEV_ERR_GET_ALARM,
         [=] {
             ASSERT_EQ(rows->rows.size(), 3u);
             AlarmRecord second = rows->Row<AlarmRecord>(1);
             EXPECT_STREQ(second.alarmId, "A-1");
             EXPECT_STREQ(second.puName, "前门");
             EXPECT_STREQ(second.data, "payload");
             EXPECT_EQ(second.alarmType, 1);  // the log's type bit
             EXPECT_EQ(second.state, 1);
             EXPECT_EQ(rows->rows[0].size(), sizeof(AlarmRecord));
             // The end is reported once, with the total of 3 and -1 beside it.
             EXPECT_EQ(rows->ends, (std::vector<std::pair<int, int>>{{3, -1}}));
         }},
        {"DealAlarm",
         {"sessionId", "alarmId", "description"},
         [=] { return alarm->DealAlarm("A-0", &deal->sent); },
         ZDEV_ERR_NO_ANSWER,
         7},
        {"GetAlarmState",
         {"sessionId", "alarmId"},
         [=] { return alarm->GetAlarmState("A-0", &deal->got); },
         ZDEV_ERR_NO_ANSWER,
         ZDEV_ERR_ALARM_STATE,
         [=] {
             // What DealAlarm left in the store.
             EXPECT_STREQ(deal->got.alarmId, "A-0");
             // deal->sent holds only a description, so this name must come from the CMS.
             EXPECT_STREQ(deal->got.operatorName, "admin");
             EXPECT_STREQ(deal->got.description, "checked");
         }},
        {"AlarmLinkIO", Envelope({"guId", "timeLen", "data"}),
         [=] { return alarm->AlarmLinkIO(kAlarmPtzGu, kDomain, kRoute, link.get()); }, ZDEV_ERR_NO_ANSWER, 7},
    };
    // The lambdas run only from here on, so the stored alarms and all parameter structs have to be
    // filled before this line.
    RunRows(*this, sim, *state, clock, table);
    ExpectRequestsWellFormed(sim);
}

TEST_F(ConfigTest, AlarmRules) {
    // A partial jointRecord leaves the channel text untouched.
    SimElement answer;
    SimElement& action = answer.Add("jointAction");
    // jointRecord brings a channel but not the rest of its group, and then even the 9 is not taken
    // over. jointEmail with emailEnable alone is still read.
    action.Add("jointRecord").Add("recordEnableChannel", "9");
    action.Add("jointEmail").Add("emailEnable", 1);
    // Joint parameters are stored per GU and alarm type, here under GU-5|2. The 2 must match the
    // type passed to GetJointParameter, or the call would not get this answer.
    state->Store("JointParameter", std::string(kAlarmPtzGu) + "|2", answer);
    JointParameter joint{};
    // A marker that differs from both the zeroed struct and the 9 of the answer, so either kind of
    // overwriting is noticed.
    std::strcpy(joint.recordEnableChannel, "keep");
    ASSERT_EQ(alarm->GetJointParameter(kAlarmPtzGu, 2, kDomain, kRoute, &joint), 0);
    EXPECT_STREQ(joint.recordEnableChannel, "keep");
    EXPECT_EQ(joint.emailEnable, 1);

    // A row without its time is skipped; the total is the answer's.
    SimMessage withGap;
    withGap.Add("resultCode", 0);
    SimElement& log = withGap.Add("alarmInfo");
    // Node 1 has no time. Add returns a reference to the new child, and the assignment replaces it
    // with the full node.
    for (int index = 0; index < 3; ++index) log.Add("alarmNode") = AlarmNode(index, index != 1);
    withGap.Add("totalCount", 3);
    state->AnswerWith("GetAlarm", withGap);
    AlarmQuery gapQuery{};
    RawRows gapRows;
    ASSERT_EQ(alarm->GetAlarm(&gapQuery, &gapRows), 0);
    ASSERT_EQ(gapRows.rows.size(), 2u);
    EXPECT_STREQ(gapRows.Row<AlarmRecord>(1).alarmId, "A-2");
    // The total stays 3 with two rows delivered, so a reader must not take it as the number of
    // rows.
    EXPECT_EQ(gapRows.ends, (std::vector<std::pair<int, int>>{{3, -1}}));

    // A log page without totalCount delivers its rows and no end.
    SimMessage noTotal;
    noTotal.Add("resultCode", 0);
    noTotal.Add("alarmInfo").Add("alarmNode") = AlarmNode(0);
    state->AnswerWith("GetAlarm", noTotal);
    AlarmQuery query{};
    RawRows rows;
    // The call fails although a row has already reached the receiver. Rows without an end belong
    // to an incomplete page.
    EXPECT_EQ(alarm->GetAlarm(&query, &rows), ZDEV_ERR_GET_ALARM);
    EXPECT_EQ(rows.rows.size(), 1u);
    EXPECT_TRUE(rows.ends.empty());

    // Null pointers are refused before sending.
    EXPECT_EQ(alarm->GetAlarm(nullptr, &rows), ZDEV_ERR_ARGUMENT);
    EXPECT_EQ(alarm->GetIoAlarmParameter(nullptr, kDomain, kRoute, nullptr), ZDEV_ERR_ARGUMENT);
}

TEST_F(ConfigTest, PtzConfigurationTable) {
    auto params = std::make_shared<Pair<PTZParameter>>();
    params->sent = {9600, 8, 1, 0, 2, 7};
    auto presets = std::make_shared<RawRows>();
    auto point = std::make_shared<PresetPoint>();
    // Number 200 turns up again in the second cruise point, and the preset list must return it
    // after SetPresetPoint.
    point->presetNo = 200;
    std::strcpy(point->presetName, "门口");
    auto way = std::make_shared<Pair<CruiseWay>>();
    // cruiseNo stays unset here. AddCruiseWay writes the assigned number, 1, into this struct, and
    // the Modify and Get rows rely on it.
    std::strcpy(way->sent.cruiseName, "Round");
    way->sent.pointCount = 2;
    way->sent.points[0] = {1, "", 5, 10};
    way->sent.points[1] = {200, "", 255, 3};
    auto set = std::make_shared<CruiseWaySet>();
    auto move = std::make_shared<Control3DParameter>(Control3DParameter{10, -20, 2});
    auto capability = std::make_shared<CruiseCapability>();
    SimElement caps;
    caps.Add("suppMask", 3);
    caps.Add("maxWayNum", 16);
    SimElement& group = caps.Add("cruiseWay");
    for (const char* name : {"maxNameLen", "maxPresetNum", "minPresetNo", "maxPresetNo"}) group.Add(name, 32);
    for (const char* name : {"minSpeed", "maxSpeed", "minDwelltime", "maxDwelltime"}) group.Add(name, 1000);
    // No row of the table writes capabilities, so they go into the simulator by hand, keyed by the
    // GU alone.
    state->Store("CruiseCapabilitySet", kAlarmPtzGu, caps);

    // The cruise rows form a chain: Add creates the way and gets its number, Modify sends it again
    // with that number, the two Get rows read it back and SetCruiseWay names it by number.
    std::vector<OpRow> table = {
        {"SetPTZParameter",
         {"sessionId", "guId", "domainId", "domainNode", "baudRate", "dataBit", "stopBit", "verify", "ptzProt",
          "ptzAddr"},
         [=] { return ptz->SetPTZParameter(kAlarmPtzGu, kDomain, kRoute, &params->sent); },
         ZDEV_ERR_NO_ANSWER,
         ZDEV_ERR_SET_PTZ},
        {"GetPTZParameter",
         {"sessionId", "guId", "domainId", "domainNode"},
         [=] { return ptz->GetPTZParameter(kAlarmPtzGu, kDomain, kRoute, &params->got); },
         ZDEV_ERR_NO_ANSWER,
         ZDEV_ERR_GET_PTZ,
         [=] { EXPECT_TRUE(SameBytes(params->sent, params->got)); }},
        {"ControlPTZCmd", Envelope({"guId", "direction", "param"}),
         [=] { return ptz->ControlPTZCmd(kAlarmPtzGu, kDomain, kRoute, 3, 5); }, ZDEV_ERR_NO_ANSWER, 7},
        {"SetPresetPoint", Envelope({"guId", "presetAction", "presetName", "presetNo"}),
         [=] { return ptz->SetPresetPoint(kAlarmPtzGu, kDomain, kRoute, 1, point.get()); }, ZDEV_ERR_NO_ANSWER,
         ZDEV_ERR_SET_PRESET_CRUISE},
        {"GetPresetPointSet", Envelope({"guId"}),
         [=] {
             presets->Clear();
             return ptz->GetPresetPointSet(kAlarmPtzGu, kDomain, kRoute, presets.get());
         },
         ZDEV_ERR_NO_ANSWER, ZDEV_ERR_PRESET_LIST,
         [=] {
             ASSERT_EQ(presets->rows.size(), 1u);
             // A literal size in place of sizeof pins the layout: padding added to PresetPoint or
             // a resized field would fail here.
             EXPECT_EQ(presets->rows[0].size(), 67u);
             PresetPoint back = presets->Row<PresetPoint>(0);
             EXPECT_EQ(back.presetNo, 200);
             EXPECT_STREQ(back.presetName, "门口");
             EXPECT_EQ(presets->begins, (std::vector<std::pair<int, int>>{{0, 0}}));
         }},
        {"AddCruiseWay", Envelope({"guId", "cruiseName", "cruiseNo", "cruiseWay"}),
         [=] { return ptz->AddCruiseWay(kAlarmPtzGu, kDomain, kRoute, &way->sent); }, ZDEV_ERR_NO_ANSWER,
         ZDEV_ERR_SET_PRESET_CRUISE, [=] { EXPECT_EQ(way->sent.cruiseNo, 1); }},
        {"ModifyCruiseWay", Envelope({"guId", "cruiseName", "cruiseNo", "cruiseWay"}),
         [=] { return ptz->ModifyCruiseWay(kAlarmPtzGu, kDomain, kRoute, &way->sent); }, ZDEV_ERR_NO_ANSWER,
         ZDEV_ERR_SET_PRESET_CRUISE},
        {"GetCruiseWay", Envelope({"guId", "cruiseNo"}),
         [=] {
             // Reset so that only the number asked for and the answer's content end up in got. The
             // comparison with way->sent then includes the number that Add filled in.
             way->got = CruiseWay{};
             way->got.cruiseNo = 1;
             return ptz->GetCruiseWay(kAlarmPtzGu, kDomain, kRoute, &way->got);
         },
         ZDEV_ERR_NO_ANSWER, ZDEV_ERR_CRUISE_LIST, [=] { EXPECT_TRUE(SameBytes(way->sent, way->got)); }},
        {"GetCruiseWaySet", Envelope({"guId"}),
         [=] { return ptz->GetCruiseWaySet(kAlarmPtzGu, kDomain, kRoute, set.get()); }, ZDEV_ERR_NO_ANSWER,
         ZDEV_ERR_CRUISE_LIST,
         [=] {
             EXPECT_EQ(set->count, 1);
             // A way's slot is its number minus one, so way 1 is in ways[0].
             EXPECT_EQ(set->ways[0].cruiseNo, 1);
             EXPECT_STREQ(set->ways[0].cruiseName, "Round");
         }},
        {"SetCruiseWay", Envelope({"guId", "cruiseAction", "cruiseNo"}),
         [=] { return ptz->SetCruiseWay(kAlarmPtzGu, kDomain, kRoute, 1, 1); }, ZDEV_ERR_NO_ANSWER,
         ZDEV_ERR_SET_PRESET_CRUISE},
        {"3DControl", Envelope({"guId", "xOffset", "yOffset", "amplify"}),
         [=] { return ptz->Control3D(kAlarmPtzGu, kDomain, kRoute, move.get()); }, ZDEV_ERR_NO_ANSWER, 7},
        {"3DGoback",
         {"sessionId", "domainId", "guId"},
         [=] { return ptz->Goback3D(kAlarmPtzGu); },
         ZDEV_ERR_NO_ANSWER,
         ZDEV_ERR_GOBACK_3D},
        {"GetCruiseCapabilitySet",
         {"sessionId", "domainId", "guId"},
         [=] { return ptz->GetCruiseCapabilitySet(kAlarmPtzGu, capability.get()); },
         ZDEV_ERR_NO_ANSWER,
         ZDEV_ERR_CRUISE_CAPABILITY,
         [=] {
             EXPECT_EQ(capability->suppMask, 3);
             EXPECT_EQ(capability->maxWayNum, 16);
             EXPECT_EQ(static_cast<int32_t>(capability->maxDwelltime), 1000);  // unaligned: read by value
         }},
    };
    RunRows(*this, sim, *state, clock, table);
    ExpectRequestsWellFormed(sim);
}

TEST_F(ConfigTest, PtzRules) {
    // Cruise ways 0 and 17 are skipped; 16 lands in the last slot.
    SimMessage list;
    list.Add("resultCode", 0);
    SimElement& ways = list.Add("cruiseSet");
    ways.SetAttribute("count", "3");
    // With slot = number - 1, 0 would give -1 and 17 would give 16, both outside the 16 slots; 16
    // gives 15, the last.
    for (int number : {0, 16, 17}) {
        SimElement& way = ways.Add("cruiseWay");
        way.Add("cruiseNo", number);
        way.Add("cruiseName", "W" + std::to_string(number));
    }
    state->AnswerWith("GetCruiseWaySet", list);
    CruiseWaySet set{};
    // A marker in slot 0: skipped ways must not write there, and the call must not clear slots it
    // does not fill.
    set.ways[0].flag = 9;
    ASSERT_EQ(ptz->GetCruiseWaySet(kAlarmPtzGu, kDomain, kRoute, &set), 0);
    // This is the count attribute of the list, not the number of slots filled, which is one.
    EXPECT_EQ(set.count, 3);
    EXPECT_EQ(set.ways[0].flag, 9);
    EXPECT_STREQ(set.ways[15].cruiseName, "W16");

    // The answer must name the way asked for.
    SimMessage other;
    other.Add("resultCode", 0);
    // The result code says success, but the answer is for way 4 while way 3 is asked for, so the
    // call must compare the two.
    other.Add("cruiseNo", 4);
    other.Add("cruiseWay").SetAttribute("count", "0");
    state->AnswerWith("GetCruiseWay", other);
    CruiseWay way{};
    way.cruiseNo = 3;
    EXPECT_EQ(ptz->GetCruiseWay(kAlarmPtzGu, kDomain, kRoute, &way), ZDEV_ERR_CRUISE_LIST);

    // An empty new way sends count 0; a number beyond 16 is written and refused.
    SimMessage assigned;
    assigned.Add("resultCode", 0);
    assigned.Add("cruiseNo", 17);
    state->AnswerWith("AddCruiseWay", assigned);
    CruiseWay fresh{};
    EXPECT_EQ(ptz->AddCruiseWay(kAlarmPtzGu, kDomain, kRoute, &fresh), ZDEV_ERR_SET_PRESET_CRUISE);
    // The number is written even though the call fails, so the return code and not a nonzero
    // cruiseNo tells whether the way was added.
    EXPECT_EQ(fresh.cruiseNo, 17);
    SimMessage sent = LastRequest("AddCruiseWay");
    ASSERT_NE(sent.Fields().Child("cruiseWay"), nullptr);
    EXPECT_EQ(sent.Fields().Child("cruiseWay")->Attribute("count"), "0");
    EXPECT_TRUE(sent.Fields().Child("cruiseWay")->Children().empty());

    // Capabilities without the cruise group fill only the head.
    SimElement head;
    head.Add("suppMask", 1);
    state->Store("CruiseCapabilitySet", kAlarmPtzGu, head);
    CruiseCapability capability{};
    ASSERT_EQ(ptz->GetCruiseCapabilitySet(kAlarmPtzGu, &capability), 0);
    EXPECT_EQ(capability.suppMask, 1);
    // Without the group the call still succeeds, and this stays at the zero it began with.
    EXPECT_EQ(static_cast<int32_t>(capability.maxSpeed), 0);

    // A preset list announces its own count.
    SimMessage presets;
    presets.Add("resultCode", 0);
    SimElement& preset = presets.Add("preset");
    preset.SetAttribute("count", "10");
    for (int i = 1; i <= 4; ++i) {
        SimElement& point = preset.Add("point");
        point.Add("presetNo", i);
        // Point 2 has no name and is skipped. The list announces 10 points, carries 4 and yields 3
        // rows, and the end still reports 10.
        if (i != 2) point.Add("presetName", "P" + std::to_string(i));
    }
    state->AnswerWith("GetPresetPointSet", presets);
    RawRows rows;
    ASSERT_EQ(ptz->GetPresetPointSet(kAlarmPtzGu, kDomain, kRoute, &rows), 0);
    EXPECT_EQ(rows.rows.size(), 3u);
    EXPECT_EQ(rows.ends, (std::vector<std::pair<int, int>>{{10, -1}}));
}
