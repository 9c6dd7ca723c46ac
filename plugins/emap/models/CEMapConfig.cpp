/*
 * Keeps the tree of domains, areas and maps of a CMS session and loads it page by page. Other
 * events run while a query waits, so the tree may be freed or rebuilt, or the object destroyed, in
 * the middle of a load. BuildModel, LoadDomain and WalkPages therefore carry node ids across a
 * wait, not pointers, and check m_lifetime and then m_modelSerial afterwards. ReadLevel and
 * ReadElements instead load into a scratch tree and return plain lists, and AdoptLevel hangs such
 * a level into a live tree. Alarm notices come in through a subscription and end in OnAlarmLink.
 */
#include "plugins/emap/models/CEMapConfig.h"

#include <cstdio>
#include <cstring>

#include "command/CmsDebugCopy.h"
#include "command/IZevoCommand.h"
#include "common/LogWrite.h"
#include "common/PageWalk.h"
#include "common/StringUtil.h"
#include "platform/Clock.h"
#include "platform/ProfileFile.h"
#include "plugins/emap/models/AlarmLinkNotice.h"
#include "plugins/emap/models/XmlFields.h"
#include "xml/IZXmlParser.h"

using emapxml::ChildText;
using emapxml::Put;
using emapxml::Text;

namespace {

MapTreeNode* FindIn(MapTreeNode& node, uint32_t nodeId) {
    if (node.info.nodeId == nodeId) return &node;
    for (const auto& child : node.children)
        if (MapTreeNode* found = FindIn(*child, nodeId)) return found;
    return nullptr;
}

// The domain is compared as well as the map id, so equal map ids in two domains are told apart.
const MapTreeNode* FindMapIn(const MapTreeNode& node, const std::string& domainId, int mapId) {
    if (node.info.kind == kMapNodeMap && node.info.objectId == mapId && Text(node.info.domainId) == domainId)
        return &node;
    for (const auto& child : node.children)
        if (const MapTreeNode* found = FindMapIn(*child, domainId, mapId)) return found;
    return nullptr;
}

}  // namespace

CEMapConfig::CEMapConfig() : m_parser(ZevoCreateParser()) {}

CEMapConfig::~CEMapConfig() {
    // The subscription holds this object as its user pointer, so it ends before anything is torn
    // down.
    StopAlarmLinks();
    FreeModel();
    if (m_parser) m_parser->Release();
}

void CEMapConfig::Init(const TableSession& session) {
    PrepareSession(session);
    BuildModel();
}

void CEMapConfig::InitRootOnly(const TableSession& session) {
    PrepareSession(session);
    BuildRoot();
}

// Takes over the session and login user only: no subscription is made, and there is no tree until
// a read builds its scratch one.
void CEMapConfig::AttachForLists(const CEMapConfig& from, std::function<bool()> stop) {
    m_session = from.m_session;
    m_loginUser = from.m_loginUser;
    m_stop = std::move(stop);
}

void CEMapConfig::PrepareSession(const TableSession& session) {
    FreeModel();
    m_session = session;
    if (m_loginUser.empty()) ReadLoginUser();
    // A failed Subscribe leaves the number negative, so the next session tries again; a working
    // subscription is kept and not doubled.
    if (m_subscription < 0 && m_session.command) {
        m_subscription = m_session.command->Subscribe("AlarmLinkMap", &CEMapConfig::OnAlarmLinkMap, this);
        // Remembered apart from m_session, which may hold another command by the time Unsubscribe
        // has to reach this one.
        if (m_subscription >= 0) m_subscribedOn = m_session.command;
    }
}

void CEMapConfig::StopAlarmLinks() {
    if (m_subscription >= 0 && m_subscribedOn) m_subscribedOn->Unsubscribe(m_subscription);
    m_subscription = -1;
    m_subscribedOn = nullptr;
}

void CEMapConfig::ReadLoginUser() {
    ProfileFile profile(DefaultProfilePath());
    m_loginUser = StrLeft(profile.GetString("CU_LOGIN", "LOGIN_USER"), 63);
}

// The new node already holds an id from the pool, so whoever discards it without hanging it into
// the tree must give the id back with FreeNodeIds. The parent pointer is left to the caller; only
// the domain's id and path are inherited.
std::unique_ptr<MapTreeNode> CEMapConfig::NewNode(int32_t kind, const MapTreeNode* inheritFrom) {
    auto node = std::make_unique<MapTreeNode>();
    node->info.nodeId = static_cast<uint32_t>(m_nodeIds.AllocId());
    node->info.kind = kind;
    if (inheritFrom) {
        std::memcpy(node->info.domainId, inheritFrom->info.domainId, sizeof node->info.domainId);
        std::memcpy(node->info.domainPath, inheritFrom->info.domainPath, sizeof node->info.domainPath);
    }
    return node;
}

