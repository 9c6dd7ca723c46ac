// The record list's paged query against the simulated CMS: 10,000 rows on a
// device (requests of 20 rows) and on a storage server (50 rows), paging back
// and forth, with the server requests counted.
#include <gtest/gtest.h>

#include <cstring>

#include "command/IZevoCommand.h"
#include "plugins/hisvideo/models/RecordQuery.h"
#include "plugins/hisvideo/tests/StoreLogSearch.h"
#include "tests/support/cms/CmsSimulator.h"
#include "tests/support/cms/SimDeviceHandlers.h"

namespace {

// Runs CRecordQuery over a real command connection to a simulator started by the fixture, and
// counts the requests that arrive there. A page taken from rows already fetched shows up as an
// unchanged count, a new page as a fixed increase. Rows are numbered from 0 and pages from 1. The
// last test calls the two text formatters directly and needs no connection.
constexpr int kRows = 10000;

class RecordQueryTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sim.Start()) << sim.LastError();
        settings.storeLogRows = kRows;
        cmssim::InstallDeviceHandlers(sim, settings);
        command = ZevoCreateCommand();
        ASSERT_NE(command, nullptr);
        // The simulator must be running before its port is asked for, and its handlers are in
        // place before the first request can arrive.
        ASSERT_EQ(command->Connect("127.0.0.1", sim.Port(), 2000), 0);
        channel = SimRecordedChannel();
    }
    void TearDown() override {
        // Still null when SetUp stopped before the command was made.
        if (command) command->Release();
    }
    ZStoreLogQuery Search(int storeType) { return StoreLogSearch(storeType, "2026-01-08 00:00:00"); }
    size_t ServerRequests(int storeType) {
        // The store type decides which request the query sends: 1, the storage server, has a
        // request type of its own.
        return sim.RequestsOfType(storeType == 1 ? "GetMssStoreLog" : "GetStoreLog").size();
    }
    // The first and last row index on show.
    std::pair<int, int> Shown(CRecordQuery& query) {
        auto rows = query.PageRows();
        // An empty map has no first or last entry to read, so -1, -1 stands for no rows.
        if (rows.empty()) return {-1, -1};
        return {rows.begin()->first, rows.rbegin()->first};
    }

    cmssim::CmsSimulator sim;
    cmssim::SimDeviceSettings settings;
    // Released in TearDown, which runs before the simulator is destroyed, so the client leaves
    // while its server still exists.
    IZevoCommand* command = nullptr;
    ZPlayChannelInfo channel{};
};

