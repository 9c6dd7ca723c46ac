// The alarm list and the handling against the simulated CMS through the
// device-configuration object: paging forth and back (the requests counted
// show the cache), the query's masks and span, handling and re-opening.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "command/IZevoCommand.h"
#include "device/ZevoDevice.h"
#include "plugins/alarmevent/models/AlarmHandling.h"
#include "plugins/alarmevent/models/AlarmNote.h"
#include "plugins/alarmevent/models/AlarmPageRequest.h"
#include "plugins/alarmevent/models/AlarmQueryForm.h"
#include "plugins/alarmevent/models/AlarmRowText.h"
#include "plugins/alarmevent/models/CAlarmListModel.h"
#include "tests/support/cms/ChannelTestSupport.h"
#include "tests/support/cms/CmsSimulator.h"
#include "tests/support/cms/ConnectedChannel.h"
#include "tests/support/cms/SimAlarmStore.h"

// Gives each test its own simulator with 90 stored alarms and a configuration object attached
// through a connected channel. At 40 rows a page the alarms make three pages of 40, 40 and 10.
class AlarmCmsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sim.Start()) << sim.LastError();
        alarms.SetFirstTime("2026-03-01 08:00:00");
        for (int i = 0; i < 90; ++i) alarms.PushNext();  // nobody listens yet: kept only
        // A fatal failure inside a helper only leaves that helper; the wrapper makes SetUp stop
        // too, instead of going on without a channel.
        ASSERT_NO_FATAL_FAILURE(ConnectChannel(sim, channel));
        config = CreateDevConfig();
        ASSERT_NE(config, nullptr);
        ASSERT_EQ(config->Attach(channel, "", "", "session-7"), 0);
    }
    // Runs even when SetUp stopped halfway, so either pointer may still be null.
    void TearDown() override {
        if (config) config->Release();
        if (channel) channel->Release();
    }

    // The whole day on which the stored alarms begin, with every type and state box ticked.
    static AlarmQuery DayQuery() {
        AlarmQueryChoice choice{{2026, 3, 1, 0, 0, 0}, {2026, 3, 1, 23, 59, 59}, true, true, true, true, true, true};
        AlarmQueryResult result = BuildAlarmQuery(choice);
        // Not a fatal assertion: those return without a value and can't be used in a function that
        // returns a query.
        EXPECT_TRUE(result.ok);
        return result.query;
    }
    // Counts what the simulator has received since the test began, so a page served from the cache
    // leaves the number as it was.
    size_t Requests() { return sim.RequestsOfType("GetAlarm").size(); }

    // Declared before the store, which is constructed with a reference to it.
    cmssim::CmsSimulator sim;
    cmssim::SimAlarmStore alarms{sim};
    IZevoCommand* channel = nullptr;
    IDeviceConfig* config = nullptr;
};