void CEMapConfig::BuildRoot() {
    if (m_root) return;
    m_incomplete = false;
    m_root = NewNode(kMapNodeDomain, nullptr);
    m_root->info.active = 1;
    Put(m_root->info.name, AnsiToUtf8(m_session.domainName));
    Put(m_root->info.domainId, m_session.domainId);
}

// Fills the area with what the session knows before the CMS is asked, so a failed query still
// leaves a named node. An id that does not parse leaves objectId at its initial value.
std::unique_ptr<MapTreeNode> CEMapConfig::SessionTopArea(const MapTreeNode& root) {
    std::unique_ptr<MapTreeNode> area = NewNode(kMapNodeArea, &root);
    int rootAreaId = 0;
    if (std::sscanf(m_session.rootAreaId.c_str(), "%d", &rootAreaId) == 1) area->info.objectId = rootAreaId;
    Put(area->info.name, AnsiToUtf8(m_session.rootAreaName));
    return area;
}

void CEMapConfig::BuildModel() {
    if (m_root) return;
    BuildRoot();
    std::unique_ptr<MapTreeNode> area = SessionTopArea(*m_root);
    // Noted before the query: the id finds the root again, the serial tells whether it is still
    // the same tree, and the weak pointer whether this object still exists.
    const uint32_t rootId = m_root->info.nodeId;
    const uint64_t model = m_modelSerial;
    const std::weak_ptr<char> alive = m_lifetime;
    const bool read = QueryTopArea(*area);
    // With the object gone its id pool is gone too, so not even the area's ids can be given back.
    // This check has to come before any member is touched.
    if (alive.expired()) return;
    MapTreeNode* root = FindNodeOfModel(rootId, model);
    if (!root) {  // freed (and perhaps built anew) during the wait
        FreeNodeIds(*area);
        return;
    }
    // An unanswered query does not drop the area; it is hung in as the session described it and
    // the tree is marked incomplete.
    if (!read) m_incomplete = true;
    area->parent = root;
    root->children.push_back(std::move(area));
    LoadChildDomains(rootId, nullptr);
}

// Ids returned here may be given out again, so an id kept from a freed tree can later name a
// different node. FindNodeOfModel guards against that.
void CEMapConfig::FreeNodeIds(MapTreeNode& node) {
    for (const auto& child : node.children) FreeNodeIds(*child);
    m_nodeIds.FreeId(static_cast<int32_t>(node.info.nodeId));
}

void CEMapConfig::FreeModel() {
    if (!m_root) return;
    // Raised with every tree freed, so a load still waiting on the old one finds nothing when it
    // resumes.
    ++m_modelSerial;
    FreeNodeIds(*m_root);
    m_root.reset();
}

MapTreeNode* CEMapConfig::FindNode(uint32_t nodeId) const { return m_root ? FindIn(*m_root, nodeId) : nullptr; }

// A load begun at serial 4 gets null once FreeModel has made it 5, even if the rebuilt tree has a
// node with the same id.
MapTreeNode* CEMapConfig::FindNodeOfModel(uint32_t nodeId, uint64_t model) const {
    return model == m_modelSerial ? FindNode(nodeId) : nullptr;
}

long long CEMapConfig::LevelRoom(uint32_t nodeId) const {
    const MapTreeNode* node = FindNode(nodeId);
    return node ? kMapLevelCap - static_cast<long long>(node->children.size()) : 0;
}

int CEMapConfig::LoadPages(uint32_t nodeId, MapPageKind kind, PageWalkOutcome* outcome) {
    // Areas and maps share the node's level of the tree, and its cap.
    const bool level = kind == kPageAreas || kind == kPageMaps;
    return WalkPages(nodeId, kind, level ? LevelRoom(nodeId) : kMapElementCap, outcome);
}

