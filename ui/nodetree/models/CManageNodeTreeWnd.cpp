/*
 * Keeps the one node tree that the process's tree windows share, and tells those windows when it
 * changes. m_nodes owns the nodes by id, while parent, child and sibling pointers give the tree
 * its shape. GetRoot builds the top on first use, the Load methods and ListChildren fetch lower
 * levels through m_queries, and ClearNodes throws everything away so that the next GetRoot starts
 * afresh. A fetch can wait long enough for the model to be rebuilt, and a listener may change it
 * too, so code that goes on afterwards looks its node up again by id. Only windows marked active
 * receive change notices.
 */
#include "nodetree/models/CManageNodeTreeWnd.h"

#include <algorithm>
#include <cstring>

#include "common/StringUtil.h"
#include "platform/ui/WaitCursor.h"

namespace {

CManageNodeTreeWnd* g_model = nullptr;

// Compares at most 32 bytes, the size of the id fields, so a field filled to its last byte without
// a terminator is still read within bounds. A null text matches an empty field.
bool SameText(const char* field, const char* text) { return std::strncmp(field, text ? text : "", 32) == 0; }

bool IsContainer(int32_t kind) { return kind == kNodeArea || kind == kNodeDevice || kind == kNodeDomain; }

}  // namespace

// Pair every call with one Release. The pointer and the count are plain variables without a lock,
// so callers have to stay on one thread.
CManageNodeTreeWnd* CManageNodeTreeWnd::GetInstance() {
    if (!g_model) {
        g_model = new CManageNodeTreeWnd();  // owned by its references; the last Release deletes it
    } else {
        ++g_model->m_refCount;
    }
    return g_model;
}

void CManageNodeTreeWnd::Release() {
    if (--m_refCount > 0) return;
    // Cleared before the delete, so that a later GetInstance makes a new model instead of
    // returning this one.
    if (g_model == this) g_model = nullptr;
    delete this;
}

CManageNodeTreeWnd::CManageNodeTreeWnd() {
    m_ids.AllocId();  // id 1 belongs to the root domain for good
}

CManageNodeTreeWnd::~CManageNodeTreeWnd() { m_nodes.clear(); }

// A window starts inactive and gets no change notices until InitSession or Reload has finished its
// first rebuild.
void CManageNodeTreeWnd::AddWindow(INodeModelListener* window) { m_windows.push_back({0, window}); }

void CManageNodeTreeWnd::RemoveWindow(INodeModelListener* window) {
    m_windows.erase(std::remove_if(m_windows.begin(), m_windows.end(),
                                   [window](const WindowEntry& entry) { return entry.window == window; }),
                    m_windows.end());
}

// Only the calling window is rebuilt. GetRoot reads the root area's id and name when it builds the
// root, so a root that already exists keeps its earlier values until ClearNodes.
void CManageNodeTreeWnd::InitSession(IZevoCommand* command, const char* sessionId, const char* rootAreaId,
                                     const char* rootAreaName, INodeModelListener* caller) {
    m_queries.SetSession(command, TextOrEmpty(sessionId));
    m_rootAreaId = TextOrEmpty(rootAreaId);
    m_rootAreaName = TextOrEmpty(rootAreaName);
    for (size_t i = 0; i < m_windows.size(); ++i) {
        if (m_windows[i].window != caller) continue;
        // Inactive during its own rebuild, so that change notices do not reach a half-filled tree.
        m_windows[i].active = 0;
        caller->OnNodeTreeRebuild();
        // The rebuild may have changed the list (a window may go away meanwhile).
        for (WindowEntry& entry : m_windows) {
            if (entry.window == caller) entry.active = 1;
        }
        break;
    }
}

void CManageNodeTreeWnd::SetText(int type, const char* text) {
    switch (type) {
    case 1:
        m_queries.SetUserName(TextOrEmpty(text));
        break;
    case 2:
        m_queries.SetDomainId(TextOrEmpty(text));
        break;
    case 3:
        m_domainName = TextOrEmpty(text);
        break;
    default:
        break;
    }
}

// The new node is in m_nodes but has no parent yet: FindById finds it, while a search from the
// root does not until it is linked.
ModelNode* CManageNodeTreeWnd::NewNode(int32_t kind) {
    auto node = std::make_unique<ModelNode>();
    node->info.kind = kind;
    node->info.nodeId = m_ids.AllocId();
    return Adopt(std::move(node));
}

// The id must be set and unused, since storing under an occupied id would delete the node held
// there. The returned pointer stays valid until that entry is erased.
ModelNode* CManageNodeTreeWnd::Adopt(std::unique_ptr<ModelNode> node) {
    ModelNode* raw = node.get();
    m_nodes[raw->info.nodeId] = std::move(node);
    return raw;
}

