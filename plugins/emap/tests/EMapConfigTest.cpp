// The e-map model against the simulated CMS: the tree it builds, every
// request with its paging and domain routing, the map elements of a map, a
// failed page, and the alarm-linkage notice turned into records.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "command/IZevoCommand.h"
#include "plugins/emap/models/CEMapConfig.h"
#include "tests/support/cms/CmsSimulator.h"
#include "tests/support/cms/ConnectedChannel.h"
#include "tests/support/cms/SimEMapStore.h"
#include "tests/support/cms/SimEndlessList.h"

namespace {

// The model with its three reactions recorded.
class RecordingConfig : public CEMapConfig {
public:
    // The base destructor runs after this class's members are destroyed, so leaving the stop to it
    // would let a notice on the command thread reach a mutex and a vector that no longer exist.
    ~RecordingConfig() override { StopAlarmLinks(); }  // before the records below go

    // Has no lock, unlike the links: the tests read it right after LoadPages returns, on the
    // thread that made the call.
    std::vector<MapElementPlacement> elements;
    std::vector<AlarmLinkRecord> links;  // guarded by linkMutex: they come on the command thread
    std::mutex linkMutex;
    std::condition_variable linkArrived;
    int areaChanges = 0;
    int changedAreaId = 0;
    std::wstring changedAreaName;
    std::string changedDomainId;
    std::string changedDomainName;

    bool WaitForLinks(size_t count) {
        std::unique_lock<std::mutex> lock(linkMutex);
        // The predicate is checked before waiting, so records that came earlier count too and a
        // spurious wake-up does not end the wait. After ten seconds the result is false instead of
        // a hang.
        return linkArrived.wait_for(lock, std::chrono::seconds(10), [&] { return links.size() >= count; });
    }

protected:
    void AddElement(const MapElementPlacement& element) override { elements.push_back(element); }
    void OnAlarmLink(const AlarmLinkRecord& record) override {
        std::lock_guard<std::mutex> lock(linkMutex);
        links.push_back(record);
        linkArrived.notify_all();
    }
    void OnAreaChanged(int areaId, const std::wstring& name, const std::string& domainId,
                       const std::string& domainName) override {
        ++areaChanges;
        changedAreaId = areaId;
        changedAreaName = name;
        changedDomainId = domainId;
        changedDomainName = domainName;
    }
};

// Reads a fixed record field without relying on its terminator: strnlen stops at the field's
// width, so a field filled to its last byte still yields a bounded string.
std::string Field(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

// xmllint's verdict on a request body as the simulator received it.
void ExpectWellFormed(const std::string& body) {
    // A missing xmllint is reported as such here; otherwise the shell's failure below would look
    // like a malformed request. The fatal assertions leave this helper, not the test that called
    // it.
    ASSERT_EQ(std::system("command -v xmllint >/dev/null 2>&1"), 0) << "xmllint is missing (package libxml2-utils)";
    char path[] = "/tmp/emap-request-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before xmllint opens it.
    std::ofstream(path) << body;
    // An expectation, not a fatal assertion, so the temporary file is removed even when the body
    // is malformed.
    EXPECT_EQ(std::system((std::string("xmllint --noout ") + path).c_str()), 0) << body;
    std::remove(path);
}

// Keeps the ids in document order, since the order is the route: outer domain first. A request
// without a domainNode gives an empty list, which RouteCount tells apart from an empty node.
std::vector<std::string> RouteIds(const cmssim::SimRequest& request) {
    std::vector<std::string> ids;
    if (const cmssim::SimElement* node = request.message.Fields().Child("domainNode"))
        for (const cmssim::SimElement& id : node->Children()) ids.push_back(id.Text());
    return ids;
}

std::string RouteCount(const cmssim::SimRequest& request) {
    const cmssim::SimElement* node = request.message.Fields().Child("domainNode");
    // Three outcomes stay distinct: the count as sent, a node that lacks the attribute, and no
    // node at all.
    return node ? node->Attribute("count").value_or("missing") : "no domainNode";
}

class EMapConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        organisation->SetOwnDomain("1000", "Home", "1", "Root area");
        ASSERT_TRUE(sim.Start()) << sim.LastError();
        // A fatal failure inside ConnectChannel would only return from that function; the macro
        // ends SetUp as well, so no test goes on with a null channel.
        ASSERT_NO_FATAL_FAILURE(ConnectChannel(sim, channel));
        // Has to come before Init, because building the tree already sends the GetChildDomain
        // request that carries this user name.
        config.SetLoginUser("operator");
    }
    void TearDown() override {
        holder.reset();  // unsubscribes while the channel exists
        // The channel is still null when SetUp stopped before connecting, and TearDown runs in
        // that case too.
        if (channel) channel->Release();
    }
    // Kept out of SetUp so that a test can fill the organisation and the store first; Init reads
    // the top area and the child domains at once.
    void Init() { config.Init({channel, "session-9", "1000", "Home", "1", "Root area", ""}); }
    // Gives "startRow/pageSize" for the requests of one type in the order received, so "20/20" is
    // the second page of twenty. It covers what came since the last ClearRequests, including the
    // requests Init sent.
    std::vector<std::string> StartRows(const std::string& type) {
        std::vector<std::string> rows;
        for (const cmssim::SimRequest& request : sim.RequestsOfType(type))
            rows.push_back(request.message.Field("startRow").value_or("") + "/" +
                           request.message.Field("pageSize").value_or(""));
        return rows;
    }
    // Looks the node up on each call, because FreeModel and BuildModel replace the tree and a kept
    // reference would then dangle.
    const MapTreeNode& TopArea() { return *config.Root()->children.at(0); }
    // Map 7 of the root area: a camera and a hot spot.
    static cmssim::SimMap GroundFloor() {
        cmssim::SimMap map;
        map.domainId = "1000";
        map.areaId = "1";
        map.id = 7;
        map.name = "Ground floor";
        map.location = "/maps/ground.jpg";
        // The last value is the online state: -1 leaves it out of the answer, and the model then
        // takes the channel as online.
        map.channels.push_back({"PU00000000000001-AV-0-01", "Gate", 0, "1000", 0.25, 0.5, -1});
        map.hotspots.push_back({9, "Upstairs", "/maps/up.png", 0.5, 0.9});
        return map;
    }

