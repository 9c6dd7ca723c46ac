// Media URL, record search, storage servers and map location against the simulated CMS.
#include <cstring>
#include <functional>
#include <future>
#include <mutex>

#include "device/DeviceErrors.h"
#include "device/tests/DeviceTestSupport.h"

using cmssim::CmsSimulator;
using cmssim::SimMessage;
using cmssim::SimRequest;

namespace {

using Names = std::vector<std::string>;

ZMediaUrlRequest MediaRequest(const char* guId, const char* mssId = "") {
    ZMediaUrlRequest request;
    // Clearing the whole record leaves every text field that is not filled below as an empty,
    // terminated string. An empty mssId makes GetMediaURL leave that field out of its request.
    std::memset(&request, 0, sizeof request);
    request.media = 0;
    std::strcpy(request.mssId, mssId);
    request.connectMode = 1;
    std::strcpy(request.guId, guId);
    std::strcpy(request.cmsIp, "10.0.0.5");
    std::strcpy(request.domainId, "1000");
    std::strcpy(request.route, "11\\22");
    return request;
}

ZStoreLogQuery StoreQuery(int storeType, int begNode, int endNode) {
    ZStoreLogQuery query;
    std::memset(&query, 0, sizeof query);
    // The store type picks the request: 1 asks the storage server named by mssId and hdGroupId
    // through GetMssStoreLog, and 0 asks the device through GetStoreLog.
    query.storeType = storeType;
    query.recType = 1;
    std::strcpy(query.mssId, "MSS-1");
    std::strcpy(query.hdGroupId, "HD-1");
    std::strcpy(query.begTime, "2026-01-01 00:00:00");
    std::strcpy(query.endTime, "2026-01-02 00:00:00");
    query.begNode = begNode;
    // An endNode of -1 stands for all rows up to the last. The sessId of -1 says that no search
    // session exists yet; the number is replaced by the one from the answers once the first page
    // is in.
    query.endNode = endNode;
    query.sessId = -1;
    return query;
}

// The pages a record search asked for, as "begNode-endNode".
std::vector<std::string> PagesAsked(CmsSimulator& sim, const std::string& type) {
    std::vector<std::string> pages;
    // A missing field is shown as "?", so it appears as a readable difference in the list of pages
    // instead of stopping the test.
    for (const SimRequest& request : sim.RequestsOfType(type))
        pages.push_back(request.message.Field("begNode").value_or("?") + "-" +
                        request.message.Field("endNode").value_or("?"));
    return pages;
}

// A row of a store-log answer: `recType` from "b" to "e".
cmssim::SimElement& AddRecNode(cmssim::SimElement& info, int recType) {
    cmssim::SimElement& node = info.Add("recNode");
    node.Add("recType", recType);
    node.Add("begTime", "b");
    node.Add("endTime", "e");
    return node;
}

}  // namespace

