// The device-status requests against the simulated CMS: the region tree with
// areas and child domains (and the routes its requests carry), the paging of
// areas and devices (a skipped element included), the caps of a tree level and
// a device list against a CMS that over-announces, the refusals, the contact
// record of an area.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "command/IZevoCommand.h"
#include "plugins/devstatus/models/CDevStatusConfig.h"
#include "plugins/devstatus/tests/NumberedCameras.h"
#include "tests/support/cms/ChannelTestSupport.h"
#include "tests/support/cms/CmsSimulator.h"
#include "tests/support/cms/ConnectedChannel.h"
#include "tests/support/cms/SimDevStatusStore.h"
#include "tests/support/cms/SimEndlessList.h"
#include "tests/support/cms/SimTreeHandlers.h"

namespace {

using cmssim::SimRequest;

// The CMS content behind the tests: own domain 1000 with root area 1, areas 10 and 11 below it,
// and the domains D1 (with D2 under it) and D3. The counts and names expected further down follow
// from these numbers, so a change here moves them too.
std::shared_ptr<cmssim::SimOrganisation> SampleOrganisation() {
    auto organisation = std::make_shared<cmssim::SimOrganisation>();
    organisation->SetOwnDomain("1000", "Head office", "1", "Root area");
    organisation->AddArea({"10", "North gate", "1000", "1"});
    // 70 bytes are more than kNameWidth (64) admits, so the client has to cut this name to 63.
    organisation->AddArea({"11", std::string(70, 'N'), "1000", "1"});
    // 120 sub-areas need three pages of 50, the last one holding 20.
    for (int i = 1; i <= 120; ++i)
        organisation->AddArea({std::to_string(100 + i), "Floor " + std::to_string(i), "1000", "11"});
    // These 120 cameras are what area 10 answers with, every fourth of them off line: 30 off, 90
    // on.
    AddNumberedCameras(*organisation, 120, 4);
    organisation->AddDomain({"D1", "Branch", "1000", 1, 1}, "1", "Branch root");
    organisation->AddDomain({"D2", "Sub-branch", "D1", 1, 1}, "5", "Sub-branch root");
    organisation->AddDomain({"D3", "Closed branch", "1000", 1, 0}, "1", "Closed root");
    return organisation;
}

// The domainNode ids and count of a recorded request, as "id,id|count".
std::string Route(const SimRequest& request) {
    const cmssim::SimElement* node = request.message.Fields().Child("domainNode");
    // "none" keeps a request without the element apart from one with an empty route, which reads
    // "|0".
    if (!node) return "none";
    std::string text;
    for (const cmssim::SimElement& id : node->Children()) text += (text.empty() ? "" : ",") + id.Text();
    return text + "|" + node->Attribute("count").value_or("?");
}

}  // namespace

class DevStatusCmsTest : public ::testing::Test {
protected:
    // The handlers go in before the simulator starts, so that no request can meet it without them.
    // A fatal failure inside ConnectChannel ends that helper alone; ASSERT_NO_FATAL_FAILURE makes
    // it end SetUp as well.
    void SetUp() override {
        cmssim::InstallTreeHandlers(sim, organisation);
        ASSERT_TRUE(sim.Start()) << sim.LastError();
        ASSERT_NO_FATAL_FAILURE(ConnectChannel(sim, channel));
    }
    // Runs even after a failed SetUp, when the channel may still be null.
    void TearDown() override {
        if (channel) channel->Release();
    }
    // Init also loads the root level, so every login sends tree requests. Tests that count
    // requests of those types clear the record afterwards.
    void Login(const std::string& user = "operator") { config.Init(channel, "session-9", "1000", "Head office", user); }
    // An area that is not in the tree (its node id stays 0): area id, domain and route are enough
    // for the requests that take it. An empty route means our own domain.
    RegionNode Area(int areaId, const std::string& domainId = "1000", const std::string& route = "") {
        RegionNode area;
        area.areaId = areaId;
        area.domainId = domainId;
        area.domainRoute = route;
        return area;
    }

    // Members are initialised in this order, and store takes both sim and organisation, so it has
    // to stand after them.
    std::shared_ptr<cmssim::SimOrganisation> organisation = SampleOrganisation();
    cmssim::CmsSimulator sim;
    cmssim::SimDevStatusStore store{sim, organisation};
    IZevoCommand* channel = nullptr;
    CDevStatusConfig config;
};