    std::shared_ptr<cmssim::SimOrganisation> organisation = std::make_shared<cmssim::SimOrganisation>();
    cmssim::CmsSimulator sim;
    cmssim::SimEMapStore store{sim, organisation};
    // Set by ConnectChannel and released in TearDown, after the model that subscribes through it
    // has been destroyed.
    IZevoCommand* channel = nullptr;
    std::unique_ptr<RecordingConfig> holder = std::make_unique<RecordingConfig>();
    // An alias into holder, valid until TearDown resets it.
    RecordingConfig& config = *holder;
};

TEST_F(EMapConfigTest, BuildsRootTopAreaAndChildDomainsWithWellFormedRoutedRequests) {
    organisation->AddArea({"10", "North", "1000", ""});
    organisation->AddDomain({"A1", "Branch A", "1000", 1, 1}, "5", "Branch root");
    organisation->AddDomain({"A2", "Branch B", "1000", 0, 1}, "6", "B root");  // not authorised
    // B7 hangs below A1, so it must not appear among the root's children: those are the top area,
    // A1 and A2, in that order.
    organisation->AddDomain({"B7", "Sub branch", "A1", 1, 1}, "7", "Sub root");
    Init();

    const MapTreeNode* root = config.Root();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->info.kind, kMapNodeDomain);
    EXPECT_EQ(root->info.active, 1);
    EXPECT_STREQ(root->info.name, "Home");
    ASSERT_EQ(root->children.size(), 3u);
    EXPECT_EQ(TopArea().info.kind, kMapNodeArea);
    EXPECT_EQ(TopArea().info.objectId, 1);
    EXPECT_STREQ(TopArea().info.name, "Root area");
    EXPECT_STREQ(TopArea().info.domainId, "1000");
    EXPECT_STREQ(root->children[1]->info.domainId, "A1");
    EXPECT_EQ(root->children[1]->info.active, 1);
    EXPECT_EQ(root->children[2]->info.active, 0);  // authStatus 0 whatever childStatus says
    EXPECT_FALSE(config.TreeIncomplete());

    const cmssim::SimRequest top = sim.RequestsOfType("GetDefenceArea").at(0);
    EXPECT_EQ(top.message.Field("sessionId").value_or(""), "session-9");
    // The top area is asked for with area id -1 and a page of one row; the login domain itself
    // needs no route, hence the count of 0.
    EXPECT_EQ(top.message.Field("areaId").value_or(""), "-1");
    EXPECT_EQ(top.message.Field("pageSize").value_or(""), "1");
    EXPECT_EQ(RouteCount(top), "0");
    const cmssim::SimRequest domains = sim.RequestsOfType("GetChildDomain").at(0);
    EXPECT_EQ(domains.message.Field("cuDomain").value_or(""), "1000");
    EXPECT_EQ(domains.message.Field("username").value_or(""), "operator");
    EXPECT_EQ(domains.message.Field("pageSize").value_or(""), "100");
    for (const cmssim::SimRequest& request : sim.Requests()) ExpectWellFormed(request.body);

    // A child domain below A1: its path is A1\B7 and its requests are routed through both.
    const uint32_t branchA = root->children[1]->info.nodeId;
    sim.ClearRequests();
    // The result counts the child domains found, here B7 alone, while the node gains two children:
    // the branch's own root area and B7.
    EXPECT_EQ(config.LoadDomain(branchA), 1);
    // This reference outlives the next load, since children are held by unique_ptr and a growing
    // vector moves the pointers, not the nodes.
    const MapTreeNode& branch = *config.Root()->children[1];
    ASSERT_EQ(branch.children.size(), 2u);
    EXPECT_EQ(branch.children[0]->info.objectId, 5);
    EXPECT_STREQ(branch.children[1]->info.domainPath, "A1\\B7");
    sim.ClearRequests();
    EXPECT_EQ(config.LoadDomain(branch.children[1]->info.nodeId), 0);  // no child domains below B7
    const cmssim::SimRequest routed = sim.RequestsOfType("GetDefenceArea").at(0);
    EXPECT_EQ(routed.message.Field("domainId").value_or(""), "B7");
    EXPECT_EQ(RouteCount(routed), "2");
    // The path A1\B7 becomes two route entries, outermost first, while domainId names just the
    // last one.
    EXPECT_EQ(RouteIds(routed), (std::vector<std::string>{"A1", "B7"}));
    EXPECT_STREQ(branch.children[1]->children.at(0)->info.name, "Sub root");
}