TEST_F(RecordQueryTest, PagingOverTenThousandRowsAsksOnlyForNewPages) {
    struct Case {
        int storeType;
        size_t requestsPerPage;  // 40 rows in requests of 20 (device) or 50 (storage server)
    } cases[] = {{0, 2}, {1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE("store type " + std::to_string(c.storeType));
        // Both cases share one simulator; without this the second would start with older requests
        // in the record.
        sim.ClearRequests();
        CRecordQuery query;
        query.SetPageSize(40);
        ASSERT_EQ(query.StartQuery(Search(c.storeType), channel, command, "session-1"), 0);
        EXPECT_EQ(query.RowTotal(), kRows);
        // 10,000 rows at 40 a page make 250 pages; page n shows rows (n-1)*40 to n*40-1.
        EXPECT_EQ(query.PageCount(), 250);
        EXPECT_EQ(query.PageLabel(), "1/250");
        EXPECT_EQ(Shown(query), std::make_pair(0, 39));
        EXPECT_FALSE(query.Controls().firstAndPrevious);
        EXPECT_TRUE(query.Controls().nextAndLast);
        EXPECT_TRUE(query.Controls().download);
        EXPECT_EQ(ServerRequests(c.storeType), c.requestsPerPage);

        // Pages 2 and 3 are new; back to 2 and 1 and forward to 3 again ask nothing.
        ASSERT_EQ(query.NextPage(), 0);
        ASSERT_EQ(query.NextPage(), 0);
        EXPECT_EQ(Shown(query), std::make_pair(80, 119));
        size_t afterThree = ServerRequests(c.storeType);
        // Six requests on the device, three on the storage server.
        EXPECT_EQ(afterThree, 3 * c.requestsPerPage);
        ASSERT_EQ(query.PreviousPage(), 0);
        ASSERT_EQ(query.PreviousPage(), 0);
        EXPECT_EQ(query.PageLabel(), "1/250");
        EXPECT_FALSE(query.Controls().firstAndPrevious);
        ASSERT_EQ(query.NextPage(), 0);
        ASSERT_EQ(query.NextPage(), 0);
        EXPECT_EQ(query.PageLabel(), "3/250");
        EXPECT_EQ(ServerRequests(c.storeType), afterThree);

        // The last page is new (rows 9960-9999), GO to a fetched page is not.
        ASSERT_EQ(query.LastPage(), 0);
        // Page 250 begins at row 249*40 = 9960.
        EXPECT_EQ(Shown(query), std::make_pair(9960, 9999));
        EXPECT_FALSE(query.Controls().nextAndLast);
        EXPECT_TRUE(query.Controls().firstAndPrevious);
        // The jump fetches the last page alone, not the pages skipped: 8 requests in all on the
        // device, 4 on the storage server.
        EXPECT_EQ(ServerRequests(c.storeType), afterThree + c.requestsPerPage);
        ASSERT_EQ(query.GoToPage("2"), 0);
        EXPECT_EQ(Shown(query), std::make_pair(40, 79));
        ASSERT_EQ(query.FirstPage(), 0);
        EXPECT_EQ(ServerRequests(c.storeType), afterThree + c.requestsPerPage);

        // Every request of one search carries the session number of the first answer.
        auto requests = sim.RequestsOfType(c.storeType == 1 ? "GetMssStoreLog" : "GetStoreLog");
        // Starts at 1 because the first request goes out before an answer has brought a session
        // number.
        for (size_t i = 1; i < requests.size(); ++i) EXPECT_EQ(requests[i].message.Field("sessId").value_or(""), "7");
        ZStoreLogRecord row{};
        // Page 1 is on show by now, yet a row of the last page can still be read: fetched rows
        // stay available by their index in the whole result.
        ASSERT_TRUE(query.Row(9999, row));
        EXPECT_STREQ(row.begTime, cmssim::SimStoreLogBegin(9999).c_str());
        std::printf("store type %d: %zu server requests for 9 page changes over %d rows\n", c.storeType,
                    ServerRequests(c.storeType), kRows);
    }
}

TEST_F(RecordQueryTest, GoIgnoresWhatIsNotAPageAndAFailedPageKeepsTheOldOne) {
    CRecordQuery query;
    query.SetPageSize(40);
    ASSERT_EQ(query.StartQuery(Search(0), channel, command, "session-1"), 0);
    size_t requests = ServerRequests(0);
    // With pages 1 to 250, "0", "251" and "-3" are out of range, "1" is already on show, and "x"
    // and "" are no numbers. None counts as an error, so the result is 0 each time.
    for (const char* typed : {"0", "1", "251", "x", "", "-3"}) {
        EXPECT_EQ(query.GoToPage(typed), 0) << typed;
        EXPECT_EQ(query.CurrentPage(), 1) << typed;
    }
    EXPECT_EQ(ServerRequests(0), requests);

    // From here the simulator answers with error 17. Page 2 has not been fetched, so NextPage has
    // to ask and meets it.
    sim.SetHandler("GetStoreLog", [](cmssim::CmsSimulator&, const cmssim::SimRequest& request) {
        return std::optional<cmssim::SimMessage>(cmssim::CmsSimulator::MakeAnswer(request, 17));
    });
    EXPECT_EQ(query.NextPage(), 17);
    EXPECT_EQ(query.CurrentPage(), 1);
    EXPECT_EQ(Shown(query), std::make_pair(0, 39));
    // The row range goes back as well: page 2 would have been 40 to 79.
    EXPECT_EQ(query.Query().begNode, 0);
    EXPECT_EQ(query.Query().endNode, 39);
}

TEST_F(RecordQueryTest, ASearchWithoutRowsShowsOnePageAndEnablesNothing) {
    settings.storeLogRows = 0;
    // Installed again after the change, in place of the handlers from SetUp.
    cmssim::InstallDeviceHandlers(sim, settings);
    CRecordQuery query;
    ASSERT_EQ(query.StartQuery(Search(0), channel, command, "session-1"), 0);
    EXPECT_TRUE(query.PageRows().empty());
    // An empty result still counts as one page, not as "1/0".
    EXPECT_EQ(query.PageLabel(), "1/1");
    EXPECT_FALSE(query.Controls().firstAndPrevious);
    EXPECT_FALSE(query.Controls().nextAndLast);
    EXPECT_FALSE(query.Controls().download);
}

TEST(RecordListTexts, TypesAndSizes) {
    RecordTypeNames names{"timing", "alarm", "alarmStore", "motion", "manual", "loss", "mask", "none"};
    // The type is a set of bits: 0x1 is timing, 0x10 alarm and 0x100 motion. The flag exchanges
    // the alarm name for the alarmStore one.
    EXPECT_EQ(FormatRecordType(0x11, false, names), "timing|alarm");
    EXPECT_EQ(FormatRecordType(0x11, true, names), "timing|alarmStore");
    EXPECT_EQ(FormatRecordType(0x110, true, names), "alarmStore|motion");
    // 0x2 matches no named type, which gives the "none" text.
    EXPECT_EQ(FormatRecordType(0x2, false, names), "none");
    // -1 has every bit set and lists all six types; "none" is not added.
    EXPECT_EQ(FormatRecordType(-1, false, names), "timing|alarm|motion|manual|loss|mask");
    EXPECT_EQ(FormatFileSize(1023), "1023B");
    EXPECT_EQ(FormatFileSize(1024), "1.00KB");
    EXPECT_EQ(FormatFileSize(1048576), "1.00MB");
    // -1 is read as the unsigned 4294967295, a byte short of 4096 MB, and rounds up to it. Sizes
    // this large are still given in MB.
    EXPECT_EQ(FormatFileSize(-1), "4096.00MB");
}

}  // namespace