// Opens the tree level by level as an operator would. Each call passes a node returned by an
// earlier one: its node id tells where the children are hung, its domain id and route tell which
// domain is asked.
TEST_F(DevStatusCmsTest, TreeHoldsAreasAndChildDomainsWithTheirRoutes) {
    Login();
    const RegionNode* root = config.Tree().Root();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->nodeId, 1);
    EXPECT_EQ(root->name, "Head office");
    const std::vector<RegionNode> top = config.Tree().Children(1);
    ASSERT_EQ(top.size(), 3u);  // the root area, then the child domains D1 and D3
    EXPECT_EQ(top[0].name, "Root area");
    EXPECT_EQ(top[0].kind, kRegionArea);
    EXPECT_EQ(top[0].areaId, 1);
    EXPECT_EQ(top[1].domainId, "D1");
    EXPECT_EQ(top[1].domainRoute, "D1");
    EXPECT_EQ(top[1].online, 1);
    EXPECT_EQ(top[2].domainId, "D3");
    EXPECT_EQ(top[2].online, 0) << "authorised but not on line";

    // Our own areas: sub-areas in pages of 50, a long name cut to 63 bytes.
    const std::vector<RegionNode> rootAreas = config.LoadChildNodes(top[0]);
    ASSERT_EQ(rootAreas.size(), 2u);
    EXPECT_EQ(rootAreas[1].name, std::string(63, 'N'));
    // Drops the requests made so far, so that `starts` holds those of this one node.
    sim.ClearRequests();
    EXPECT_EQ(config.LoadChildNodes(rootAreas[1]).size(), 120u);
    std::vector<std::string> starts;
    for (const SimRequest& request : sim.RequestsOfType("GetAllArea"))
        starts.push_back(*request.message.Field("startRow"));
    EXPECT_EQ(starts, (std::vector<std::string>{"0", "50", "100"}));
    // The second call is answered from the tree, so the count of three requests must not grow.
    EXPECT_EQ(config.LoadChildNodes(rootAreas[1]).size(), 120u);
    EXPECT_EQ(sim.RequestsOfType("GetAllArea").size(), 3u) << "children already read are not asked for again";

    // D1 opens to its root area and D2 below it; D2 opens with both ids on its route.
    const std::vector<RegionNode> branch = config.LoadChildNodes(top[1]);
    ASSERT_EQ(branch.size(), 2u);
    EXPECT_EQ(branch[0].name, "Branch root");
    EXPECT_EQ(branch[0].domainRoute, "D1");
    // A child domain's route is its parent's route, a backslash and its own id.
    EXPECT_EQ(branch[1].domainRoute, "D1\\D2");
    sim.ClearRequests();
    const std::vector<RegionNode> sub = config.LoadChildNodes(branch[1]);
    // D2 has no child domains, so its root area is its single child.
    ASSERT_EQ(sub.size(), 1u);
    EXPECT_EQ(sub[0].name, "Sub-branch root");
    EXPECT_EQ(sub[0].areaId, 5);
    // The node returned by the load carries the id the tree gave it, so a search by domain must
    // end at the same node.
    EXPECT_EQ(config.Tree().FindDomain("D2")->nodeId, branch[1].nodeId);

    // The offline domain is not asked.
    sim.ClearRequests();
    EXPECT_TRUE(config.LoadChildNodes(top[2]).empty());
    EXPECT_TRUE(sim.Requests().empty());
}