// Returns 0 when the last total was above zero and otherwise -1, so an empty list and a failed one
// look alike; outcome tells them apart. Outcome is cleared first and stays so if the object or
// node disappears during a wait.
int CEMapConfig::WalkPages(uint32_t nodeId, MapPageKind kind, long long cap, PageWalkOutcome* outcome) {
    if (outcome) *outcome = PageWalkOutcome();
    if (!FindNode(nodeId)) return -1;
    const uint64_t model = m_modelSerial;
    const std::weak_ptr<char> alive = m_lifetime;
    // A full level is not queried at all, but counts as cut so that the shortfall shows.
    if (cap <= 0) {
        m_incomplete = true;
        if (outcome) outcome->incomplete = outcome->cut = true;
        return -1;
    }
    // The CMS's count never drives the pages alone, nor past the list's cap: see CPageWalk.
    CPageWalk walk(kPageRows, cap);
    long total = 0;
    bool ok = true;
    bool more = true;
    while (more) {
        // A load that is no longer wanted ends between pages, incomplete.
        ok = !Stopped() && QueryPage(nodeId, kind, walk, total);
        // The wait ran other events: this object, the model or the node may be gone.
        if (alive.expired() || !FindNodeOfModel(nodeId, model)) return -1;
        more = walk.EndPage(ok, total);
    }
    if (walk.Incomplete()) {
        m_incomplete = true;
        LogWrite(
            "e-map: pages %d of node %u stopped after %d pages and %lld rows of %lld announced%s; the map tree "
            "is incomplete",
            static_cast<int>(kind), nodeId, walk.Pages(), walk.HeldRows(), walk.Announced(),
            !ok ? " (a page failed)" : (walk.Cut() ? " (its cap)" : ""));
    }
    if (outcome) *outcome = walk.Outcome();
    return total > 0 ? 0 : -1;
}

// Unlike WalkPages, tells a failed page from a vanished tree. After kDomainPageGone a caller must
// not touch this object or its nodes, since either may no longer exist.
int CEMapConfig::LoadChildDomains(uint32_t nodeId, PageWalkOutcome* outcome) {
    if (outcome) *outcome = PageWalkOutcome();
    const MapTreeNode* node = FindNode(nodeId);
    if (!node) return kDomainPageGone;
    // Copied now because the node pointer may be dead after the first wait, while the log line
    // below still needs the id.
    const std::string domainId = emapxml::Text(node->info.domainId);
    const long long cap = LevelRoom(nodeId);
    if (cap <= 0) {
        m_incomplete = true;
        if (outcome) outcome->incomplete = outcome->cut = true;
        return kDomainPageFailed;
    }
    CPageWalk walk(kDomainPageRows, cap);
    long total = 0;
    int result = 0;
    bool more = true;
    while (more) {
        result = Stopped() ? kDomainPageFailed : QueryChildDomainPage(nodeId, walk, total);
        if (result == kDomainPageGone) return result;  // nothing of the wait's model may be touched
        // A negative result ends the walk as a failed page; the rows already hung into the tree
        // stay.
        more = walk.EndPage(result >= 0, total);
    }
    if (walk.Incomplete()) {
        m_incomplete = true;
        LogWrite(
            "e-map: child domains of %s stopped after %d pages and %lld rows of %lld announced (%d%s); the map "
            "tree is incomplete",
            domainId.c_str(), walk.Pages(), walk.HeldRows(), walk.Announced(), result, walk.Cut() ? ", its cap" : "");
    }
    if (outcome) *outcome = walk.Outcome();
    return result;
}

int CEMapConfig::LoadDomain(uint32_t domainNodeId, PageWalkOutcome* outcome) {
    if (outcome) *outcome = PageWalkOutcome();
    MapTreeNode* domain = FindNode(domainNodeId);
    if (!domain || domain->info.kind != kMapNodeDomain) return kDomainPageFailed;
    // Held outside the tree during the query, so freeing the tree meanwhile does not destroy the
    // area being filled.
    std::unique_ptr<MapTreeNode> area = NewNode(kMapNodeArea, domain);
    const uint64_t model = m_modelSerial;
    const std::weak_ptr<char> alive = m_lifetime;
    const bool read = QueryTopArea(*area);
    if (alive.expired()) return kDomainPageGone;
    domain = FindNodeOfModel(domainNodeId, model);
    if (!domain) {
        // Only the tree went, not this object, so the pool is still there to take the area's ids
        // back.
        FreeNodeIds(*area);
        return kDomainPageGone;
    }
    if (!read) m_incomplete = true;
    area->parent = domain;
    domain->children.push_back(std::move(area));
    const int result = LoadChildDomains(domainNodeId, outcome);
    // Added afterwards because LoadChildDomains clears the outcome on entry. Three child domains
    // announced and held become four and four.
    if (outcome) {
        outcome->announced += 1;  // the top area
        outcome->held += 1;
        if (!read) outcome->incomplete = true;
    }
    return result;
}