TEST_F(EMapConfigTest, PagesThroughAreasAndChildDomains) {
    for (int i = 0; i < 45; ++i)
        organisation->AddArea({"S" + std::to_string(i), "Sub " + std::to_string(i), "1000", ""});
    for (int i = 0; i < 250; ++i) organisation->AddDomain({"D" + std::to_string(i), "Domain", "1000", 1, 1}, "1", "r");
    Init();
    // 250 domains at 100 a page take three requests; the last page holds 50 and no fourth is sent.
    EXPECT_EQ(StartRows("GetChildDomain"), (std::vector<std::string>{"0/100", "100/100", "200/100"}));
    // The 250 domains plus the top area, which is the first child.
    EXPECT_EQ(config.Root()->children.size(), 251u);

    EXPECT_EQ(config.LoadPages(TopArea().info.nodeId, kPageAreas), 0);
    // The leading "0/1" is the top area request from Init. The 45 areas then need pages of 20, 20
    // and 5.
    EXPECT_EQ(StartRows("GetDefenceArea"), (std::vector<std::string>{"0/1", "0/20", "20/20", "40/20"}));
    ASSERT_EQ(TopArea().children.size(), 45u);
    EXPECT_STREQ(TopArea().children[44]->info.name, "Sub 44");
    EXPECT_EQ(TopArea().children[44]->info.active, 1);
    EXPECT_EQ(sim.RequestsOfType("GetDefenceArea").back().message.Field("areaId").value_or(""), "1");
}

