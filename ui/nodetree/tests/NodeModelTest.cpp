// The node model against the simulated CMS: paging, merged devices, child
// domains and their routes, query modes, removal and state notices, and
// answers that lack what the model needs.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "common/StringUtil.h"
#include "nodetree/models/CManageNodeTreeWnd.h"
#include "nodetree/tests/NodeTreeTestSupport.h"
#include "platform/ui/testing/QtTestEnvironment.h"

using cmssim::CmsSimulator;
using cmssim::SimMessage;

namespace {

// Stands in for a tree window: rebuilds by reading the root, records notices.
class RecordingWindow : public INodeModelListener {
public:
    explicit RecordingWindow(CManageNodeTreeWnd* model) : m_model(model) {}
    // Reading the root is what makes the model build it when there is none, so this call sets off
    // the first queries, just as in a real window.
    void OnNodeTreeRebuild() override {
        ++rebuilds;
        root = m_model->GetRoot();
    }
    void OnNodeChanged(const NodeInfo& node) override { changed.push_back(TextFromField(node.id, 32)); }
    void OnNodeRemoved(const NodeInfo& node) override {
        // The node is still whole when the notice comes.
        removed.push_back(TextFromField(node.id, 32));
        // Looks the node up during the notice. If the model dropped the node or its children
        // before telling the windows, the lookup would fail or the recorded value would be false.
        removedHadChildren.push_back(m_model->FindById(node.nodeId)->firstChild != nullptr);
    }

    int rebuilds = 0;
    NodeInfo root{};
    std::vector<std::string> changed;
    std::vector<std::string> removed;
    std::vector<bool> removedHadChildren;

private:
    CManageNodeTreeWnd* m_model;
};

class NodeModelTest : public OrganisationFixture {
protected:
    // The window is detached first, so the model keeps no pointer to it. Releasing the reference
    // then destroys the model when it was the last one, which gives the next test an empty one.
    void TearDown() override {
        if (model) {
            model->RemoveWindow(&window);
            model->Release();
        }
        OrganisationFixture::TearDown();
    }
    // Serves the organisation and opens the session as a tree window does.
    void Open(int queryMode = 0) {
        Serve();
        StartSession(queryMode);
    }
    // Kept apart from Open so that a test can change the simulator's answers between serving the
    // organisation and the first query.
    void StartSession(int queryMode = 0) {
        model->SetQueryMode(queryMode);
        // The names go in before InitSession, because the rebuild it sets off already sends the
        // user name and shows the domain name.
        model->SetText(1, "admin");
        model->SetText(2, kDomain);
        model->SetText(3, "Head office");
        model->AddWindow(&window);
        model->InitSession(command, "session-1", "1", "Root area", &window);
        // Expands the root area, so the top-level areas of a test exist as nodes. Each start thus
        // sends two area requests: the probe for the root area and this list.
        if (model->Root() && model->Root()->firstChild) model->LoadSubAreas(model->Root()->firstChild->info);
    }
    // May return null. Child domains need the second argument, as their nodes carry their own id
    // as the domain.
    ModelNode* Node(const char* id, const char* domain = kDomain) { return model->FindNode(domain, id); }
    std::vector<std::string> ChildIds(const ModelNode* node) {
        std::vector<std::string> ids;
        for (const ModelNode* child = node ? node->firstChild : nullptr; child; child = child->next) {
            ids.push_back(TextFromField(child->info.id, 32));
        }
        return ids;
    }
    size_t ChildCount(const ModelNode* node) { return ChildIds(node).size(); }