// Replaces this object's tree with a single copied node to load under. The copied id belongs to
// the caller's tree, so a fresh one is put in after the copy, not before it.
uint32_t CEMapConfig::RootAlone(const MapNodeInfo& node) {
    FreeModel();
    m_root = std::make_unique<MapTreeNode>();
    m_root->info = node;
    m_root->info.nodeId = static_cast<uint32_t>(m_nodeIds.AllocId());
    return m_root->info.nodeId;
}

// Reads the children of one node into plain infos, using this object's own tree as scratch space.
// An inactive domain that is not the root gives an empty level that counts as complete.
MapLevel CEMapConfig::ReadLevel(const MapNodeInfo& node, bool rootDomain) {
    MapLevel level;
    const uint32_t nodeId = RootAlone(node);
    if (node.kind == kMapNodeDomain && rootDomain) {
        // The login domain's top area stands as the session names it when the CMS does not answer.
        std::unique_ptr<MapTreeNode> area = SessionTopArea(*m_root);
        // Once stopped, the query is skipped and the area keeps the session's values.
        if (Stopped() || !QueryTopArea(*area)) level.outcome.incomplete = true;
        area->parent = m_root.get();
        m_root->children.push_back(std::move(area));
        PageWalkOutcome domains;
        LoadChildDomains(nodeId, &domains);
        level.outcome.announced = domains.announced + 1;
        level.outcome.incomplete = level.outcome.incomplete || domains.incomplete;
        level.outcome.cut = domains.cut;
    } else if (node.kind == kMapNodeDomain) {
        if (node.active == 1) LoadDomain(nodeId, &level.outcome);
    } else if (node.kind == kMapNodeArea) {
        PageWalkOutcome areas, maps;
        LoadPages(nodeId, kPageAreas, &areas);
        // Areas go first and maps get the room they left, since LoadPages measures the level anew
        // on each call.
        if (!Stopped()) LoadPages(nodeId, kPageMaps, &maps);
        level.outcome.announced = areas.announced + maps.announced;
        level.outcome.incomplete = areas.incomplete || maps.incomplete || Stopped();
        level.outcome.cut = areas.cut || maps.cut;
    }
    // Tested again because the tree may have been freed during one of the waits above.
    if (m_root)
        for (const auto& child : m_root->children) level.children.push_back(child->info);
    level.outcome.held = static_cast<long long>(level.children.size());
    // These ids belong to the scratch tree and mean nothing to the receiver; AdoptLevel assigns
    // new ones.
    for (MapNodeInfo& child : level.children) child.nodeId = 0;
    return level;
}

MapElementList CEMapConfig::ReadElements(const MapNodeInfo& map) {
    MapElementList list;
    const uint32_t nodeId = RootAlone(map);
    // While this is set, Place collects into the list and does not call AddElement. It points at a
    // local, so it must be cleared before returning.
    m_placed = &list.elements;
    PageWalkOutcome channels, hotspots;
    list.channelsAnnounced = WalkPages(nodeId, kPageGus, kMapElementCap, &channels) == 0;
    // Hot spots take the room the channels left; with none left they go unread.
    const long long room = kMapElementCap - static_cast<long long>(list.elements.size());
    if (room <= 0)
        hotspots.incomplete = hotspots.cut = true;
    else if (!Stopped())
        WalkPages(nodeId, kPageHotspots, room, &hotspots);
    m_placed = nullptr;
    list.outcome.held = static_cast<long long>(list.elements.size());
    list.outcome.announced = channels.announced + hotspots.announced;
    list.outcome.cut = channels.cut || hotspots.cut;
    list.outcome.incomplete = channels.incomplete || hotspots.incomplete || Stopped();
    // The elements were read under the scratch root, so they are relabelled with the id the caller
    // knows the map by.
    for (MapElementPlacement& element : list.elements) element.mapNodeId = map.nodeId;
    return list;
}

void CEMapConfig::Place(const MapElementPlacement& element) {
    if (m_placed)
        m_placed->push_back(element);
    else
        AddElement(element);
}

// Hangs a level read elsewhere under a node, provided the tree is still the one the read was
// started for. A parent that already has children is refused, so adopting the same level twice
// cannot double it.
bool CEMapConfig::AdoptLevel(uint32_t parentId, uint64_t model, const MapLevel& level) {
    MapTreeNode* parent = FindNodeOfModel(parentId, model);
    if (!parent || !parent->children.empty()) return false;
    for (const MapNodeInfo& info : level.children) {
        std::unique_ptr<MapTreeNode> child = NewNode(info.kind, parent);
        // Saved because copying info overwrites the whole struct, and ReadLevel hands its ids over
        // as 0.
        const uint32_t id = child->info.nodeId;
        child->info = info;
        child->info.nodeId = id;
        child->parent = parent;
        parent->children.push_back(std::move(child));
    }
    if (level.outcome.incomplete) m_incomplete = true;
    return true;
}