TEST_F(EMapConfigTest, LoadsMapsElementsAndHotspots) {
    cmssim::SimMap map = GroundFloor();
    // Door goes between the camera and the end of the list with type 1 and online state 0, so the
    // expected table can check order, kind and offline state together.
    map.channels.insert(map.channels.begin() + 1, {"PU00000000000001-AI-0-01", "Door", 1, "1000", 0.75, 0.125, 0});
    store.AddMap(map);
    Init();

    // Without ftpIp in the answer, then with it.
    ASSERT_EQ(config.LoadPages(TopArea().info.nodeId, kPageMaps), 0);
    ASSERT_EQ(TopArea().children.size(), 1u);
    const MapNodeInfo first = TopArea().children[0]->info;
    EXPECT_EQ(first.kind, kMapNodeMap);
    EXPECT_EQ(first.objectId, 7);
    EXPECT_STREQ(first.location, "/maps/ground.jpg");
    EXPECT_STREQ(first.ftpIp, "");
    // The result is wider than a node id, so -1 for "not found" cannot collide with a real id. The
    // domain has to match as well: map 7 of domain 2000 is not found.
    EXPECT_EQ(config.FindMapNode("1000", 7), static_cast<int64_t>(first.nodeId));
    EXPECT_EQ(config.FindMapNode("2000", 7), -1);
    EXPECT_EQ(sim.RequestsOfType("GetDefenceMap").at(0).message.Field("defenceId").value_or(""), "1");
    store.SetFtpIp("127.0.0.2");
    config.LoadPages(TopArea().info.nodeId, kPageMaps);
    // Loading the same area again appends, so map 7 now stands at index 0 without an FTP server
    // and at index 1 with one.
    EXPECT_STREQ(TopArea().children.at(1)->info.ftpIp, "127.0.0.2");

    // The channels are loaded before the hot spots, and the order of the elements below follows
    // from that.
    ASSERT_EQ(config.LoadPages(first.nodeId, kPageGus), 0);
    ASSERT_EQ(config.LoadPages(first.nodeId, kPageHotspots), 0);
    ASSERT_EQ(config.elements.size(), 3u);
    struct Expected {
        int kind;
        const char* id;
        double x, y;
        int online;
        const char* elementDomain;
    };
    // A hot spot's id is the number of its target map as text, and its own domain stays empty
    // although it lies on a map of domain 1000.
    const Expected expected[] = {
        {kPlaceVideo, "PU00000000000001-AV-0-01", 0.25, 0.5, 1, "1000"},  // no puOnlineState: online
        {kPlaceAlarm, "PU00000000000001-AI-0-01", 0.75, 0.125, 0, "1000"},
        {kPlaceHotspot, "9", 0.5, 0.9, 1, ""},
    };
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(config.elements[i].kind, expected[i].kind);
        EXPECT_EQ(config.elements[i].id, expected[i].id);
        EXPECT_DOUBLE_EQ(config.elements[i].x, expected[i].x);
        EXPECT_DOUBLE_EQ(config.elements[i].y, expected[i].y);
        EXPECT_EQ(config.elements[i].online, expected[i].online);
        EXPECT_EQ(config.elements[i].elementDomain, expected[i].elementDomain);
        EXPECT_EQ(config.elements[i].domainId, "1000");
    }
    EXPECT_EQ(sim.RequestsOfType("GetMapHref").at(0).message.Field("mapId").value_or(""), "7");

    // Asking about a map with notify names its area and domain.
    MapNodeInfo info;
    // The last argument asks for the area notice. The map's parent supplies the area id and name,
    // and the domain node above supplies the domain name.
    ASSERT_TRUE(config.GetNodeInfo(first.nodeId, info, true));
    EXPECT_EQ(config.areaChanges, 1);
    EXPECT_EQ(config.changedAreaId, 1);
    EXPECT_EQ(config.changedAreaName, L"Root area");
    EXPECT_EQ(config.changedDomainId, "1000");
    EXPECT_EQ(config.changedDomainName, "Home");
    // An unknown id is answered with false, and no notice is asked for.
    EXPECT_FALSE(config.GetNodeInfo(999999, info, false));
    for (const cmssim::SimRequest& request : sim.Requests()) ExpectWellFormed(request.body);
}

TEST_F(EMapConfigTest, AFailedPageEndsTheLoadAndMarksTheTreeIncomplete) {
    for (int i = 0; i < 45; ++i) organisation->AddArea({"S" + std::to_string(i), "Sub", "1000", ""});
    Init();
    ASSERT_FALSE(config.TreeIncomplete());
    // Refuses the page starting at row 20, so the first twenty areas arrive and the load breaks on
    // the second request.
    store.RefusePage("GetDefenceArea", 20, 5);
    // The result is 0 even though the page was refused; TreeIncomplete is where a partial load
    // shows.
    EXPECT_EQ(config.LoadPages(TopArea().info.nodeId, kPageAreas), 0);
    EXPECT_TRUE(config.TreeIncomplete());
    EXPECT_EQ(TopArea().children.size(), 20u);  // rows 0-19
    EXPECT_EQ(StartRows("GetDefenceArea"), (std::vector<std::string>{"0/1", "0/20", "20/20"}));

    // A refused child-domain page ends that load and is reported too.
    store.RefusePage("GetChildDomain", 0, 3);
    config.FreeModel();
    config.BuildModel();
    EXPECT_TRUE(config.TreeIncomplete());
    // Lifts the refusal. The rebuilt model then reports complete, so the mark does not carry over
    // from the model before it.
    store.RefusePage("GetChildDomain", 0, 0);
    config.FreeModel();
    config.BuildModel();
    EXPECT_FALSE(config.TreeIncomplete());
}