TEST_F(AttachedDeviceTest, EachRequestCarriesItsFieldsInOrder) {
    settings.mediaUrlTemplate = "rtsp://127.0.0.1:8554/{guId}";
    settings.storeLogRows = 3;
    settings.mapLocations["GU-1"] = {1, 2, 3, 4};
    // SetUp has already installed the handlers with the settings as they were then, so a test that
    // changes the settings installs them again before its first request.
    Install();
    ZMediaUrlAnswer answer{};
    ZMediaUrlRequest mediaRequest = MediaRequest("GU-1", "MSS-9");
    ASSERT_EQ(device->GetMediaURL(&mediaRequest, &answer), 0);
    // Both queries ask for the same rows and differ in the store type alone, so the one method
    // GetStoreLog is seen to send two different requests.
    ZStoreLogQuery onDevice = StoreQuery(0, 0, -1), onServer = StoreQuery(1, 0, -1);
    RowCollector rows;
    ASSERT_EQ(device->GetStoreLog("GU-1", "1000", "11\\22", &onDevice, &rows), 0);
    ASSERT_EQ(device->GetStoreLog("GU-1", "1000", "11\\22", &onServer, &rows), 0);
    ZGuMssList mss{};
    ASSERT_EQ(device->GetGuMss("GU-1", "1000", "11\\22", &mss), 0);
    GuMapLocation location{};
    ASSERT_EQ(device->GetGuMapLocation("GU-1", "1000", "11\\22", &location), 0);

    const Names envelope = {"sessionId", "domainId", "domainNode"};
    // FieldNames lists the children in the order they were sent, and comparing the vectors checks
    // that order as well. GetMediaURL has its guId after the domain fields, while the other four
    // have it right behind sessionId.
    struct Case {
        const char* type;
        Names fields;
    } cases[] = {
        {"GetMediaURL", {"sessionId", "domainId", "domainNode", "guId", "media", "mssId", "cmsIp", "connectMode"}},
        {"GetStoreLog",
         {"sessionId", "guId", "domainId", "domainNode", "storePath", "recType", "begTime", "endTime", "begNode",
          "endNode", "sessId"}},
        {"GetMssStoreLog",
         {"sessionId", "guId", "domainId", "domainNode", "mssId", "hdGroupId", "recType", "begTime", "endTime",
          "begNode", "endNode", "sessId"}},
        {"GetGuMss", {"sessionId", "guId", "domainId", "domainNode"}},
        {"GetGuMapLocation", {"sessionId", "guId", "domainId", "domainNode"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(FieldNames(c.type), c.fields);
        SimMessage request = LastRequest(c.type);
        EXPECT_EQ(request.Field("sessionId"), "session-42");
        EXPECT_EQ(request.Field("domainId"), "1000");
        // The route "11\22" is sent as one element with a child for each part and their number in
        // the count attribute.
        const cmssim::SimElement* node = request.Fields().Child("domainNode");
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->Attribute("count"), "2");
        ASSERT_EQ(node->Children().size(), 2u);
        EXPECT_EQ(node->Children()[0].Text(), "11");
        EXPECT_EQ(node->Children()[1].Text(), "22");
    }
    SimMessage media = LastRequest("GetMediaURL");
    EXPECT_EQ(media.Field("guId"), "GU-1");
    EXPECT_EQ(media.Field("media"), "0");
    EXPECT_EQ(media.Field("mssId"), "MSS-9");
    EXPECT_EQ(media.Field("cmsIp"), "10.0.0.5");
    EXPECT_EQ(media.Field("connectMode"), "1");
    SimMessage device0 = LastRequest("GetStoreLog");
    EXPECT_EQ(device0.Field("storePath"), "0");
    EXPECT_EQ(device0.Field("begTime"), "2026-01-01 00:00:00");
    // The first page carries the -1 from the query. With 3 rows in the simulator there is no
    // second page, so the last recorded request is also the first.
    EXPECT_EQ(device0.Field("sessId"), "-1");
    SimMessage server = LastRequest("GetMssStoreLog");
    EXPECT_EQ(server.Field("mssId"), "MSS-1");
    EXPECT_EQ(server.Field("hdGroupId"), "HD-1");
    // The query's -1 is not sent. It becomes the end of the first page, and 50 rows counted from 0
    // end at 49.
    EXPECT_EQ(server.Field("endNode"), "49");
}

TEST_F(AttachedDeviceTest, TheDomainRouteIsSplitAtEveryBackslash) {
    settings.mapLocations["GU-1"] = {};
    Install();
    // Each backslash separates two parts, and a part may be empty: "\33" gives an empty id and
    // "33", and "44\" gives "44" and an empty id. The empty route is the exception, giving no ids
    // and not a single empty one.
    struct Case {
        const char* route;
        Names ids;
    } cases[] = {
        {"", {}}, {"11", {"11"}}, {"11\\22", {"11", "22"}}, {"\\33", {"", "33"}}, {"44\\", {"44", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.route);
        GuMapLocation location{};
        ASSERT_EQ(device->GetGuMapLocation("GU-1", "1000", c.route, &location), 0);
        SimMessage request = LastRequest("GetGuMapLocation");
        const cmssim::SimElement* node = request.Fields().Child("domainNode");
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->Attribute("count"), std::to_string(c.ids.size()));
        Names ids;
        for (const auto& id : node->Children()) ids.push_back(id.Text());
        EXPECT_EQ(ids, c.ids);
        // The record gets the route as the caller wrote it and not the split form.
        EXPECT_STREQ(location.route, c.route);
    }
    GuMapLocation location{};
    // A null domain and a null route are accepted like empty ones. The domainNode element is still
    // sent, with a count of 0, so the shape of the request does not change.
    ASSERT_EQ(device->GetGuMapLocation("GU-1", nullptr, nullptr, &location), 0);
    SimMessage empty = LastRequest("GetGuMapLocation");
    ASSERT_NE(empty.Fields().Child("domainNode"), nullptr);
    EXPECT_EQ(empty.Fields().Child("domainNode")->Attribute("count"), "0");
}

TEST_F(AttachedDeviceTest, AnswersFillTheRecords) {
    settings.mediaUrls["GU-1"] = "rtsp://127.0.0.1:554/live/1";
    settings.decodeName = "ZevoPlayCtrlTav";
    settings.decodePath = "../etc/passwd";
    // The list goes beyond both limits of the record: four servers for three entries, and six
    // groups for the five places of the second server. What does not fit is dropped, and the call
    // still succeeds.
    settings.mss = {{"MSS-1", "Store one", {"HD-1", "HD-2"}},
                    {"MSS-2", "Store two", {"A", "B", "C", "D", "E", "F"}},
                    {"MSS-3", "Store three", {}},
                    {"MSS-4", "Store four", {}}};
    // The negative coordinate shows that the sign survives the way through the text of the
    // message.
    settings.mapLocations["GU-1"] = {5, 6, 70, -80};
    Install();

    ZMediaUrlAnswer answer;
    ZMediaUrlRequest guRequest = MediaRequest("GU-1");
    std::memset(&answer, 0, sizeof answer);
    ASSERT_EQ(device->GetMediaURL(&guRequest, &answer), 0);
    EXPECT_STREQ(answer.url, "rtsp://127.0.0.1:554/live/1");
    EXPECT_STREQ(answer.decodeName, "ZevoPlayCtrlTav");
    EXPECT_STREQ(answer.decodePath, "../etc/passwd");  // data only: nothing here opens it
    // MediaRequest left mssId empty, so the field is missing from the request, and not sent as an
    // empty one.
    EXPECT_FALSE(LastRequest("GetMediaURL").Field("mssId"));

    ZGuMssList mss;
    std::memset(&mss, 0, sizeof mss);
    ASSERT_EQ(device->GetGuMss("GU-1", "1000", "", &mss), 0);
    EXPECT_STREQ(mss.guId, "GU-1");
    // The entries are indexed below, so the test stops here if the count is wrong. MSS-3 has no
    // groups and still takes up an entry.
    ASSERT_EQ(mss.count, 3);  // room for three servers
    EXPECT_STREQ(mss.entries[0].id, "MSS-1");
    EXPECT_STREQ(mss.entries[0].name, "Store one");
    EXPECT_EQ(mss.entries[0].hdGroupCount, 2);
    EXPECT_STREQ(mss.entries[0].hdGroupIds[1], "HD-2");
    EXPECT_EQ(mss.entries[1].hdGroupCount, 5);  // room for five groups
    EXPECT_STREQ(mss.entries[1].hdGroupIds[4], "E");
    EXPECT_STREQ(mss.entries[2].id, "MSS-3");

    GuMapLocation location;
    std::memset(&location, 0, sizeof location);
    ASSERT_EQ(device->GetGuMapLocation("GU-1", "1000", "11", &location), 0);
    EXPECT_STREQ(location.guId, "GU-1");
    EXPECT_EQ(location.defenceId, 5);
    EXPECT_EQ(location.mapId, 6);
    EXPECT_EQ(location.coordinateX, 70);
    EXPECT_EQ(location.coordinateY, -80);
    EXPECT_STREQ(location.domainId, "1000");
    EXPECT_STREQ(location.route, "11");
}

TEST_F(AttachedDeviceTest, LongTextsStayTerminatedAndWhole) {
    // 31 bytes of two-byte characters do not fit a 32-byte field whole.
    std::string name;
    // The name is 40 bytes long. A 32-byte field has room for 31 bytes and the terminating zero,
    // but byte 31 would be the first half of the 16th character, so the text is cut after 15
    // characters, at 30 bytes.
    for (int i = 0; i < 20; ++i) name += "\xC3\xA9";
    settings.mss = {{"MSS-1", name, {}}};
    settings.mediaUrls["GU-1"] = std::string(600, 'u');
    Install();
    ZGuMssList mss;
    // The record is filled with 'x' and not with zeros, so that a text left without its
    // terminating zero would run on and give a wrong length.
    std::memset(&mss, 'x', sizeof mss);
    ASSERT_EQ(device->GetGuMss("GU-1", "1000", "", &mss), 0);
    EXPECT_EQ(std::strlen(mss.entries[0].name), 30u);
    EXPECT_EQ(std::string(mss.entries[0].name), name.substr(0, 30));
    ZMediaUrlAnswer answer;
    ZMediaUrlRequest guRequest = MediaRequest("GU-1");
    std::memset(&answer, 'x', sizeof answer);
    ASSERT_EQ(device->GetMediaURL(&guRequest, &answer), 0);
    // The 600 characters are one byte each, so no character can be split and the cut leaves the
    // full 511 bytes before the terminating zero.
    EXPECT_EQ(std::strlen(answer.url), 511u);
}

TEST_F(AttachedDeviceTest, MissingPartsOfAnswers) {
    // GuMss: a second server without a name keeps its entry untouched.
    sim.SetHandler("GetGuMss", [](CmsSimulator&, const SimRequest& request) {
        SimMessage answer = CmsSimulator::MakeAnswer(request);
        auto& list = answer.Add("mssList");
        auto& first = list.Add("mss");
        first.Add("id", "M1");
        first.Add("name", "One");
        list.Add("mss").Add("id", "M2");
        return std::optional<SimMessage>(answer);
    });
    ZGuMssList mss;
    std::memset(&mss, 0, sizeof mss);
    // The marker shows whether the incomplete entry was written. Its id "M2" is in the answer, but
    // without a name neither part is stored, and yet count includes the server: a caller cannot
    // take count as proof that each entry was filled.
    std::strcpy(mss.entries[1].id, "keep");
    ASSERT_EQ(device->GetGuMss("GU-1", "1000", "", &mss), 0);
    EXPECT_EQ(mss.count, 2);
    EXPECT_STREQ(mss.entries[1].id, "keep");

    // GuMss without a server list leaves the record as it was.
    sim.SetHandler("GetGuMss", [](CmsSimulator&, const SimRequest& request) {
        return std::optional<SimMessage>(CmsSimulator::MakeAnswer(request));
    });
    std::memset(&mss, 0, sizeof mss);
    // The call returns 0 although nothing was stored, so a caller recognises this case by the guId
    // that stayed empty.
    ASSERT_EQ(device->GetGuMss("GU-9", "1000", "", &mss), 0);
    EXPECT_STREQ(mss.guId, "");

    // A map location without coordinateY is refused and the record untouched.
    sim.SetHandler("GetGuMapLocation", [](CmsSimulator&, const SimRequest& request) {
        SimMessage answer = CmsSimulator::MakeAnswer(request);
        answer.Add("defenceId", 1);
        answer.Add("mapId", 2);
        answer.Add("coordinateX", 3);
        return std::optional<SimMessage>(answer);
    });
    GuMapLocation location;
    std::memset(&location, 0, sizeof location);
    // Three of the four values were present, but guId is still empty, so the record is not filled
    // in part when one of them is missing.
    EXPECT_EQ(device->GetGuMapLocation("GU-1", "1000", "", &location), ZDEV_ERR_MAP_LOCATION);
    EXPECT_STREQ(location.guId, "");

    // A media URL answer without url leaves the field as the caller set it.
    sim.SetHandler("GetMediaURL", [](CmsSimulator&, const SimRequest& request) {
        SimMessage answer = CmsSimulator::MakeAnswer(request);
        answer.Add("decodeName", "");
        return std::optional<SimMessage>(answer);
    });
    ZMediaUrlAnswer answer;
    ZMediaUrlRequest guRequest = MediaRequest("GU-1");
    std::memset(&answer, 0, sizeof answer);
    // Both fields start with the same text to tell two cases apart: the answer has no url, so that
    // field keeps it, while decodeName is present but empty and therefore overwrites it.
    std::strcpy(answer.url, "before");
    std::strcpy(answer.decodeName, "before");
    ASSERT_EQ(device->GetMediaURL(&guRequest, &answer), 0);
    EXPECT_STREQ(answer.url, "before");
    EXPECT_STREQ(answer.decodeName, "");
}

TEST_F(AttachedDeviceTest, MissingArgumentsAreRefusedBeforeSending) {
    ZMediaUrlRequest request = MediaRequest("GU-1");
    ZMediaUrlAnswer answer{};
    ZStoreLogQuery query = StoreQuery(0, 0, -1);
    RowCollector rows;
    // Each call here has one null among otherwise usable arguments, so the refusal can be put down
    // to that argument.
    EXPECT_EQ(device->GetMediaURL(nullptr, &answer), ZDEV_ERR_ARGUMENT);
    EXPECT_EQ(device->GetMediaURL(&request, nullptr), ZDEV_ERR_ARGUMENT);
    EXPECT_EQ(device->GetStoreLog(nullptr, "1000", "", &query, &rows), ZDEV_ERR_ARGUMENT);
    EXPECT_EQ(device->GetStoreLog("GU-1", "1000", "", nullptr, &rows), ZDEV_ERR_ARGUMENT);
    EXPECT_EQ(device->GetStoreLog("GU-1", "1000", "", &query, nullptr), ZDEV_ERR_ARGUMENT);
    EXPECT_EQ(device->GetGuMss("GU-1", "1000", "", nullptr), ZDEV_ERR_ARGUMENT);
    EXPECT_EQ(device->GetGuMapLocation("GU-1", "1000", "", nullptr), ZDEV_ERR_ARGUMENT);
    EXPECT_TRUE(rows.begins.empty());
    // Without a channel the media URL is refused as a missing argument.
    device->Attach(nullptr, "PU-1", "1000", "s");
    // The device control calls such as ControlDev report ZDEV_ERR_NO_CHANNEL in this situation, so
    // the two codes are not interchangeable.
    EXPECT_EQ(device->GetMediaURL(&request, &answer), ZDEV_ERR_ARGUMENT);
    // The simulator has recorded no request of any type, which covers all the calls above at once.
    EXPECT_TRUE(sim.Requests().empty());
}

TEST_F(AttachedDeviceTest, UnansweredAndRefusedRequests) {
    ZMediaUrlRequest request = MediaRequest("GU-1");
    // The methods do not share their error codes. On a time-out GetStoreLog and GetGuMss return
    // ZEVO_CMD_TIMEOUT, and the other two return codes of the device layer. A result code of 3 is
    // handed through as it is, except by GetGuMapLocation, which turns it into its own error.
    struct Case {
        const char* type;
        std::function<int()> call;
        int unanswered;
        int refused;  // when the answer's resultCode is 3
    };
    std::vector<Case> cases = {
        {"GetMediaURL",
         [&] {
             ZMediaUrlAnswer answer{};
             return device->GetMediaURL(&request, &answer);
         },
         ZDEV_ERR_MEDIA_URL_NO_ANSWER, 3},
        {"GetStoreLog",
         [&] {
             ZStoreLogQuery query = StoreQuery(0, 0, -1);
             RowCollector rows;
             int result = device->GetStoreLog("GU-1", "1000", "", &query, &rows);
             // A failed search does not call OnEnd, so a sink cannot rely on that call to learn
             // that the search is over; the return value tells it.
             EXPECT_TRUE(rows.ends.empty());
             return result;
         },
         ZEVO_CMD_TIMEOUT, 3},
        {"GetGuMss",
         [&] {
             ZGuMssList mss{};
             return device->GetGuMss("GU-1", "1000", "", &mss);
         },
         ZEVO_CMD_TIMEOUT, 3},
        {"GetGuMapLocation",
         [&] {
             GuMapLocation location{};
             return device->GetGuMapLocation("GU-1", "1000", "", &location);
         },
         ZDEV_ERR_NO_ANSWER, ZDEV_ERR_MAP_LOCATION},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // An empty optional makes the simulator send no answer, so the call has to run while
        // simulated time moves on. The refusal further down is answered, and a plain call is
        // enough there.
        sim.SetHandler(c.type, [](CmsSimulator&, const SimRequest&) { return std::optional<SimMessage>(); });
        EXPECT_EQ(RunAdvancing(clock, c.call), c.unanswered);
        sim.SetHandler(c.type, [](CmsSimulator&, const SimRequest& r) {
            return std::optional<SimMessage>(CmsSimulator::MakeAnswer(r, 3));
        });
        EXPECT_EQ(c.call(), c.refused);
    }
}

TEST_F(AttachedDeviceTest, StoreLogPagesCoverTheRowsAsked) {
    // A page has 50 rows on a storage server and 20 on a device. The total is unknown before the
    // first answer, so the first page is cut by endNode alone: one row still asks for 0-49, and a
    // start at 990 asks for 990-1009. Later pages also stop at the total, so 70 rows give 0-49 and
    // 50-69, while an endNode of 44 gives 40-44 as the third page.
    struct Case {
        int rows;
        int storeType;
        int begNode;
        int endNode;
        std::vector<std::string> pages;
        int delivered;
    } cases[] = {
        {0, 1, 0, -1, {"0-49"}, 0},
        {1, 1, 0, -1, {"0-49"}, 1},
        {50, 1, 0, -1, {"0-49"}, 50},
        {70, 1, 0, -1, {"0-49", "50-69"}, 70},
        {1000, 0, 0, 44, {"0-19", "20-39", "40-44"}, 45},
        {1000, 0, 990, -1, {"990-1009"}, 10},
        {50, 0, 0, -1, {"0-19", "20-39", "40-49"}, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rows) + " rows from " + std::to_string(c.begNode));
        settings.storeLogRows = c.rows;
        Install();
        // The simulator keeps its requests from one case to the next, and PagesAsked would
        // otherwise list the earlier pages as well.
        sim.ClearRequests();
        ZStoreLogQuery query = StoreQuery(c.storeType, c.begNode, c.endNode);
        RowCollector rows;
        ASSERT_EQ(device->GetStoreLog("GU-1", "1000", "", &query, &rows), 0);
        const char* type = c.storeType == 1 ? "GetMssStoreLog" : "GetStoreLog";
        EXPECT_EQ(PagesAsked(sim, type), c.pages);
        ASSERT_EQ(rows.begins.size(), 1u);
        // The sink is told the range as the caller gave it, with -1 unresolved, and gets one begin
        // call however many pages follow.
        EXPECT_EQ(rows.begins[0], std::make_pair(c.begNode, c.endNode));
        ASSERT_EQ(rows.ends.size(), 1u);
        // The end call reports the total the server holds and not the number of rows delivered:
        // for rows 0 to 44 out of 1000 it says 1000. The 7 is the session number from the
        // simulator's answers.
        EXPECT_EQ(rows.ends[0], std::make_pair(c.rows, 7));
        ASSERT_EQ(static_cast<int>(rows.rows.size()), c.delivered);
        for (size_t i = 0; i < rows.rows.size(); ++i) {
            // Row i must be the one at begNode + i, so a row that is repeated, skipped or out of
            // order where two pages meet would be noticed.
            EXPECT_EQ(rows.rows[i].begTime, cmssim::SimStoreLogBegin(c.begNode + static_cast<int>(i)));
            EXPECT_EQ(rows.rows[i].fileSize, 1048576 + c.begNode + static_cast<int>(i));
        }
        // Every page after the first carries the session number of the answers.
        auto requests = sim.RequestsOfType(type);
        // The loop starts at 1 because the first request went out before any session number was
        // known.
        for (size_t i = 1; i < requests.size(); ++i) EXPECT_EQ(requests[i].message.Field("sessId"), "7");
    }
    // 1,000 rows asked page by page: twenty pages of fifty.
    settings.storeLogRows = 1000;
    Install();
    sim.ClearRequests();
    ZStoreLogQuery all = StoreQuery(1, 0, -1);
    RowCollector rows;
    ASSERT_EQ(device->GetStoreLog("GU-1", "1000", "", &all, &rows), 0);
    // 1000 rows divide evenly into pages of 50, so this also shows that no empty page is asked for
    // after the last full one.
    EXPECT_EQ(sim.RequestsOfType("GetMssStoreLog").size(), 20u);
    EXPECT_EQ(rows.rows.size(), 1000u);
    EXPECT_EQ(rows.ends[0], std::make_pair(1000, 7));
}