// Follows one path down, D1 then D2 then its root area, and checks what each request says about
// its target. The route must grow with the depth while the session's own domain and user stay the
// same.
TEST_F(DevStatusCmsTest, RequestsCarryTheRouteOfTheirNodeAndTheSessionsUser) {
    Login("first");
    Login("second");  // a new login as another user: it is the one named
    const std::vector<RegionNode> top = config.Tree().Children(1);
    ASSERT_EQ(top.size(), 3u);
    const std::vector<RegionNode> branch = config.LoadChildNodes(top[1]);
    ASSERT_EQ(branch.size(), 2u);
    const std::vector<RegionNode> sub = config.LoadChildNodes(branch[1]);
    ASSERT_EQ(sub.size(), 1u);
    std::vector<DeviceRecord> devices;
    int online = 0;
    EXPECT_EQ(config.LoadAreaDevices(devices, online, sub[0]), kDevicesLoaded);

    struct Sent {
        std::string type, domainId, route;
        bool operator==(const Sent& other) const {
            return type == other.type && domainId == other.domainId && route == other.route;
        }
    };
    std::vector<Sent> sent;
    std::vector<SimRequest> requests;
    // Device requests are left out here, which makes the tree requests of the last steps adjacent.
    for (const SimRequest& request : sim.Requests())
        if (request.message.Type() == "GetAllArea" || request.message.Type() == "GetChildDomain")
            requests.push_back(request);
    // With fewer than five requests, size() - 5 would wrap around and the loop would run past the
    // vector, so the test has to end here.
    ASSERT_GE(requests.size(), 5u);
    // The last five are the end of the second login, then two for opening D1 and two for opening
    // D2.
    for (size_t i = requests.size() - 5; i < requests.size(); ++i) {
        const SimRequest& request = requests[i];
        sent.push_back({request.message.Type(), request.message.Field("domainId").value_or("none"), Route(request)});
        EXPECT_EQ(request.message.Field("sessionId"), "session-9");
    }
    const std::vector<Sent> expected = {
        {"GetChildDomain", "1000", "|0"},  // the second login's last request
        {"GetAllArea", "D1", "D1|1"},     {"GetChildDomain", "D1", "D1|1"},
        {"GetAllArea", "D2", "D1,D2|2"},  {"GetChildDomain", "D2", "D1,D2|2"},
    };
    EXPECT_TRUE(sent == expected);
    EXPECT_EQ(sim.RequestsOfType("GetAreaDevice").back().message.Field("areaId"), "5");
    EXPECT_EQ(Route(sim.RequestsOfType("GetAreaDevice").back()), "D1,D2|2");
    // cuDomain names our own domain even where domainId is D1 or D2.
    for (const SimRequest& request : sim.RequestsOfType("GetChildDomain")) {
        EXPECT_EQ(request.message.Field("cuDomain"), "1000");
    }
    EXPECT_EQ(sim.RequestsOfType("GetChildDomain").back().message.Field("username"), "second");
}

// The next startRow must count the elements of a page, not the records kept. The first page brings
// 50 elements but 49 records; going on from 49 would ask for one device twice.
TEST_F(DevStatusCmsTest, DevicePagesAdvanceByTheElementsReceived) {
    Login();
    store.LeaveOut("PU-IPC-7", "puIp");  // an element of the first page is skipped
    std::vector<DeviceRecord> devices;
    int online = 0;
    ASSERT_EQ(config.LoadAreaDevices(devices, online, Area(10)), kDevicesLoaded);
    std::vector<std::string> starts;
    for (const SimRequest& request : sim.RequestsOfType("GetAreaDevice"))
        starts.push_back(*request.message.Field("startRow"));
    EXPECT_EQ(starts, (std::vector<std::string>{"0", "50", "100"}));
    ASSERT_EQ(devices.size(), 119u);
    std::set<std::string> ids;
    for (size_t i = 0; i < devices.size(); ++i) {
        // Numbers are given to the kept records, so the skipped element leaves no gap: 1 to 119.
        EXPECT_EQ(devices[i].seq, static_cast<int>(i) + 1);
        ids.insert(devices[i].puId);
    }
    EXPECT_EQ(ids.size(), 119u) << "no device twice";
    EXPECT_EQ(ids.count("PU-IPC-7"), 0u);
    EXPECT_EQ(online, 89) << "every fourth of 120 is off line, and the skipped one was on line";
    EXPECT_EQ(devices[0].devType, kDeviceIpc);
    EXPECT_EQ(devices[0].puIp, "10.0.0.1");
    // The third camera is on line and has no last-alive time; the fourth is the first one off line
    // and has one.
    EXPECT_EQ(devices[2].puLastAliveTime, "");
    EXPECT_EQ(devices[2].puState, 1);
    EXPECT_EQ(devices[3].puState, 0);
    EXPECT_EQ(devices[3].puLastAliveTime, "2026-12-01 08:00:00");
}