TEST_F(EMapConfigTest, ACmsThatOverAnnouncesOrIgnoresStartRowEndsEveryPagedLoadAsIncomplete) {
    for (int i = 0; i < 45; ++i) organisation->AddArea({"S" + std::to_string(i), "Sub", "1000", ""});
    for (int i = 0; i < 250; ++i) organisation->AddDomain({"D" + std::to_string(i), "Domain", "1000", 1, 1}, "1", "r");
    store.AddMap(GroundFloor());
    Init();
    ASSERT_FALSE(config.TreeIncomplete());

    // Areas: 45 rows, then an empty page where 2,000,000,000 were announced.
    sim.SetPagingFault("GetDefenceArea", {"count", 2000000000LL, false});
    sim.ClearRequests();
    EXPECT_EQ(config.LoadPages(TopArea().info.nodeId, kPageAreas), 0);
    // Pages go on from the rows received: the fourth asks from row 45.
    EXPECT_EQ(StartRows("GetDefenceArea"), (std::vector<std::string>{"0/20", "20/20", "40/20", "45/20"}));
    EXPECT_EQ(TopArea().children.size(), 45u);
    EXPECT_TRUE(config.TreeIncomplete());

    // The same first page for every startRow brings nothing new on the second.
    struct Case {
        const char* type;
        MapPageKind kind;
        bool ofTheMap;
    };
    // The order matters: the map case runs first and appends map 7, and the next two cases find it
    // as the last child of the top area.
    const Case cases[] = {
        {"GetDefenceMap", kPageMaps, false}, {"GetDefenceGu", kPageGus, true}, {"GetMapHref", kPageHotspots, true}};
    for (const Case& c : cases) {
        // With the last value true the simulator ignores startRow and repeats its first page, so a
        // loader that trusted the count would ask on and on.
        sim.SetPagingFault(c.type, {"count", INT_MAX, true});
        sim.ClearRequests();
        // Taken before the load, so the check below shows that the repeated page added its one row
        // once, not twice.
        const size_t elements = config.elements.size();
        const uint32_t node = c.ofTheMap ? TopArea().children.back()->info.nodeId : TopArea().info.nodeId;
        config.LoadPages(node, c.kind);
        EXPECT_EQ(sim.RequestsOfType(c.type).size(), 2u) << c.type;
        if (c.ofTheMap) EXPECT_EQ(config.elements.size(), elements + 1) << c.type;
    }

    // Child domains: 250 announced as 2,000,000,000, startRow ignored.
    sim.SetPagingFault("GetChildDomain", {"count", 2000000000LL, true});
    config.FreeModel();
    sim.ClearRequests();
    config.BuildModel();
    EXPECT_EQ(StartRows("GetChildDomain"), (std::vector<std::string>{"0/100", "100/100"}));
    // The first page of 100 domains plus the top area; the repeated second page added nothing.
    EXPECT_EQ(config.Root()->children.size(), 101u);
    EXPECT_TRUE(config.TreeIncomplete());
}