TEST_F(AttachedDeviceTest, StoreLogEndsWhenAPageBringsNothingNew) {
    // The server claims 500 rows but every page announces none.
    sim.SetHandler("GetStoreLog", [](CmsSimulator&, const SimRequest& request) {
        SimMessage answer = CmsSimulator::MakeAnswer(request);
        // Paging moves on by the announced count. With 0 the next page would start at the same
        // row, and a loop that trusted the total of 500 would ask without end. The search stops
        // after one request and still ends normally, with OnEnd and a result of 0.
        answer.Add("recInfo").SetAttribute("count", "0");
        answer.Add("logCount", 500);
        return std::optional<SimMessage>(answer);
    });
    ZStoreLogQuery query = StoreQuery(0, 0, -1);
    RowCollector rows;
    EXPECT_EQ(device->GetStoreLog("GU-1", "1000", "", &query, &rows), 0);
    EXPECT_EQ(sim.RequestsOfType("GetStoreLog").size(), 1u);
    EXPECT_EQ(rows.ends.size(), 1u);
}

TEST_F(AttachedDeviceTest, StoreLogRowsAndAnswerFaults) {
    // A row without fileSize is not delivered, but the announced count still pages.
    sim.SetHandler("GetStoreLog", [](CmsSimulator&, const SimRequest& request) {
        SimMessage answer = CmsSimulator::MakeAnswer(request);
        auto& info = answer.Add("recInfo");
        // The count says 2 and both rows are present, but the second has no fileSize. If paging
        // counted the rows delivered, it would stand at 1 of 2 and ask for another page.
        info.SetAttribute("count", "2");
        auto& whole = AddRecNode(info, 2);
        whole.Add("fileSize", 9);
        whole.Add("property", std::string(300, 'p'));
        AddRecNode(info, 2);
        answer.Add("logCount", 2);
        answer.Add("sessId", 11);
        return std::optional<SimMessage>(answer);
    });
    ZStoreLogQuery query = StoreQuery(0, 0, -1);
    RowCollector rows;
    ASSERT_EQ(device->GetStoreLog("GU-1", "1000", "", &query, &rows), 0);
    ASSERT_EQ(rows.rows.size(), 1u);
    // RowCollector copies a record when its size equals that of ZStoreLogRecord. The number 200
    // pins down the layout that sinks receive, so a changed field in that record shows up here.
    EXPECT_EQ(rows.sizes[0], 200);
    EXPECT_EQ(rows.rows[0].recType, 2);
    // The 300 characters are cut to 127, followed by the terminating zero.
    EXPECT_EQ(std::strlen(rows.rows[0].property), 127u);
    EXPECT_EQ(rows.ends[0], std::make_pair(2, 11));

    // Without logCount the page fails after its rows were delivered; without recInfo at once.
    struct Fault {
        const char* drop;
        size_t rowsDelivered;
    } faults[] = {{"logCount", 1}, {"recInfo", 0}};
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.drop);
        // The handler runs later, when the request arrives, so it gets its own copy of the name.
        std::string drop = fault.drop;
        sim.SetHandler("GetStoreLog", [drop](CmsSimulator&, const SimRequest& request) {
            SimMessage answer = CmsSimulator::MakeAnswer(request);
            auto& info = answer.Add("recInfo");
            info.SetAttribute("count", "1");
            AddRecNode(info, 1).Add("fileSize", 1);
            answer.Add("logCount", 1);
            // The answer is built in full and then loses one part, so the missing part is the one
            // thing that can cause the error.
            answer.Fields().RemoveChild(drop);
            return std::optional<SimMessage>(answer);
        });
        RowCollector faulty;
        EXPECT_EQ(device->GetStoreLog("GU-1", "1000", "", &query, &faulty), ZDEV_ERR_ANSWER_INCOMPLETE);
        EXPECT_EQ(faulty.rows.size(), fault.rowsDelivered);
        // Rows may already have reached the sink when the error is found, but OnEnd is not called.
        // A caller has to go by the return value before it treats the rows as complete.
        EXPECT_TRUE(faulty.ends.empty());
    }
}