// The announced total alone must not keep the load going. A page that brings nothing new ends it,
// and the result is a failure because fewer devices came than were announced.
TEST_F(DevStatusCmsTest, ACmsThatOverAnnouncesOrIgnoresStartRowEndsTheDeviceListAsIncomplete) {
    Login();
    struct Case {
        const char* name;
        cmssim::SimPagingFault fault;
        // Requests sent before the load gives up: 50, 50 and 20 devices and one empty page make 4.
        size_t pages;
        // Devices read before the end stay in the list although the result is kDevicesFailed.
        size_t devices;
    };
    const Case cases[] = {
        // 120 devices, then an empty page where INT_MAX were announced.
        {"over-announced", {"puCount", INT_MAX, false}, 4, 120},
        // The same 50 devices for every startRow: the second page brings nothing new.
        {"startRow ignored", {"puCount", 2000000000LL, true}, 2, 50},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        sim.SetPagingFault("GetAreaDevice", each.fault);
        sim.ClearRequests();
        std::vector<DeviceRecord> devices;
        int online = 0;
        PageWalkOutcome outcome;
        EXPECT_EQ(config.LoadAreaDevices(devices, online, Area(10), &outcome), kDevicesFailed);
        EXPECT_EQ(sim.RequestsOfType("GetAreaDevice").size(), each.pages);
        EXPECT_EQ(devices.size(), each.devices);
        EXPECT_EQ(outcome.announced, each.fault.announce);
        EXPECT_TRUE(outcome.incomplete);
        EXPECT_FALSE(outcome.cut) << "the CMS ran dry before the cap";
    }
}