// Deletes everything below the node but not the node itself. Erasing the map entry destroys the
// descendant, so its id is copied out first.
void CManageNodeTreeWnd::FreeChildren(ModelNode* node) {
    DropDescendants(node, [this](ModelNode* current) {
        const int32_t id = current->info.nodeId;
        if (id != 1) m_ids.FreeId(id);
        m_nodes.erase(id);
    });
}

// The order matters: children go first, then the node is unlinked while it still exists, and
// m_root is cleared before the erase deletes it.
void CManageNodeTreeWnd::FreeNode(ModelNode* node) {
    FreeChildren(node);
    UnlinkNode(node);
    const int32_t id = node->info.nodeId;
    if (node == m_root) m_root = nullptr;
    if (id != 1) m_ids.FreeId(id);
    m_nodes.erase(id);
}

// Returns the node that later children belong under, which may be an earlier one. If a page ends
// with device A and the next begins with A, the second record is discarded and uses up no id. Only
// the last child is compared, so A, B, A gives three nodes.
ModelNode* CManageNodeTreeWnd::AppendNode(ModelNode* parent, std::unique_ptr<ModelNode> node) {
    ModelNode* last = parent->lastChild;
    if (node->info.kind == kNodeDevice && last && last->info.kind == kNodeDevice &&
        std::strncmp(last->info.id, node->info.id, sizeof last->info.id) == 0) {
        return last;  // the same device continued on this page: its channels go to the earlier node
    }
    node->info.nodeId = m_ids.AllocId();
    ModelNode* raw = Adopt(std::move(node));
    LinkLastChild(parent, raw);
    return raw;
}

NodeInfo CManageNodeTreeWnd::GetRoot() {
    if (!m_root) {
        CWaitCursor wait;
        auto root = std::make_unique<ModelNode>();
        root->info.kind = kNodeDomain;
        // Set by hand and stored with Adopt, because NewNode would draw another id; the
        // constructor has reserved 1.
        root->info.nodeId = 1;
        root->info.state = 1;
        CopyTextToField(root->info.id, sizeof root->info.id, m_queries.DomainId().c_str());
        CopyTextToField(root->info.domainId, sizeof root->info.domainId, m_queries.DomainId().c_str());
        CopyTextToField(root->info.name, sizeof root->info.name, m_domainName.c_str());
        // m_root is set before the queries below, so a GetRoot call made while they wait returns
        // this root instead of building a second one.
        m_root = Adopt(std::move(root));

        ModelNode* area = NewNode(kNodeArea);
        CopyTextToField(area->info.id, sizeof area->info.id, m_rootAreaId.c_str());
        CopyTextToField(area->info.name, sizeof area->info.name, m_rootAreaName.c_str());
        CopyTextToField(area->info.domainId, sizeof area->info.domainId, m_queries.DomainId().c_str());
        m_queries.QueryRootArea(area);  // on failure the area keeps the session's id and name
        LinkLastChild(m_root, area);
        m_queries.LoadChildDomains(m_root);
        m_root->info.childrenLoaded = 1;
    }
    return m_root->info;
}

// Gives a child domain its root area first and its own child domains after it. The area takes over
// the domain's id and route. childrenLoaded is not checked here, so a second call would add a
// second area; callers have to check it.
void CManageNodeTreeWnd::LoadDomain(const NodeInfo& domain) {
    CWaitCursor wait;
    ModelNode* node = FindNode(domain.domainId, domain.id);
    if (!node) return;
    ModelNode* area = NewNode(kNodeArea);
    std::memcpy(area->info.domainId, node->info.domainId, sizeof area->info.domainId);
    area->info.routeCount = node->info.routeCount;
    std::memcpy(area->info.route, node->info.route, sizeof area->info.route);
    LinkLastChild(node, area);
    m_queries.QueryRootArea(area);  // on failure the area shows an empty name
    m_queries.LoadChildDomains(node);
    node->info.childrenLoaded = 1;
}

// The argument may be an old copy, so this and the next three methods look up the live node by
// domain and id, and do nothing if it is gone.
void CManageNodeTreeWnd::LoadSubAreas(const NodeInfo& node) {
    if (ModelNode* target = FindNode(node.domainId, node.id)) m_queries.LoadSubAreas(target);
}

void CManageNodeTreeWnd::LoadDevices(const NodeInfo& node) {
    if (ModelNode* target = FindNode(node.domainId, node.id)) m_queries.LoadDevices(target);
}

void CManageNodeTreeWnd::LoadChannels(const NodeInfo& node) {
    if (ModelNode* target = FindNode(node.domainId, node.id)) m_queries.LoadChannels(target);
}