// Three pages cost three requests on the way forth and none on the way back.
TEST_F(AlarmCmsTest, PagingForthAndBackAsksOnlyForNewPages) {
    CAlarmListModel model(config);
    model.SetRights("7");
    CAlarmListModel::Outcome first = model.NewQuery(DayQuery());
    ASSERT_EQ(first.rc, 0);
    EXPECT_EQ(first.bar.display, L"1/3");
    EXPECT_EQ(model.Pages().Total(), 90);
    EXPECT_EQ(Requests(), 1u);
    cmssim::SimMessage sent = sim.RequestsOfType("GetAlarm").back().message;
    EXPECT_EQ(sent.Field("alarmStartTime").value_or(""), "2026-03-01 00:00:00");
    EXPECT_EQ(sent.Field("pageSize").value_or(""), "40");
    EXPECT_EQ(sent.Field("sessionId").value_or(""), "session-7");

    // The number is only read for Go, so 0 will do for the other buttons.
    ASSERT_EQ(model.Move(PageButton::Next, 0).rc, 0);
    EXPECT_EQ(model.Pages().Page().begin()->first, 40);  // absolute rows
    EXPECT_EQ(sim.RequestsOfType("GetAlarm").back().message.Field("startRow").value_or(""), "40");
    CAlarmListModel::Outcome last = model.Move(PageButton::Last, 0);
    ASSERT_EQ(last.rc, 0);
    EXPECT_EQ(last.bar.display, L"3/3");
    EXPECT_FALSE(last.bar.forwardEnabled);
    // The last page holds rows 80 to 89.
    EXPECT_EQ(model.Pages().Page().size(), 10u);
    EXPECT_EQ(Requests(), 3u);

    // Back through the cache: no request.
    EXPECT_EQ(model.Move(PageButton::Previous, 0).bar.display, L"2/3");
    EXPECT_EQ(model.Move(PageButton::First, 0).bar.display, L"1/3");
    // Jumps from page 1 to page 3, whose first row, 80, is still in the cache.
    EXPECT_EQ(model.Move(PageButton::Go, 3).bar.display, L"3/3");
    EXPECT_EQ(Requests(), 3u);
    // Rows count from 0 and the alarm ids from 1, so row 80 is the 81st alarm.
    EXPECT_STREQ(model.Pages().Row(80)->alarmId, "ALARM-81");

    // A page that cannot be fetched leaves the page as it was.
    ASSERT_TRUE(model.NewQuery(DayQuery()).changed);
    // The new query above emptied the cache, so Next has to ask and meets this answer. Without
    // that, page 2 would come from the cache and nothing would fail.
    sim.SetAnswer("GetAlarm", cmssim::SimMessage("GetAlarmResponse"));  // no resultCode, no rows
    CAlarmListModel::Outcome failed = model.Move(PageButton::Next, 0);
    EXPECT_FALSE(failed.changed);
    EXPECT_NE(failed.rc, 0);
    EXPECT_EQ(model.Pages().CurrentPage(), 1);
    EXPECT_EQ(model.Pages().Page().begin()->first, 0);
}

TEST_F(AlarmCmsTest, QueryMasksAndSpanSelectRows) {
    CAlarmListModel model(config);
    model.SetRights("7;");
    AlarmQuery query = DayQuery();
    // The 90 alarms are 22 rounds of four types and two more, of types 0 and 1. Type 0 occurs 23
    // times and type 3 22 times, 45 together.
    query.alarmType = 1 | 8;  // pushed types 0 and 3: every other alarm of four
    ASSERT_EQ(model.NewQuery(query).rc, 0);
    EXPECT_EQ(model.Pages().Total(), 45);
    for (const auto& row : model.Pages().Page()) EXPECT_TRUE(row.second.alarmType == 1 || row.second.alarmType == 8);

    // Writes the span straight into the record, past the form, to narrow it to ten minutes.
    std::snprintf(query.begin, sizeof query.begin, "2026-03-01 08:10:00");
    std::snprintf(query.end, sizeof query.end, "2026-03-01 08:19:59");
    query.alarmType = 15;
    ASSERT_EQ(model.NewQuery(query).rc, 0);
    EXPECT_EQ(model.Pages().Total(), 10);

    // Both numbers contain the digit 7, but neither is the right 7.
    model.SetRights("17;27;");
    EXPECT_EQ(model.NewQuery(query).rc, kNoAlarmRight);
    EXPECT_EQ(model.Pages().Total(), 10);  // nothing asked, nothing changed
}

