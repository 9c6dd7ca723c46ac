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
    StopAlarmLinks();
    FreeModel();
    if (m_parser) m_parser->Release();
}

void CEMapConfig::Init(const TableSession& session) {
    FreeModel();
    m_session = session;
    if (m_loginUser.empty()) ReadLoginUser();
    if (m_subscription < 0 && m_session.command) {
        m_subscription = m_session.command->Subscribe("AlarmLinkMap", &CEMapConfig::OnAlarmLinkMap, this);
        if (m_subscription >= 0) m_subscribedOn = m_session.command;
    }
    BuildModel();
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

void CEMapConfig::BuildModel() {
    if (m_root) return;
    m_incomplete = false;
    m_root = NewNode(kMapNodeDomain, nullptr);
    m_root->info.active = 1;
    Put(m_root->info.name, AnsiToUtf8(m_session.domainName));
    Put(m_root->info.domainId, m_session.domainId);

    std::unique_ptr<MapTreeNode> area = NewNode(kMapNodeArea, m_root.get());
    int rootAreaId = 0;
    if (std::sscanf(m_session.rootAreaId.c_str(), "%d", &rootAreaId) == 1) area->info.objectId = rootAreaId;
    Put(area->info.name, AnsiToUtf8(m_session.rootAreaName));
    const uint32_t rootId = m_root->info.nodeId;
    const uint64_t model = m_modelSerial;
    const std::weak_ptr<char> alive = m_lifetime;
    const bool read = QueryTopArea(*area);
    if (alive.expired()) return;
    MapTreeNode* root = FindNodeOfModel(rootId, model);
    if (!root) {  // freed (and perhaps built anew) during the wait
        FreeNodeIds(*area);
        return;
    }
    if (!read) m_incomplete = true;
    area->parent = root;
    root->children.push_back(std::move(area));
    LoadChildDomains(rootId);
}

void CEMapConfig::FreeNodeIds(MapTreeNode& node) {
    for (const auto& child : node.children) FreeNodeIds(*child);
    m_nodeIds.FreeId(static_cast<int32_t>(node.info.nodeId));
}

void CEMapConfig::FreeModel() {
    if (!m_root) return;
    ++m_modelSerial;
    FreeNodeIds(*m_root);
    m_root.reset();
}

MapTreeNode* CEMapConfig::FindNode(uint32_t nodeId) const { return m_root ? FindIn(*m_root, nodeId) : nullptr; }

MapTreeNode* CEMapConfig::FindNodeOfModel(uint32_t nodeId, uint64_t model) const {
    return model == m_modelSerial ? FindNode(nodeId) : nullptr;
}

int CEMapConfig::LoadPages(uint32_t nodeId, MapPageKind kind) {
    if (!FindNode(nodeId)) return -1;
    const uint64_t model = m_modelSerial;
    const std::weak_ptr<char> alive = m_lifetime;
    // The CMS's count never drives the pages alone: see CPageWalk.
    CPageWalk walk(kPageRows);
    long total = 0;
    bool ok = true;
    do {
        ok = QueryPage(nodeId, kind, walk, total);
        // The wait ran other events: this object, the model or the node may be gone.
        if (alive.expired() || !FindNodeOfModel(nodeId, model)) return -1;
    } while (walk.EndPage(ok, total));
    if (walk.Incomplete()) {
        m_incomplete = true;
        LogWrite("e-map: pages %d of node %u stopped after %d pages and %lld rows%s; the map tree is incomplete",
                 static_cast<int>(kind), nodeId, walk.Pages(), walk.HeldRows(), ok ? "" : " (a page failed)");
    }
    return total > 0 ? 0 : -1;
}

int CEMapConfig::LoadChildDomains(uint32_t nodeId) {
    const MapTreeNode* node = FindNode(nodeId);
    if (!node) return kDomainPageGone;
    const std::string domainId = emapxml::Text(node->info.domainId);
    CPageWalk walk(kDomainPageRows);
    long total = 0;
    int result = 0;
    do {
        result = QueryChildDomainPage(nodeId, walk, total);
        if (result == kDomainPageGone) return result;  // nothing of the wait's model may be touched
    } while (walk.EndPage(result >= 0, total));
    if (walk.Incomplete()) {
        m_incomplete = true;
        LogWrite("e-map: child domains of %s stopped after %d pages and %lld rows (%d); the map tree is incomplete",
                 domainId.c_str(), walk.Pages(), walk.HeldRows(), result);
    }
    return result;
}

int CEMapConfig::LoadDomain(uint32_t domainNodeId) {
    MapTreeNode* domain = FindNode(domainNodeId);
    if (!domain || domain->info.kind != kMapNodeDomain) return kDomainPageFailed;
    std::unique_ptr<MapTreeNode> area = NewNode(kMapNodeArea, domain);
    const uint64_t model = m_modelSerial;
    const std::weak_ptr<char> alive = m_lifetime;
    const bool read = QueryTopArea(*area);
    if (alive.expired()) return kDomainPageGone;
    domain = FindNodeOfModel(domainNodeId, model);
    if (!domain) {
        FreeNodeIds(*area);
        return kDomainPageGone;
    }
    if (!read) m_incomplete = true;
    area->parent = domain;
    domain->children.push_back(std::move(area));
    return LoadChildDomains(domainNodeId);
}

bool CEMapConfig::GetNodeInfo(uint32_t nodeId, MapNodeInfo& out, bool notify) {
    const MapTreeNode* node = FindNode(nodeId);
    if (!node) return false;
    out = node->info;
    if (!notify || node->info.kind != kMapNodeMap || !node->parent) return true;
    const MapTreeNode* area = node->parent;
    std::string domainId = Text(area->info.domainId);
    std::string domainName;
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

int64_t CEMapConfig::FindMapNode(const std::string& domainId, int mapId) const {
    const MapTreeNode* node = m_root ? FindMapIn(*m_root, domainId, mapId) : nullptr;
    return node ? static_cast<int64_t>(node->info.nodeId) : -1;
}

int64_t CEMapConfig::FindDomainNode(const std::string& domainId) const {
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

std::vector<uint32_t> CEMapConfig::CollectChildren(uint32_t nodeId) const {
    std::vector<uint32_t> ids;
    if (const MapTreeNode* node = FindNode(nodeId))
        for (const auto& child : node->children) ids.push_back(child->info.nodeId);
    return ids;
}

int CEMapConfig::OnAlarmLinkMap(IZevoCommand*, int, IZXmlDocument* message, void* user) {
    auto* self = static_cast<CEMapConfig*>(user);
    if (!message || !self) return 1;
    SaveCmsDebugCopy(message, "AlarmLinkMap.xml");  // only while the private debug folder exists
    AlarmLinkRecord record;
    if (ReadAlarmLinkNotice(message, SystemClock().TickMs(), record)) self->OnAlarmLink(record);
    return 1;
}

void CEMapConfig::AddElement(const MapElementPlacement&) {}
void CEMapConfig::OnAlarmLink(const AlarmLinkRecord&) {}
void CEMapConfig::OnAreaChanged(int, const std::wstring&, const std::string&, const std::string&) {}