void CManageNodeTreeWnd::LoadChildDomains(const NodeInfo& node) {
    if (ModelNode* target = FindNode(node.domainId, node.id)) m_queries.LoadChildDomains(target);
}

// Fetches an area's children at the first listing, and a device's only in query mode 1 when it is
// online or expandOffline is set. An offline device listed without expandOffline stays unloaded,
// so a listing after it comes online still fetches its channels. Domains and other kinds are
// listed as they stand. The returned pointers hold only until the nodes are next freed.
std::vector<const ModelNode*> CManageNodeTreeWnd::ListChildren(int32_t nodeId, bool expandOffline) {
    std::vector<const ModelNode*> children;
    ModelNode* node = FindById(nodeId);
    if (!node) return children;
    {
        CWaitCursor wait;
        if (node->info.kind == kNodeArea && !node->info.childrenLoaded) {
            LoadDevices(node->info);
            // The load waits for the CMS, and a new login may rebuild the
            // model meanwhile: the node is found again by its id.
            if ((node = FindById(nodeId)) != nullptr) node->info.childrenLoaded = 1;
        } else if (m_queries.QueryMode() == 1 && node->info.kind == kNodeDevice && !node->info.childrenLoaded &&
                   (expandOffline || node->info.state == 1)) {
            LoadChannels(node->info);
            if ((node = FindById(nodeId)) != nullptr) node->info.childrenLoaded = 1;
        }
    }
    if (!node) return children;
    for (const ModelNode* child = node->firstChild; child; child = child->next) children.push_back(child);
    return children;
}

ModelNode* CManageNodeTreeWnd::FindById(int32_t nodeId) const {
    auto found = m_nodes.find(nodeId);
    return found == m_nodes.end() ? nullptr : found->second.get();
}

ModelNode* CManageNodeTreeWnd::FindNode(const char* domainId, const char* id, const ModelNode* start) const {
    if (!start) start = m_root;
    // Checked here because SameText would take a null for an empty text and could match a node
    // with an empty field.
    if (!domainId || !id) return nullptr;
    // The model's nodes are its own to change; the search only reads them.
    return FindInTree(const_cast<ModelNode*>(start), [domainId, id](const ModelNode& node) {
        return SameText(node.info.domainId, domainId) && SameText(node.info.id, id);
    });
}

// Windows are made inactive first, so they get no notices until they are rebuilt. The ids go back
// to the allocator, so an id remembered from before must not be used afterwards.
void CManageNodeTreeWnd::ClearNodes() {
    for (WindowEntry& entry : m_windows) entry.active = 0;
    if (m_root) FreeNode(m_root);
    m_root = nullptr;
}

void CManageNodeTreeWnd::Reload() {
    ClearNodes();
    // A window may be rebuilt into removing itself: walk a copy, skip the gone.
    const std::vector<WindowEntry> windows = m_windows;
    for (const WindowEntry& entry : windows) {
        auto live = [&] {
            return std::find_if(m_windows.begin(), m_windows.end(),
                                [&](const WindowEntry& e) { return e.window == entry.window; });
        };
        // An earlier window's rebuild may have removed this one: with windows A, B and C, if A's
        // rebuild removes B, only C is still called. The list is searched again after the call
        // too, because the rebuild may have changed it.
        if (live() == m_windows.end()) continue;
        entry.window->OnNodeTreeRebuild();
        auto it = live();
        if (it != m_windows.end()) it->active = 1;
    }
}

// Listeners are told while the node is still in the model, so they can look it up. A domain loses
// its children but stays, shown as offline; any other node is freed with its whole branch.
int CManageNodeTreeWnd::RemoveNode(const char* id, const char* domainId, NodeInfo* out) {
    ModelNode* node = FindNode(domainId, id);
    if (!node) return 0;
    // Copied before the state changes: for an online domain the caller gets state 1, while the
    // listeners get 0.
    if (out) *out = node->info;
    if (node->info.kind == kNodeDomain) node->info.state = 0;
    const NodeInfo info = node->info;
    for (const WindowEntry& entry : std::vector<WindowEntry>(m_windows)) {
        if (entry.active) entry.window->OnNodeRemoved(info);
    }
    node = FindById(info.nodeId);  // a listener may have changed the model
    if (!node) return 1;
    if (node->info.kind == kNodeDomain) {
        FreeChildren(node);  // childrenLoaded stays: not fetched again before the next Reload
    } else {
        FreeNode(node);
    }
    return 1;
}