// Follows one alarm through handling, a refused second handling, a fresh query and re-opening.
TEST_F(AlarmCmsTest, HandledAlarmStaysHandledAndReopensReadOnly) {
    CAlarmListModel model(config);
    model.SetRights("7");
    ASSERT_EQ(model.NewQuery(DayQuery()).rc, 0);
    // A copy, because the next query clears the rows and a pointer into them would dangle.
    const AlarmRecord alarm = *model.Pages().Row(3);
    ASSERT_EQ(alarm.state, kAlarmStateUntreated);

    HandlingView open = OpenHandling(config, alarm);
    EXPECT_TRUE(open.forHandling);
    EXPECT_EQ(open.rc, 0);
    // Backslashes and characters of several bytes must reach the CMS and come back unchanged.
    const std::string note = NoteForHandling(L"Checked at C:\\gate\\door — 门口").value();
    ASSERT_EQ(SendHandling(config, alarm, note), 0);
    // SendHandling is given no pages, so the caller marks the row itself after success.
    model.Pages().MarkTreated(3);
    EXPECT_EQ(sim.RequestsOfType("DealAlarm").back().message.Field("description").value_or(""), note);

    // A second handling of the same alarm is refused by the CMS with its code.
    const int again = SendHandling(config, alarm, note);
    EXPECT_EQ(again, 2);
    // The key is Z and the code without its sign: 2 gives Z2, -8002 gives Z8002.
    EXPECT_EQ(HandlingErrorKey(again), "Z2");
    EXPECT_EQ(HandlingErrorKey(-8002), "Z8002");

    // A new query shows it treated, as the CMS has it; re-opening reads its record.
    ASSERT_EQ(model.NewQuery(DayQuery()).rc, 0);
    // Read from the CMS's answer, not from the mark set above: the new query has reset the page
    // and the cache.
    const AlarmRecord reread = *model.Pages().Row(3);
    EXPECT_EQ(reread.state, kAlarmStateTreated);
    HandlingView reopened = OpenHandling(config, reread);
    EXPECT_FALSE(reopened.forHandling);
    ASSERT_EQ(reopened.rc, 0);
    EXPECT_STREQ(reopened.record.description, note.c_str());
    EXPECT_STREQ(reopened.record.operatorName, "admin");
    EXPECT_NE(reopened.record.dealTime[0], 0);

    // Only treated alarms are queried as treated.
    AlarmQuery treated = DayQuery();
    // The treated bit alone, which leaves the one alarm handled above out of 90.
    treated.alarmState = 2;
    ASSERT_EQ(model.NewQuery(treated).rc, 0);
    EXPECT_EQ(model.Pages().Total(), 1);

    // A treated alarm whose record cannot be read opens read-only with the code.
    AlarmRecord unknown = reread;
    // Only the id changes; the copy stays treated, so opening it still has to read a record.
    std::snprintf(unknown.alarmId, sizeof unknown.alarmId, "NO-SUCH");
    HandlingView failed = OpenHandling(config, unknown);
    EXPECT_FALSE(failed.forHandling);
    EXPECT_NE(failed.rc, 0);
}

// A null configuration must give an error code from each step, not a success with no rows.
TEST_F(AlarmCmsTest, WithoutAlarmInterfaceNothingClaimsSuccess) {
    CAlarmListModel model(nullptr);
    model.SetRights("7");
    EXPECT_EQ(model.NewQuery(DayQuery()).rc, kNoAlarmInterface);
    AlarmRecord alarm{};
    // An untreated alarm opens for handling; only a treated one needs its record read.
    alarm.state = kAlarmStateTreated;
    EXPECT_EQ(OpenHandling(nullptr, alarm).rc, kNoAlarmInterface);
    EXPECT_EQ(SendHandling(nullptr, alarm, "note"), kNoAlarmInterface);
    // The fixture's channel is connected all the same, so a stray request would be counted here.
    EXPECT_EQ(Requests(), 0u);
}

// Shared between the channel's callback and the waiting test; the ids are touched only with the
// mutex held.
struct PushedIds {
    std::mutex mutex;
    std::vector<std::string> ids;
};

TEST_F(AlarmCmsTest, PushedAlarmsReachTheChannelAndTheLog) {
    PushedIds pushed;
    channel->Subscribe(
        "SubmitAlarm",
        [](IZevoCommand*, int, IZXmlDocument* message, void* user) {
            // The callback captures nothing and reaches its list through the user pointer given to
            // Subscribe.
            auto* into = static_cast<PushedIds*>(user);
            std::lock_guard<std::mutex> lock(into->mutex);
            into->ids.push_back(FieldOf(message, "alarmId") + "/" + FieldOf(message, "alarmType"));
            return 0;
        },
        &pushed);
    ASSERT_EQ(alarms.PushNext(), 1);
    // The push arrives on its own time, so the test waits for the first id rather than reading at
    // once.
    ASSERT_TRUE(WaitUntil([&] {
        std::lock_guard<std::mutex> lock(pushed.mutex);
        return !pushed.ids.empty();
    }));
    {
        std::lock_guard<std::mutex> lock(pushed.mutex);
        // The 91st alarm has index 90, and 90 % 4 = 2.
        EXPECT_EQ(pushed.ids.front(), "ALARM-91/2");  // pushed types go 0, 1, 2, 3 in turn
    }
    CAlarmListModel model(config);
    model.SetRights("7");
    ASSERT_EQ(model.NewQuery(DayQuery()).rc, 0);
    // The pushed alarm is in the log as well: 90 from SetUp and this one.
    EXPECT_EQ(model.Pages().Total(), 91);
}