    // Must be declared before window, whose initialiser reads it. GetInstance adds the reference
    // that TearDown gives back.
    CManageNodeTreeWnd* model = CManageNodeTreeWnd::GetInstance();
    RecordingWindow window{model};
};

TEST_F(NodeModelTest, BuildsRootWithRootAreaAndChildDomains) {
    organisation->AddDomain({"2000", "Branch", kDomain, 1, 1}, "1", "Branch root");
    // Authorised but not connected, so this domain has to come out with state 0 while the one
    // above gets 1.
    organisation->AddDomain({"2100", "Closed branch", kDomain, 1, 0}, "1", "Closed root");
    Open();
    EXPECT_EQ(window.rebuilds, 1);
    // The unary plus hands gtest a copy of the value instead of a reference to the record's field.
    EXPECT_EQ(+window.root.nodeId, 1);
    EXPECT_EQ(+window.root.kind, kNodeDomain);
    EXPECT_EQ(+window.root.state, 1);
    EXPECT_STREQ(window.root.name, "Head office");
    EXPECT_EQ(+window.root.childrenLoaded, 1);
    const ModelNode* root = model->Root();
    ASSERT_NE(root->firstChild, nullptr);
    EXPECT_EQ(+root->firstChild->info.kind, kNodeArea);
    EXPECT_STREQ(root->firstChild->info.name, "Root area");
    // The root area comes first and the child domains follow; StartSession relies on this when it
    // takes the first child as the root area.
    EXPECT_EQ(ChildIds(root), (std::vector<std::string>{"1", "2000", "2100"}));
    EXPECT_EQ(+Node("2000", "2000")->info.state, 1);
    EXPECT_EQ(+Node("2100", "2100")->info.state, 0);
    EXPECT_EQ(+Node("2000", "2000")->info.routeCount, 1);
    // The root-area probe of our own domain carries no routing element.
    EXPECT_EQ(Fields("GetAllArea", "areaId")[0], "-1");
    EXPECT_EQ(Fields("GetAllArea", "domainNode")[0], "<none>");
    // Comparing the whole list also checks that two domains took a single request.
    EXPECT_EQ(Fields("GetChildDomain", "username"), std::vector<std::string>{"admin"});
}

TEST_F(NodeModelTest, PagesAreasAndMergesDevicesSplitAcrossPages) {
    organisation->AddArea({"10", "Big area", kDomain, ""});
    for (int i = 0; i < 230; ++i) organisation->AddArea({"S" + std::to_string(i), "Sub", kDomain, "10"});
    // Channel rows are what fills the pages: 60 + 150 + 5 = 215. The first page ends with 40
    // channels of the second device, the next holds 100 of them, and the last has its remaining 10
    // and the 5 of the third device.
    organisation->AddDevice(Device("PU00000000000001", "10", 60));
    organisation->AddDevice(Device("PU00000000000002", "10", 150));  // rows 60..209: over two pages
    organisation->AddDevice(Device("PU00000000000003", "10", 5));
    Open();
    ModelNode* area = Node("10");
    ASSERT_NE(area, nullptr);
    model->LoadSubAreas(area->info);
    // The first two zeros come from Open, the probe and the root area's list. The rest is this
    // load: 230 areas in pages of 100, 100 and 30.
    EXPECT_EQ(Fields("GetAllArea", "startRow"), (std::vector<std::string>{"0", "0", "0", "100", "200"}));
    model->ListChildren(area->info.nodeId, false);
    EXPECT_EQ(Fields("GetDeviceList", "startRow"), (std::vector<std::string>{"0", "100", "200"}));
    std::vector<std::string> ids = ChildIds(area);
    // 230 sub-areas and three devices. A device that was not merged across pages would appear more
    // than once and raise the count.
    ASSERT_EQ(ids.size(), 233u);
    EXPECT_EQ(ids[229], "S229");
    EXPECT_EQ(std::vector<std::string>(ids.end() - 3, ids.end()),
              (std::vector<std::string>{"PU00000000000001", "PU00000000000002", "PU00000000000003"}));
    EXPECT_EQ(ChildCount(Node("PU00000000000002")), 150u);
    const ModelNode* channel = Node("PU00000000000002-AV-0-07");
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(+channel->info.guNum, 7);
    EXPECT_EQ(+Node("PU00000000000002")->info.childrenLoaded, 1);
    // A second listing fetches nothing more.
    model->ListChildren(area->info.nodeId, false);
    EXPECT_EQ(Count("GetDeviceList"), 3u);
    // Query mode 0 never asks for channels on their own.
    model->ListChildren(Node("PU00000000000001")->info.nodeId, true);
    EXPECT_EQ(Count("GetGuList"), 0u);
}

TEST_F(NodeModelTest, ACmsThatOverAnnouncesOrIgnoresStartRowStopsEveryList) {
    organisation->AddArea({"10", "Big area", kDomain, ""});
    for (int i = 0; i < 230; ++i) organisation->AddArea({"S" + std::to_string(i), "Sub", kDomain, "10"});
    for (int i = 0; i < 150; ++i) organisation->AddDomain({"D" + std::to_string(i), "Branch", kDomain, 1, 1}, "1", "r");
    organisation->AddDevice(Device("PU00000000000001", "10", 60));
    // Child domains, startRow ignored: 100 domains once, then a page with nothing new.
    sim.SetPagingFault("GetChildDomain", {"count", 2000000000LL, true});
    Open();
    EXPECT_EQ(Count("GetChildDomain"), 2u);
    // The root area plus the first 100 domains. The other 50 cannot be reached while startRow is
    // ignored, and no domain appears twice.
    EXPECT_EQ(ChildCount(model->Root()), 101u);
    ModelNode* area = Node("10");
    ASSERT_NE(area, nullptr);

    // The same 100 areas for every startRow: the second page brings nothing new.
    sim.SetPagingFault("GetAllArea", {"count", 2000000000LL, true});
    // Drops the requests sent by Open, so the list below holds those of this load alone.
    sim.ClearRequests();
    model->LoadSubAreas(area->info);
    EXPECT_EQ(Fields("GetAllArea", "startRow"), (std::vector<std::string>{"0", "100"}));
    EXPECT_EQ(ChildCount(area), 100u);

    // 60 rows of devices, then an empty page where INT_MAX were announced.
    sim.SetPagingFault("GetDeviceList", {"count", INT_MAX, false});
    sim.ClearRequests();
    model->ListChildren(area->info.nodeId, false);
    // The second request starts at row 60 and not at 100, because the walk moves on by the rows it
    // received and not by the page size.
    EXPECT_EQ(Fields("GetDeviceList", "startRow"), (std::vector<std::string>{"0", "60"}));
    EXPECT_EQ(ChildCount(Node("PU00000000000001")), 60u);
}

TEST_F(NodeModelTest, ChildDomainsCarryTheirRouteTwoLevelsDeep) {
    organisation->AddDomain({"2000", "Branch", kDomain, 1, 1}, "21", "Branch root");
    organisation->AddDomain({"3000", "Sub-branch", "2000", 1, 1}, "31", "Sub root");
    organisation->AddDomain({"4000", "Outpost", "3000", 1, 1}, "41", "Outpost root");
    organisation->AddArea({"42", "Outpost yard", "4000", "41"});
    Open();
    // The order matters: each domain's node appears only when its parent is loaded, and Node would
    // return null for one asked too early.
    model->LoadDomain(Node("2000", "2000")->info);
    model->LoadDomain(Node("3000", "3000")->info);
    model->LoadDomain(Node("4000", "4000")->info);
    const ModelNode* outpost = Node("4000", "4000");
    ASSERT_NE(outpost, nullptr);
    // The outpost is three levels down, but the route holds two entries, so it keeps its parent's
    // route unchanged.
    EXPECT_EQ(+outpost->info.routeCount, 2);
    EXPECT_STREQ(outpost->info.route[0], "2000");
    EXPECT_STREQ(outpost->info.route[1], "3000");
    const ModelNode* outpostRoot = outpost->firstChild;
    ASSERT_NE(outpostRoot, nullptr);
    EXPECT_STREQ(outpostRoot->info.id, "41");
    EXPECT_STREQ(outpostRoot->info.name, "Outpost root");
    // The area under the domain needs the route as well, since its own requests are built from the
    // area's record.
    EXPECT_EQ(+outpostRoot->info.routeCount, 2);

    sim.ClearRequests();
    model->LoadSubAreas(outpostRoot->info);
    std::vector<cmssim::SimRequest> requests = sim.RequestsOfType("GetAllArea");
    // One page suffices for one area; more requests would mean the walk asked on after the list
    // was complete.
    ASSERT_EQ(requests.size(), 1u);
    const cmssim::SimElement* route = requests[0].message.Fields().Child("domainNode");
    ASSERT_NE(route, nullptr);
    EXPECT_EQ(route->Attribute("count").value_or(""), "2");
    ASSERT_EQ(route->Children().size(), 2u);
    EXPECT_EQ(route->Children()[0].Text(), "2000");
    EXPECT_EQ(route->Children()[1].Text(), "3000");
    // The third level is missing from the route and is named here instead, so route and domainId
    // together tell the CMS where to look.
    EXPECT_EQ(requests[0].message.Field("domainId").value_or(""), "4000");
    EXPECT_EQ(ChildIds(outpostRoot), std::vector<std::string>{"42"});
}

TEST_F(NodeModelTest, QueryModeOneFetchesChannelsPerDeviceOnlineFirst) {
    organisation->AddArea({"10", "Hall", kDomain, ""});
    organisation->AddDevice(Device("PU00000000000001", "10", 130));
    // The last argument is the device's state: this one is offline.
    organisation->AddDevice(Device("PU00000000000002", "10", 3, 0));
    Open(1);
    ModelNode* area = Node("10", "");  // query mode 1 leaves sub-areas without a domain
    ASSERT_NE(area, nullptr);
    model->ListChildren(area->info.nodeId, false);
    // A single request without a route. The page reports its two new devices as rows, as no
    // channels come with them in this mode.
    EXPECT_EQ(Fields("GetDeviceList", "domainNode"), std::vector<std::string>{"<none>"});
    // Found under our domain although its area has none, because a device takes its domain id from
    // its own row.
    EXPECT_EQ(ChildCount(Node("PU00000000000001")), 0u);

    model->ListChildren(Node("PU00000000000002")->info.nodeId, false);
    EXPECT_EQ(Count("GetGuList"), 0u) << "an offline device is not asked for without expandOffline";
    model->ListChildren(Node("PU00000000000001")->info.nodeId, false);
    // 130 channels take two pages, 100 and 30.
    EXPECT_EQ(Fields("GetGuList", "startRow"), (std::vector<std::string>{"0", "100"}));
    EXPECT_EQ(ChildCount(Node("PU00000000000001")), 130u);
    model->ListChildren(Node("PU00000000000002")->info.nodeId, true);
    EXPECT_EQ(ChildCount(Node("PU00000000000002")), 3u);
    // Two pages for the online device and one for the offline device once it is allowed.
    EXPECT_EQ(Count("GetGuList"), 3u);
}

TEST_F(NodeModelTest, StateChangesAndRemovalsReachActiveWindowsOnly) {
    organisation->AddDomain({"2000", "Branch", kDomain, 1, 1}, "21", "Branch root");
    organisation->AddArea({"10", "Hall", kDomain, ""});
    organisation->AddDevice(Device("PU00000000000001", "10", 2));
    Open();
    model->ListChildren(Node("10")->info.nodeId, false);

    NodeInfo out{};
    // The device is online already, so the call returns 0 and no window is told; 1 means that
    // something changed.
    EXPECT_EQ(model->SetNodeState("PU00000000000001", kDomain, 1, &out), 0) << "unchanged state";
    EXPECT_TRUE(window.changed.empty());
    EXPECT_EQ(model->SetNodeState("PU00000000000001", kDomain, 0, &out), 1);
    EXPECT_EQ(+out.state, 0);
    EXPECT_EQ(window.changed, std::vector<std::string>{"PU00000000000001"});
    EXPECT_EQ(model->SetNodeState("nope", kDomain, 0, &out), 0);

    // Only the id, the domain and the new state are filled in. The model finds the node by the
    // first two and writes the full record back.
    NodeInfo update{};
    CopyTextToField(update.id, sizeof update.id, "PU00000000000001");
    CopyTextToField(update.domainId, sizeof update.domainId, kDomain);
    update.state = 1;
    EXPECT_EQ(model->UpdateNodeState(&update), 1);
    EXPECT_STREQ(update.name, "Device PU00000000000001") << "the whole record comes back";

    // A device goes with its channels.
    const size_t before = model->NodeCount();
    EXPECT_EQ(model->RemoveNode("PU00000000000001", kDomain, &out), 1);
    EXPECT_EQ(model->NodeCount(), before - 3);
    EXPECT_EQ(Node("PU00000000000001-AV-0-01"), nullptr);
    // A domain stays, offline and empty, and is not fetched again.
    model->LoadDomain(Node("2000", "2000")->info);
    EXPECT_EQ(model->RemoveNode("2000", "2000", nullptr), 1);
    const ModelNode* domain = Node("2000", "2000");
    ASSERT_NE(domain, nullptr);
    EXPECT_EQ(+domain->info.state, 0);
    EXPECT_EQ(domain->firstChild, nullptr);
    // Still marked as loaded, so expanding the emptied domain does not send a request.
    EXPECT_EQ(+domain->info.childrenLoaded, 1);
    EXPECT_EQ(window.removed, (std::vector<std::string>{"PU00000000000001", "2000"}));
    EXPECT_EQ(window.removedHadChildren, (std::vector<bool>{true, true}));
    // Id and domain must both match. The domain node still exists, so only the wrong domain makes
    // this return 0.
    EXPECT_EQ(model->RemoveNode("2000", "wrong domain", nullptr), 0);

    // After ClearNodes the window is inactive until it is rebuilt.
    model->ClearNodes();
    EXPECT_EQ(model->Root(), nullptr);
    // Builds the nodes again without a rebuild notice, so the window does not become active
    // through this call.
    model->GetRoot();
    model->LoadSubAreas(model->Root()->firstChild->info);
    model->ListChildren(Node("10")->info.nodeId, false);
    model->SetNodeState("PU00000000000001", kDomain, 0, nullptr);
    // Still the two notices from before, one from SetNodeState and one from UpdateNodeState,
    // although the state did change in the model.
    EXPECT_EQ(window.changed.size(), 2u);
    // Tells the windows to rebuild and makes them active again. The nodes are new, so the branches
    // below have to be expanded once more before the device can be found.
    model->Reload();
    EXPECT_EQ(window.rebuilds, 2);
    model->LoadSubAreas(model->Root()->firstChild->info);
    model->ListChildren(Node("10")->info.nodeId, false);
    model->SetNodeState("PU00000000000001", kDomain, 0, nullptr);
    EXPECT_EQ(window.changed.size(), 3u);
}

TEST_F(NodeModelTest, TransportDefaultsAndChannelPaths) {
    organisation->AddArea({"10", "Hall", kDomain, ""});
    organisation->AddDevice(Device("PU00000000000001", "10", 2));
    // A device without video channels plus one alarm input, to tell apart what applies to video
    // channels only.
    cmssim::SimDevice alarms = Device("PU00000000000002", "10", 0);
    alarms.channels.push_back({"PU00000000000002-AI-0-01", "Door", 1, 0, 0});
    organisation->AddDevice(alarms);
    Open();
    const ModelNode* area = Node("10");
    model->ListChildren(area->info.nodeId, false);
    // The id -1 stands for no single node but applies the value across the tree, to the video
    // channels.
    model->SetTransport(-1, 2);
    model->SetStreamLevel(Node("PU00000000000001")->info.nodeId, 8);
    EXPECT_EQ(+Node("PU00000000000001-AV-0-01")->info.transport, 2);
    EXPECT_EQ(+Node("PU00000000000002-AI-0-01")->info.transport, 0) << "only video channels take the value";
    // The value for all channels leaves the devices alone, whereas a call with a device's own id,
    // as for the stream level, sets it on that device.
    EXPECT_EQ(+Node("PU00000000000001")->info.transport, 0);
    EXPECT_EQ(+Node("PU00000000000001")->info.streamLevel, 8);

    struct Seen {
        std::vector<std::string> ids, names;
    } seen;
    // A static local can be used in the callback without a capture, so the lambda can still
    // convert to a plain function pointer. It is set on each run, because seen lives only as long
    // as this test.
    static Seen* target = nullptr;
    target = &seen;
    model->EnumChannels(
        model->Root(),
        [](const NodeInfo*, const char* idPath, const char* namePath, int user1, int user2) {
            // The two user values must come through unchanged and in this order.
            EXPECT_EQ(user1, 7);
            EXPECT_EQ(user2, 9);
            target->ids.push_back(idPath);
            target->names.push_back(namePath);
        },
        7, 9);
    // Paths run from our domain through areas and device to the channel, joined by backslashes.
    // The alarm input is not listed, so only the two video channels appear.
    EXPECT_EQ(seen.ids, (std::vector<std::string>{"1000\\1\\10\\PU00000000000001\\PU00000000000001-AV-0-01",
                                                  "1000\\1\\10\\PU00000000000001\\PU00000000000001-AV-0-02"}));
    EXPECT_EQ(seen.names[0], "Head office\\Root area\\Hall\\Device PU00000000000001\\Camera 1");
}

// Answers to GetDeviceList that lack what the model needs.
struct MalformedCase {
    const char* label;
    const char* answer;                 // the answer's body
    std::vector<std::string> expected;  // ids below the area afterwards
};

// Inherits the fixture, so each case gets its own organisation, model and window.
class MalformedAnswerTest : public NodeModelTest, public ::testing::WithParamInterface<MalformedCase> {};

TEST_P(MalformedAnswerTest, TakesWhatIsWholeAndNothingElse) {
    organisation->AddArea({"10", "Hall", kDomain, ""});
    Open();
    std::optional<SimMessage> answer = SimMessage::Parse(GetParam().answer);
    ASSERT_TRUE(answer.has_value());
    // Replaces the answer only after Open and before the first device request, so the rest of the
    // tree is built from normal answers.
    sim.SetAnswer("GetDeviceList", *answer);
    ModelNode* area = Node("10");
    model->ListChildren(area->info.nodeId, false);
    std::vector<std::string> ids;
    // Lists each device followed by its channels, so {"P2", "G1"} means that G1 lies below P2 and
    // not beside it.
    for (const ModelNode* child = area->firstChild; child; child = child->next) {
        ids.push_back(TextFromField(child->info.id, 32));
        for (const ModelNode* gu = child->firstChild; gu; gu = gu->next) ids.push_back(TextFromField(gu->info.id, 32));
    }
    EXPECT_EQ(ids, GetParam().expected);
    EXPECT_EQ(+area->info.childrenLoaded, 1) << "a failed branch stays empty until the next reload";
    // Neither a failed page nor a page with fewer rows than announced is asked for again.
    EXPECT_EQ(Count("GetDeviceList"), 1u);
}

// Joins string literals, so both arguments must be literals. The common fields are always present,
// which leaves the state and the channel list as the parts a case can vary.
#define DEVICE(id, extra) \
    "<device><puId>" id "</puId><puName>n</puName><domainId>1000</domainId><puType>1</puType>" extra "</device>"

// When the result code or the count is missing or bad, the whole answer is dropped, even though P1
// itself is complete. When a single row lacks a field, only that row is dropped and its neighbours
// stay: P2 without P1, or G2 without G1.
const MalformedCase kMalformed[] = {
    {"error result",
     "<message type='GetDeviceListResponse'><resultCode>5</resultCode><count>1</count><deviceList>" DEVICE(
         "P1", "<puState>1</puState>") "</deviceList></message>",
     {}},
    {"no result code",
     "<message type='GetDeviceListResponse'><count>1</count><deviceList>" DEVICE(
         "P1", "<puState>1</puState>") "</deviceList></message>",
     {}},
    {"no count",
     "<message type='GetDeviceListResponse'><resultCode>0</resultCode><deviceList>" DEVICE(
         "P1", "<puState>1</puState>") "</deviceList></message>",
     {}},
    {"device without state skipped",
     "<message type='GetDeviceListResponse'><resultCode>0</resultCode><count>1</count><deviceList>" DEVICE("P1", "")
         DEVICE("P2",
                "<puState>1</puState><guList><gu><guid>G1</guid><guName>g</guName><guType>0</guType><guAttributes>0</"
                "guAttributes></gu></guList>") "</deviceList></message>",
     {"P2", "G1"}},
    {"channel without attributes skipped",
     "<message type='GetDeviceListResponse'><resultCode>0</resultCode><count>1</count><deviceList>" DEVICE(
         "P1",
         "<puState>1</puState><guList><gu><guid>G1</guid><guName>g</guName><guType>0</guType></gu><gu><guid>G2</"
         "guid><guName>g</guName><guType>9</guType><guAttributes>1</guAttributes></gu></guList>") "</deviceList></"
                                                                                                  "message>",
     {"P1", "G2"}},
    {"result code not a number",
     "<message type='GetDeviceListResponse'><resultCode>x</resultCode><count>1</count><deviceList>" DEVICE(
         "P1", "<puState>1</puState>") "</deviceList></message>",
     {}},
    {"no device list",
     "<message type='GetDeviceListResponse'><resultCode>0</resultCode><count>3</count></message>",
     {}},
};

// Test names may hold only letters, digits and underscores, so "no count" becomes "no_count".
// Labels must still differ after this change, since gtest rejects duplicate names.
INSTANTIATE_TEST_SUITE_P(Answers, MalformedAnswerTest, ::testing::ValuesIn(kMalformed), [](const auto& info) {
    std::string name = info.param.label;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
});

TEST_F(NodeModelTest, LongNamesAreCutWithoutSplittingCharacters) {
    organisation->AddArea({"10", std::string(70, 'x'), kDomain, ""});
    std::string chinese;
    for (int i = 0; i < 30; ++i) chinese += "区";  // 3 bytes each
    organisation->AddArea({"11", chinese, kDomain, ""});
    Open();
    // The name field takes 63 bytes and the terminating zero, so 70 letters lose their last seven.
    EXPECT_EQ(std::strlen(Node("10")->info.name), 63u);
    // 30 characters are 90 bytes, of which 21 times 3 fit.
    EXPECT_EQ(std::strlen(Node("11")->info.name), 63u);  // 21 whole characters
}

TEST_F(NodeModelTest, FailedRootAreaQueryKeepsSessionValues) {
    Serve();
    SimMessage refusal("GetAllAreaResponse");
    refusal.Add("resultCode", 3);
    // Set before the session starts, so the very first area request, the probe for the root area,
    // is refused.
    sim.SetAnswer("GetAllArea", refusal);
    StartSession();
    const ModelNode* area = model->Root()->firstChild;
    // A refused probe leaves the area's record untouched, so the id and name given to InitSession
    // remain and the tree still has its root area.
    EXPECT_STREQ(area->info.id, "1");
    EXPECT_STREQ(area->info.name, "Root area");
}

}  // namespace