bool CEMapConfig::GetNodeInfo(uint32_t nodeId, MapNodeInfo& out, bool notify) {
    const MapTreeNode* node = FindNode(nodeId);
    if (!node) return false;
    out = node->info;
    // Only a map that hangs under a parent announces its area; for other nodes the copied info is
    // the whole result.
    if (!notify || node->info.kind != kMapNodeMap || !node->parent) return true;
    const MapTreeNode* area = node->parent;
    std::string domainId = Text(area->info.domainId);
    std::string domainName;
    // Climbs to the nearest domain. If none is found, the area's own domain id stands and the name
    // stays empty.
    for (const MapTreeNode* up = area; up; up = up->parent) {
        if (up->info.kind != kMapNodeDomain) continue;
        domainId = Text(up->info.domainId);
        domainName = Text(up->info.name);
        break;
    }
    OnAreaChanged(area->info.objectId, Utf8ToWide(Text(area->info.name)), domainId, domainName);
    return true;
}

int CEMapConfig::GetNodeObjectId(uint32_t nodeId) const {
    const MapTreeNode* node = FindNode(nodeId);
    return node ? node->info.objectId : -1;
}

// The 64-bit result holds every 32-bit node id and still leaves -1 for "not found".
int64_t CEMapConfig::FindMapNode(const std::string& domainId, int mapId) const {
    const MapTreeNode* node = m_root ? FindMapIn(*m_root, domainId, mapId) : nullptr;
    return node ? static_cast<int64_t>(node->info.nodeId) : -1;
}

int64_t CEMapConfig::FindDomainNode(const std::string& domainId) const {
    // An explicit stack in place of recursion. The last child is visited first, so if two nodes
    // carried the same domain id, the first in tree order need not be the one returned.
    std::vector<const MapTreeNode*> stack;
    if (m_root) stack.push_back(m_root.get());
    while (!stack.empty()) {
        const MapTreeNode* node = stack.back();
        stack.pop_back();
        if (node->info.kind == kMapNodeDomain && Text(node->info.domainId) == domainId) return node->info.nodeId;
        for (const auto& child : node->children) stack.push_back(child.get());
    }
    return -1;
}

bool CEMapConfig::SetDomainActive(uint32_t nodeId, bool active) {
    MapTreeNode* node = FindNode(nodeId);
    if (!node || node->info.kind != kMapNodeDomain) return false;
    node->info.active = active ? 1 : 0;
    return true;
}

int64_t CEMapConfig::ParentNode(uint32_t nodeId) const {
    const MapTreeNode* node = FindNode(nodeId);
    return node && node->parent ? static_cast<int64_t>(node->parent->info.nodeId) : -1;
}

// Hands out ids, not pointers, so the list can outlive changes to the tree; a stale id then simply
// fails in FindNode. An unknown node gives an empty list.
std::vector<uint32_t> CEMapConfig::CollectChildren(uint32_t nodeId) const {
    std::vector<uint32_t> ids;
    if (const MapTreeNode* node = FindNode(nodeId))
        for (const auto& child : node->children) ids.push_back(child->info.nodeId);
    return ids;
}

// The subscription's entry point, with the object passed through user. It returns 1 even for a
// notice it drops. ReadAlarmLinkNotice clears the record itself, which is why it can be declared
// uninitialised here.
int CEMapConfig::OnAlarmLinkMap(IZevoCommand*, int, IZXmlDocument* message, void* user) {
    auto* self = static_cast<CEMapConfig*>(user);
    if (!message || !self) return 1;
    SaveCmsDebugCopy(message, "AlarmLinkMap.xml");  // only while the private debug folder exists
    AlarmLinkRecord record;
    if (ReadAlarmLinkNotice(message, SystemClock().TickMs(), record)) self->OnAlarmLink(record);
    return 1;
}

// Empty bodies: left as they are, placed elements, alarm notices and area changes are simply
// dropped.
void CEMapConfig::AddElement(const MapElementPlacement&) {}
void CEMapConfig::OnAlarmLink(const AlarmLinkRecord&) {}
void CEMapConfig::OnAreaChanged(int, const std::wstring&, const std::string&, const std::string&) {}