// A level read on a worker's object, as the map manager does: a CMS that
// over-announces with new ids on every page is cut at the level's cap and
// says so; the model takes the level only while it is the one it was read
// for; a load no longer wanted asks nothing more.
TEST_F(EMapConfigTest, ALevelReadApartStopsAtItsCapAndJoinsOnlyItsOwnModel) {
    // This sub-area takes one place in the level, which leaves 1,999 of the cap's 2,000 for maps.
    organisation->AddArea({"10", "Yard", "1000", "1"});
    Init();
    sim.SetHandler("GetDefenceMap", [](cmssim::CmsSimulator&, const cmssim::SimRequest& r) {
        return cmssim::EndlessPage(r, {"count", "maps", "map"}, [](cmssim::SimElement& row, long long id) {
            row.Add("id", id);
            row.Add("name", "Map " + std::to_string(id));
            row.Add("location", "/maps/m.png");
        });
    });
    // A copy, so it stays usable after the model it came from has been freed further down.
    const MapNodeInfo area = TopArea().info;
    CEMapConfig reader;
    // The reader gets no Init of its own: attaching lends it the session of config, as the
    // session-9 check shows. The null second argument means no stop condition.
    reader.AttachForLists(config, nullptr);
    sim.ClearRequests();
    const MapLevel level = reader.ReadLevel(area, false);
    ASSERT_EQ(level.children.size(), static_cast<size_t>(kMapLevelCap));
    EXPECT_EQ(Field(level.children[0].name, sizeof level.children[0].name), "Yard");
    EXPECT_EQ(level.children[1].kind, kMapNodeMap);
    EXPECT_EQ(level.children[1].objectId, 100000);
    EXPECT_EQ(level.outcome.held, kMapLevelCap);
    // One area plus the INT_MAX maps announced. The sum does not fit an int, hence the long long
    // literal.
    EXPECT_EQ(level.outcome.announced, 1LL + INT_MAX);
    EXPECT_TRUE(level.outcome.cut);
    EXPECT_EQ(sim.RequestsOfType("GetDefenceMap").size(), 100u) << "1,999 maps, 20 a page";
    EXPECT_EQ(sim.RequestsOfType("GetDefenceMap").front().message.Field("sessionId"), "session-9");

    // A level read for an earlier model is dropped; its own model takes it once.
    const uint64_t model = config.ModelSerial();
    config.FreeModel();
    config.BuildModel();
    // The node id belongs to the new model and is valid, so it is the old serial alone that makes
    // the model refuse the level.
    EXPECT_FALSE(config.AdoptLevel(TopArea().info.nodeId, model, level));
    EXPECT_TRUE(TopArea().children.empty());
    EXPECT_TRUE(config.AdoptLevel(TopArea().info.nodeId, config.ModelSerial(), level));
    ASSERT_EQ(TopArea().children.size(), static_cast<size_t>(kMapLevelCap));
    // Nodes receive their id and parent link on adoption; a level read apart has just the plain
    // values.
    EXPECT_NE(TopArea().children[1]->info.nodeId, 0u);
    EXPECT_EQ(TopArea().children[1]->parent, &TopArea());
    // The cut travels with the level: the model that adopts it counts as incomplete too.
    EXPECT_TRUE(config.TreeIncomplete());
    EXPECT_FALSE(config.AdoptLevel(TopArea().info.nodeId, config.ModelSerial(), level)) << "it has children";

    CEMapConfig stopped;
    // The condition is already true at the start, so the result is empty and marked incomplete
    // before a single request goes out. An empty complete level would look the same without that
    // mark.
    stopped.AttachForLists(config, [] { return true; });
    sim.ClearRequests();
    const MapLevel none = stopped.ReadLevel(area, false);
    EXPECT_TRUE(none.children.empty());
    EXPECT_TRUE(none.outcome.incomplete);
    EXPECT_TRUE(sim.Requests().empty());
}