TEST_F(AttachedDeviceTest, ObjectsOnOneChannelAskingAtOnceEachGetTheirOwnAnswer) {
    // Both requests are held until both are in, then answered the last first.
    std::mutex mutex;
    std::vector<SimRequest> held;
    sim.SetHandler("GetMediaURL", [&](CmsSimulator& cms, const SimRequest& request) {
        std::vector<SimRequest> ready;
        {
            std::lock_guard<std::mutex> lock(mutex);
            held.push_back(request);
            // The first request gets no answer here and waits in held. The handler can tell the
            // two apart by nothing but the order of arrival, so it works whichever thread is
            // faster.
            if (held.size() < 2) return std::optional<SimMessage>();
            // The swap takes both requests out while the lock is held, and the replies are then
            // sent without it.
            ready.swap(held);
        }
        // Answering in reverse order is the point of the test: an answer handed to whoever asked
        // first would give each object the other's URL.
        for (auto waiting = ready.rbegin(); waiting != ready.rend(); ++waiting) {
            SimMessage answer = CmsSimulator::MakeAnswer(*waiting);
            answer.Add("url", "rtsp://" + waiting->message.Field("guId").value_or(""));
            cms.Reply(*waiting, answer);
        }
        return std::optional<SimMessage>();
    });
    CDeviceConfig* other = new CDeviceConfig(clock);
    ASSERT_EQ(other->Attach(channel, "PU-2", "1000", "session-42"), 0);
    // A failure is returned as text with its code, so it shows up in the comparison below next to
    // the expected URL.
    auto ask = [](IDeviceConfig* config, const char* guId) {
        ZMediaUrlRequest request = MediaRequest(guId);
        ZMediaUrlAnswer answer{};
        const int32_t result = config->GetMediaURL(&request, &answer);
        return result == 0 ? std::string(answer.url) : "error " + std::to_string(result);
    };
    // std::launch::async is required for both. A deferred second call would not start until its
    // get(), while the first get() waits for an answer that the handler holds back until the
    // second request is in.
    auto first = std::async(std::launch::async, ask, device, "GU-1");
    auto second = std::async(std::launch::async, ask, other, "GU-2");
    EXPECT_EQ(first.get(), "rtsp://GU-1");
    EXPECT_EQ(second.get(), "rtsp://GU-2");
    other->Release();
}