void CManageNodeTreeWnd::NotifyChanged(const ModelNode& node) {
    // A copy, because a listener may free the node before the remaining windows have been told.
    const NodeInfo info = node.info;
    for (const WindowEntry& entry : std::vector<WindowEntry>(m_windows)) {
        if (entry.active) entry.window->OnNodeChanged(info);
    }
}

// Returns 0 both when the node is not found and when it already has this state; in either case
// `out` is untouched and no window is notified.
int CManageNodeTreeWnd::SetNodeState(const char* id, const char* domainId, int32_t state, NodeInfo* out) {
    ModelNode* node = FindNode(domainId, id);
    if (!node || node->info.state == state) return 0;
    node->info.state = state;
    if (out) *out = node->info;
    NotifyChanged(*node);
    return 1;
}

int CManageNodeTreeWnd::UpdateNodeState(NodeInfo* info) {
    if (!info) return 0;
    char domainId[32], id[32];
    std::memcpy(domainId, info->domainId, sizeof domainId);
    std::memcpy(id, info->id, sizeof id);
    // The record comes from the caller and its fields may lack a terminator. The copies are cut to
    // 31 characters, and the caller's own texts stay as they are.
    domainId[31] = id[31] = '\0';
    ModelNode* node = FindNode(domainId, id);
    if (!node || node->info.state == info->state) return 0;
    node->info.state = info->state;
    const int32_t nodeId = node->info.nodeId;
    NotifyChanged(*node);
    // If a listener removed the node, the caller's record is left as it was passed in, and the
    // result is still 1.
    if (ModelNode* still = FindById(nodeId)) *info = still->info;
    return 1;
}

template <class Fn>
void CManageNodeTreeWnd::ForEachNode(Fn fn) {
    // Runs in the map's order, not tree order. fn must not add or remove nodes, as that would
    // disturb the iteration.
    for (auto& entry : m_nodes) fn(entry.second->info);
}

// An id of -1 sets the default in m_queries and the value of every video channel now in the model.
// Any other id sets that one node, whatever its kind, and an unknown id is ignored. Windows are
// not notified.
void CManageNodeTreeWnd::SetTransport(int32_t nodeId, int32_t value) {
    if (nodeId == -1) {
        m_queries.SetDefaultTransport(value);
        ForEachNode([value](NodeInfo& info) {
            if (info.kind == kNodeVideoChannel) info.transport = value;
        });
    } else if (ModelNode* node = FindById(nodeId)) {
        node->info.transport = value;
    }
}

// Follows the same rule as SetTransport: -1 means the default and all present video channels,
// another id a single node.
void CManageNodeTreeWnd::SetStreamLevel(int32_t nodeId, int32_t value) {
    if (nodeId == -1) {
        m_queries.SetDefaultStreamLevel(value);
        ForEachNode([value](NodeInfo& info) {
            if (info.kind == kNodeVideoChannel) info.streamLevel = value;
        });
    } else if (ModelNode* node = FindById(nodeId)) {
        node->info.streamLevel = value;
    }
}

// Reports only video channels already in the model and fetches nothing. The start node itself is
// not reported. The walk keeps plain pointers to nodes, so the callback must not add or remove
// any.
void CManageNodeTreeWnd::EnumChannels(const ModelNode* node, NodeEnumCallback callback, int user1, int user2) const {
    if (!node || !callback) return;
    // Depth first in child order; the paths run from the model root down.
    std::vector<const ModelNode*> pending;
    if (node->firstChild) pending.push_back(node->firstChild);
    std::string idPath, namePath;
    while (!pending.empty()) {
        const ModelNode* current = pending.back();
        pending.pop_back();
        // The sibling is pushed before the child, so the child's branch is finished first. With
        // areas A and B, and device D in A: taking A pushes B and then D, so D is visited before
        // B.
        if (current->next) pending.push_back(current->next);
        if (current->info.kind == kNodeVideoChannel) {
            std::vector<const ModelNode*> chain;
            // Collected from the channel upwards and read backwards below. A channel under root,
            // area and device gets a path of four parts and three separators, even when the walk
            // started at the device.
            for (const ModelNode* up = current; up; up = up->parent) chain.push_back(up);
            idPath.clear();
            namePath.clear();
            for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
                if (it != chain.rbegin()) {
                    idPath += '\\';
                    namePath += '\\';
                }
                idPath += TextFromField((*it)->info.id, sizeof(*it)->info.id);
                namePath += TextFromField((*it)->info.name, sizeof(*it)->info.name);
            }
            // The callback gets a copy, so writing through its pointer cannot alter the model.
            NodeInfo copy = current->info;
            callback(&copy, idPath.c_str(), namePath.c_str(), user1, user2);
        } else if (IsContainer(current->info.kind) && current->firstChild) {
            pending.push_back(current->firstChild);
        }
    }
}