// A map's elements read apart, as the map manager does when a map opens: a
// CMS that over-announces channels or hot spots with new ids on every page is
// cut at the map's cap (both lists together) and says so; a load no longer
// wanted asks nothing.
TEST_F(EMapConfigTest, AMapsElementsReadApartStopAtTheMapsCap) {
    cmssim::SimMap doors = GroundFloor();
    doors.id = 8;
    // Both hot spots lead to map 9 and differ in place, so the target id alone cannot serve as the
    // key for spotting repeated rows.
    doors.hotspots.push_back({9, "Upstairs too", "/maps/up.png", 0.1, 0.1});
    store.AddMap(GroundFloor());
    store.AddMap(doors);
    Init();
    ASSERT_EQ(config.LoadPages(TopArea().info.nodeId, kPageMaps), 0);
    ASSERT_EQ(TopArea().children.size(), 2u);
    const MapNodeInfo map = TopArea().children[0]->info;

    // Two hot spots to the same map at two places are two elements; the whole map is read.
    CEMapConfig whole;
    whole.AttachForLists(config, nullptr);
    const MapElementList doorList = whole.ReadElements(TopArea().children[1]->info);
    EXPECT_EQ(doorList.elements.size(), 3u);
    EXPECT_FALSE(doorList.outcome.incomplete);
    EXPECT_EQ(sim.RequestsOfType("GetMapHref").back().message.Field("mapId"), "8");

    struct Case {
        const char* endless;
        size_t channels;  // of the cap's elements
        size_t channelPages;
        size_t hotspotPages;
        long long announced;
    };
    // The cap is 4,000 elements at 20 a page. With one channel held, 3,999 hot spots still need
    // 200 pages, the last one used in part.
    const Case cases[] = {
        // One channel, then hot spots up to the cap.
        {"GetMapHref", 1, 1, 200, 1LL + INT_MAX},
        // 200 pages of 20 channels fill the cap: the hot spots are not asked.
        {"GetDefenceGu", static_cast<size_t>(kMapElementCap), 200, 0, INT_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.endless);
        const bool channels = std::string(c.endless) == "GetDefenceGu";
        // The flag is captured by value because the simulator keeps the handler after this loop
        // pass; the GetMapHref handler of the first case is still installed during the second.
        sim.SetHandler(c.endless, [channels](cmssim::CmsSimulator&, const cmssim::SimRequest& r) {
            return cmssim::EndlessPage(r, {"count", channels ? "guList" : "hrefMaps", channels ? "gu" : "href"},
                                       [channels](cmssim::SimElement& row, long long id) {
                                           const std::string text = std::to_string(id);
                                           row.Add(channels ? "guId" : "id", text);
                                           // Type 0 makes the rows cameras, which the kPlaceVideo
                                           // check below relies on. The rows carry the fields of
                                           // both lists so that one handler can serve either
                                           // request.
                                           row.Add("guType", 0);
                                           row.Add("guName", "Camera " + text);
                                           row.Add("name", "To map " + text);
                                           row.Add("guDomain", "1000");
                                           row.Add("location", "/maps/m.png");
                                           row.Add("coordinateX", "0.5");
                                           row.Add("coordinateY", "0.25");
                                       });
        });
        CEMapConfig reader;
        reader.AttachForLists(config, nullptr);
        sim.ClearRequests();
        const MapElementList list = reader.ReadElements(map);
        ASSERT_EQ(list.elements.size(), static_cast<size_t>(kMapElementCap));
        EXPECT_EQ(list.elements[c.channels - 1].kind, kPlaceVideo);
        // Checks the border between the two lists. When channels fill the cap there is no element
        // at this index, so the guard prevents reading past the end.
        if (c.channels < list.elements.size()) EXPECT_EQ(list.elements[c.channels].kind, kPlaceHotspot);
        EXPECT_EQ(list.elements.back().mapNodeId, map.nodeId) << "the map's own node";
        EXPECT_EQ(list.outcome.held, kMapElementCap);
        EXPECT_EQ(list.outcome.announced, c.announced);
        EXPECT_TRUE(list.outcome.cut);
        EXPECT_TRUE(list.outcome.incomplete);
        EXPECT_TRUE(list.channelsAnnounced);
        EXPECT_EQ(sim.RequestsOfType("GetDefenceGu").size(), c.channelPages);
        // Zero in the channel case: a full list ends the reading before the second request type
        // begins.
        EXPECT_EQ(sim.RequestsOfType("GetMapHref").size(), c.hotspotPages);
        EXPECT_EQ(sim.RequestsOfType("GetDefenceGu").front().message.Field("mapId"), "7");
    }

    CEMapConfig stopped;
    stopped.AttachForLists(config, [] { return true; });
    sim.ClearRequests();
    const MapElementList none = stopped.ReadElements(map);
    EXPECT_TRUE(none.elements.empty());
    EXPECT_TRUE(none.outcome.incomplete);
    EXPECT_TRUE(sim.Requests().empty());
}

TEST_F(EMapConfigTest, WithoutACommandNothingIsAsked) {
    // The root and the top area come from the values passed in, so the tree exists without a
    // connection, while loading pages reports -1.
    config.Init({nullptr, "s", "1000", "Home", "1", "Root area", ""});
    ASSERT_NE(config.Root(), nullptr);
    EXPECT_EQ(config.LoadPages(TopArea().info.nodeId, kPageAreas), -1);
    EXPECT_TRUE(sim.Requests().empty());
}