// New ids on every page and INT_MAX announced: each level of the tree (and a
// device list) stops at its own cap and tells what was held and announced.
TEST_F(DevStatusCmsTest, AListThatNeverEndsStopsAtItsCapAndSaysSo) {
    Login();
    sim.SetHandler("GetChildDomain",
                   [](cmssim::CmsSimulator&, const SimRequest& r) { return cmssim::EndlessChildDomains(r, 1); });
    // The test counts these records and reads none of their fields, so one text fills all seven.
    sim.SetHandler("GetAreaDevice", [](cmssim::CmsSimulator&, const SimRequest& r) {
        return cmssim::EndlessPage(r, {"puCount", "deviceList", "device"}, [](cmssim::SimElement& row, long long id) {
            for (const char* field : {"puName", "puId", "domainId", "puType", "puState", "puIp", "puLastAliveTime"})
                row.Add(field, "PU-IPC-" + std::to_string(id));
        });
    });
    // The handler holds a shared pointer of its own, so it needs neither the fixture nor its
    // member to reach the organisation.
    const auto organisationHeld = organisation;
    sim.SetHandler("GetAllArea", [organisationHeld](cmssim::CmsSimulator&, const SimRequest& r) {
        // Just area 10 is endless. Other areas get their normal answer, or LoadRoot could not read
        // the root area it needs first.
        if (r.message.Field("areaId") != "10") return cmssim::AnswerAreaList(*organisationHeld, r, "", 50);
        return cmssim::EndlessPage(r, {"count", "areaList", "area"}, [](cmssim::SimElement& row, long long id) {
            row.Add("id", id);
            row.Add("name", "Area " + std::to_string(id));
        });
    });

    sim.ClearRequests();
    ASSERT_TRUE(config.LoadRoot());
    EXPECT_EQ(config.Tree().Children(1).size(), static_cast<size_t>(kRegionLevelCap))
        << "the root area and 1,999 domains";
    // The root area takes one of the 2,000 places. The other 1,999 need 40 pages of 50: 39 bring
    // 1,950 domains and the last fills the remaining 49.
    EXPECT_EQ(sim.RequestsOfType("GetChildDomain").size(), 40u);

    struct Case {
        const char* what;
        RegionNode node;
        bool rootDomain;
        // For a domain the root area is added to what the CMS announced, which gives INT_MAX + 1;
        // that needs long long on both sides.
        long long announced;
    };
    RegionNode root = *config.Tree().Root();
    const Case cases[] = {
        {"our own domain: its root area and child domains", root, true, 1LL + INT_MAX},
        {"an area's sub-areas", Area(10), false, INT_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A separate object with the same session, as a worker uses it. A null stop function means
        // the load is not interrupted.
        CDevStatusConfig reader;
        reader.AttachForLists(config, nullptr);
        const RegionLevel level = reader.ReadLevel(c.node, c.rootDomain);
        EXPECT_EQ(level.children.size(), static_cast<size_t>(kRegionLevelCap));
        EXPECT_EQ(level.outcome.held, kRegionLevelCap);
        EXPECT_EQ(level.outcome.announced, c.announced);
        EXPECT_TRUE(level.outcome.cut);
        EXPECT_TRUE(level.outcome.incomplete);
        for (const RegionNode& child : level.children) EXPECT_EQ(child.nodeId, 0) << "ids come with the tree";
    }

    std::vector<DeviceRecord> devices;
    int online = 0;
    PageWalkOutcome outcome;
    // Every request was answered here, yet a list cut at the cap counts as failed, since it is not
    // the whole area.
    EXPECT_EQ(config.LoadAreaDevices(devices, online, Area(10), &outcome), kDevicesFailed);
    EXPECT_EQ(devices.size(), static_cast<size_t>(kAreaDeviceCap));
    EXPECT_EQ(outcome.announced, INT_MAX);
    EXPECT_TRUE(outcome.cut);

    // A load no longer wanted stops before its next request.
    CDevStatusConfig stopped;
    stopped.AttachForLists(config, [] { return true; });
    sim.ClearRequests();
    // The empty level is marked incomplete, which keeps it apart from an area that really has no
    // sub-areas.
    const RegionLevel none = stopped.ReadLevel(Area(10), false);
    EXPECT_TRUE(none.children.empty());
    EXPECT_TRUE(none.outcome.incomplete);
    EXPECT_TRUE(sim.Requests().empty());
}

// Each case breaks the answer in one place, and the load must then leave both the list and the
// online count untouched.
TEST_F(DevStatusCmsTest, RefusedOrBrokenAnswersAreReportedAndAddNothing) {
    Login();
    struct Case {
        const char* name;
        std::function<std::optional<cmssim::SimMessage>(const SimRequest&)> answer;
    };
    const std::vector<Case> cases = {
        {"result code 3", [](const SimRequest& r) { return cmssim::CmsSimulator::MakeAnswer(r, 3); }},
        {"no result code",
         [](const SimRequest& r) {
             // A device list is present, though empty, so the missing result code is what must be
             // noticed.
             cmssim::SimMessage answer = cmssim::CmsSimulator::MakeAnswer(r);
             answer.Fields().RemoveChild("resultCode");
             answer.Add("puCount", 1);
             answer.Add("deviceList");
             return answer;
         }},
        {"no device list",
         [](const SimRequest& r) {
             // One device is announced but the list element is absent, which must not pass for an
             // empty area.
             cmssim::SimMessage answer = cmssim::CmsSimulator::MakeAnswer(r);
             answer.Add("puCount", 1);
             return answer;
         }},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        // The handler keeps a reference to the case; the elements of `cases` stay in place until
        // the test ends.
        sim.SetHandler("GetAreaDevice", [&each](cmssim::CmsSimulator&, const SimRequest& r) { return each.answer(r); });
        std::vector<DeviceRecord> devices;
        int online = 0;
        EXPECT_EQ(config.LoadAreaDevices(devices, online, Area(10)), kDevicesFailed);
        EXPECT_TRUE(devices.empty());
        EXPECT_EQ(online, 0);
    }
    std::vector<DeviceRecord> devices;
    int online = 0;
    // The last broken handler is still installed and would give kDevicesFailed. An area id of 0 is
    // turned down with a code of its own.
    EXPECT_EQ(config.LoadAreaDevices(devices, online, Area(0)), kDevicesNoArea);

    // A refused root probe leaves the root alone and asks for no child domain.
    sim.SetHandler("GetAllArea",
                   [](cmssim::CmsSimulator&, const SimRequest& r) { return cmssim::CmsSimulator::MakeAnswer(r, 3); });
    sim.ClearRequests();
    EXPECT_FALSE(config.LoadRoot());
    // The login had left four nodes: the root, its root area, D1 and D3. LoadRoot clears them
    // before it asks, so a refusal leaves 1.
    EXPECT_EQ(config.Tree().Size(), 1u);
    EXPECT_TRUE(sim.RequestsOfType("GetChildDomain").empty());
}

// The record is filled when every field has arrived, so a caller never sees half of a new contact.
TEST_F(DevStatusCmsTest, AreaInfoIsReadWholeOrNotAtAll) {
    Login();
    cmssim::SimAreaContact contact;
    contact.userName = "Ann Keeper";
    contact.description = "Line one\nLine two";
    store.SetContact("10", contact);
    AreaUnits units;
    ASSERT_EQ(config.GetAreaInfo(Area(10), &units), kAreaInfoRead);
    // The contact set above holds no area name; this one is the name of area 10 in the
    // organisation.
    EXPECT_EQ(units.areaName, "North gate");
    EXPECT_EQ(units.userName, "Ann Keeper");
    EXPECT_EQ(units.userPhone, "0100 200 300");
    EXPECT_EQ(units.description, "Line one\nLine two");
    EXPECT_EQ(sim.RequestsOfType("GetAreaInfo").back().message.Field("areaId"), "10");

    EXPECT_EQ(config.GetAreaInfo(Area(0), &units), kAreaInfoNoArea);
    // A missing target record gives the same code as a missing area.
    EXPECT_EQ(config.GetAreaInfo(Area(10), nullptr), kAreaInfoNoArea);
    sim.SetHandler("GetAreaInfo", [](cmssim::CmsSimulator&, const SimRequest& r) {
        cmssim::SimMessage answer = cmssim::CmsSimulator::MakeAnswer(r);
        for (const char* field : {"count", "areaName", "userName", "userPhone", "userAddress"}) answer.Add(field, "1");
        return answer;  // no description
    });
    // A fresh record, because `units` still holds the first answer and would hide whether anything
    // was written.
    AreaUnits partial;
    EXPECT_EQ(config.GetAreaInfo(Area(10), &partial), kAreaInfoUnusable);
    // The name did arrive in the answer, but without the description it must not reach the record.
    EXPECT_TRUE(partial.areaName.empty());
}

// Collects the pushed state changes. OnPush may append while the test polls Count, so both take
// the mutex.
struct PushedStates {
    std::mutex mutex;
    std::vector<std::string> seen;  // "puid domainId state"
    // Subscribe takes a plain function and a pointer, so this is static and finds its object
    // through `user`.
    static int OnPush(IZevoCommand*, int, IZXmlDocument* message, void* user) {
        auto* self = static_cast<PushedStates*>(user);
        std::lock_guard<std::mutex> lock(self->mutex);
        self->seen.push_back(FieldOf(message, "puid") + " " + FieldOf(message, "domainId") + " " +
                             FieldOf(message, "puState"));
        return 0;
    }
    size_t Count() {
        std::lock_guard<std::mutex> lock(mutex);
        return seen.size();
    }
};

// A state change must show up twice: as a push to the subscriber and in the next device list.
TEST_F(DevStatusCmsTest, TakingADeviceOffLineIsKeptAndPushed) {
    Login();
    PushedStates pushed;
    // Subscribed before the change, or the push could be missed.
    const int subscription = channel->Subscribe("ChangePuOnlineState", &PushedStates::OnPush, &pushed);
    ASSERT_GE(subscription, 0);
    EXPECT_EQ(store.SetState("PU-IPC-1", 0), 1);
    // An unknown id gives -1.
    EXPECT_EQ(store.SetState("PU-NONE", 0), -1);
    // The push arrives some time after SetState returns, so the test waits for it, up to 5
    // seconds.
    ASSERT_TRUE(WaitUntil([&] { return pushed.Count() == 1; }, 5000));
    EXPECT_EQ(pushed.seen[0], "PU-IPC-1 1000 0");
    std::vector<DeviceRecord> devices;
    int online = 0;
    ASSERT_EQ(config.LoadAreaDevices(devices, online, Area(10)), kDevicesLoaded);
    EXPECT_EQ(devices[0].puState, 0);
    // 90 cameras were on line before, and one of them has just gone off.
    EXPECT_EQ(online, 89);
    // The channel holds a pointer to `pushed`, a local of this test, and is released later in
    // TearDown, so the subscription has to end first.
    channel->Unsubscribe(subscription);
}