TEST_F(EMapConfigTest, AlarmLinkNoticesBecomeRecordsBoundedByTheirSlots) {
    Init();
    // Longer than the 32-byte field it goes into, so the record should hold 31 characters and a
    // terminator.
    const std::string longGu(50, 'G');
    cmssim::SimAlarmLink full;
    full.guId = "PU00000000000001-AV-0-01";
    full.guName = "Gate";
    full.defenceId = "1";
    full.defenceName = "Root area";
    full.mapId = 7;
    full.mapName = "Ground";
    full.alarmType = 9;
    full.domainId = "1000";
    // Six linked entries against the record's four slots, with map ids counting up from 7, so the
    // fourth slot must hold map 10.
    for (int i = 0; i < 6; ++i)
        full.linked.push_back({i == 0 ? longGu : "GU-" + std::to_string(i), "L", 7 + i, "M", i});
    cmssim::SimAlarmLink fewer = full;
    // Announces two entries while six are still listed, which separates the announced number from
    // the number of slots filled.
    fewer.countAttribute = 2;
    cmssim::SimAlarmLink withoutLinkage = full;
    withoutLinkage.linked.clear();
    cmssim::SimMessage withoutDomain = cmssim::SimEMapStore::AlarmLinkMessage(full);
    withoutDomain.Fields().RemoveChild("domainId");
    cmssim::SimMessage noLinkage = cmssim::SimEMapStore::AlarmLinkMessage(withoutLinkage);
    noLinkage.Fields().RemoveChild("linkage");

    // Sent first on purpose of order: were it turned into a record, it would arrive ahead of the
    // other three and upset the count or the first comparison.
    ASSERT_EQ(sim.Push(withoutDomain), 1);  // dropped
    ASSERT_EQ(store.Push(full), 1);
    ASSERT_EQ(store.Push(fewer), 1);
    ASSERT_EQ(sim.Push(noLinkage), 1);
    // The notices arrive on the command thread, so the test waits before it looks, and it then
    // holds the lock for the remaining checks.
    ASSERT_TRUE(config.WaitForLinks(3));
    std::lock_guard<std::mutex> lock(config.linkMutex);
    ASSERT_EQ(config.links.size(), 3u);

    struct Expected {
        int linkCount;
        int filled;
        int usable;
    };
    // Columns are announced, filled and usable. The usable number is the smaller of the first two:
    // six announced with four slots give 4, two announced with four filled give 2.
    const Expected expected[] = {{6, 4, 4}, {2, 4, 2}, {0, 0, 0}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const AlarmLinkRecord& record = config.links[i];
        EXPECT_EQ(record.linkCount, expected[i].linkCount);
        EXPECT_EQ(record.linksFilled, expected[i].filled);
        EXPECT_EQ(UsableLinkEntries(record), expected[i].usable);
        EXPECT_EQ(Field(record.guId, sizeof record.guId), "PU00000000000001-AV-0-01");
        EXPECT_EQ(record.mapId, 7);
        EXPECT_EQ(record.alarmType, 9);
        EXPECT_EQ(Field(record.domainId, sizeof record.domainId), "1000");
        EXPECT_NE(record.tick, 0xFFFFFFFFu);
    }
    const AlarmLinkEntry& first = config.links[0].links[0];
    EXPECT_EQ(Field(first.guId, sizeof first.guId), longGu.substr(0, 31));  // cut, and terminated
    EXPECT_EQ(first.guId[31], '\0');
    EXPECT_EQ(config.links[0].links[3].mapId, 10);
    // The entries carry the same tick as their record, so a link can be dated without going back
    // to it.
    EXPECT_EQ(config.links[0].links[3].tick, config.links[0].tick);
}

}  // namespace

namespace {

TEST_F(EMapConfigTest, ModelsComeAndGoWhileNoticesPour) {
    // Atomic because the pushing thread reads it while the test thread sets it.
    std::atomic<bool> stop{false};
    std::thread pusher([&] {
        cmssim::SimAlarmLink link;
        link.guId = "PU00000000000001-AV-0-01";
        link.domainId = "1000";
        link.linked.push_back({"PU00000000000001-AV-0-02", "B", 7, "M", 1});
        while (!stop) {
            store.Push(link);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    size_t seen = 0;
    for (int round = 0; round < 200; ++round) {
        // The fixture's own model is not initialised in this test, so the models made here are the
        // ones receiving the notices, one after another on the shared channel.
        auto model = std::make_unique<RecordingConfig>();
        model->SetLoginUser("operator");
        model->Init({channel, "s", "1000", "Home", "1", "Root area", ""});
        // Every twentieth round waits for a record, so the final count does not depend on timing;
        // the other rounds may destroy the model at any moment of a delivery.
        if (round % 20 == 0) model->WaitForLinks(1);
        // Declared after the model and so released before it is destroyed. Otherwise the
        // destructor could wait for a handler that is itself waiting for this mutex.
        std::lock_guard<std::mutex> lock(model->linkMutex);
        seen += model->links.size();
    }  // each goes while its handler may be running: Unsubscribe waits for it
    // Must be set before the join, since the pushing loop has no other way to end.
    stop = true;
    pusher.join();
    EXPECT_GT(seen, 0u);
}

}  // namespace
