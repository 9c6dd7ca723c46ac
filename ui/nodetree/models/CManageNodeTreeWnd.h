#pragma once
// The one node model behind every tree window of the process: the domains,
// areas, devices and channels of the organisation, fetched from the CMS on
// demand (an area's devices when it is first expanded, a child domain's top
// when it is first expanded), so a branch fetched for one window is not
// fetched again for another.
//
// User-interface thread only: the model takes no lock, its requests block the
// calling thread (with the wait cursor) and it tells the attached windows
// about rebuilds, changes and removals by calling their listener at once, so
// a window sees a node before it changes or goes away.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/UniqueIdAllocator.h"
#include "nodetree/NodeInfo.h"
#include "nodetree/models/CNodeQueries.h"
#include "nodetree/models/INodeAppender.h"
#include "nodetree/models/INodeModelListener.h"
#include "nodetree/models/ModelNode.h"

class IZevoCommand;

// It keeps the nodes and the windows; its CMS queries are a CNodeQueries it owns.
class CManageNodeTreeWnd : private INodeAppender {
public:
    // The process's model: the first call creates it, every call adds a reference.
    static CManageNodeTreeWnd* GetInstance();
    // Gives a reference back; the last one destroys the model.
    void Release();

    void AddWindow(INodeModelListener* window);
    void RemoveWindow(INodeModelListener* window);
    void InitSession(IZevoCommand* command, const char* sessionId, const char* rootAreaId, const char* rootAreaName,
                     INodeModelListener* caller);
    // 1 user name, 2 our domain id, 3 our domain name.
    void SetText(int type, const char* text);
    void SetQueryMode(int mode) { m_queries.SetQueryMode(mode); }
    int QueryMode() const { return m_queries.QueryMode(); }

    NodeInfo GetRoot();
    ModelNode* Root() const { return m_root; }
    std::vector<const ModelNode*> ListChildren(int32_t nodeId, bool expandOffline);
    void LoadSubAreas(const NodeInfo& node);
    void LoadDevices(const NodeInfo& node);
    void LoadChannels(const NodeInfo& node);
    void LoadChildDomains(const NodeInfo& node);
    void LoadDomain(const NodeInfo& domain);

    ModelNode* FindById(int32_t nodeId) const;
    ModelNode* FindNode(const char* domainId, const char* id, const ModelNode* start = nullptr) const;

    void ClearNodes();
    void Reload();
    int RemoveNode(const char* id, const char* domainId, NodeInfo* out);
    int SetNodeState(const char* id, const char* domainId, int32_t state, NodeInfo* out);
    int UpdateNodeState(NodeInfo* info);
    void SetTransport(int32_t nodeId, int32_t value);
    void SetStreamLevel(int32_t nodeId, int32_t value);
    void EnumChannels(const ModelNode* node, NodeEnumCallback callback, int user1, int user2) const;

    size_t NodeCount() const { return m_nodes.size(); }

private:
    struct WindowEntry {
        int32_t active = 0;
        INodeModelListener* window = nullptr;
    };

    CManageNodeTreeWnd();
    ~CManageNodeTreeWnd() override;

    ModelNode* NewNode(int32_t kind);
    ModelNode* AppendNode(ModelNode* parent, std::unique_ptr<ModelNode> node) override;
    ModelNode* Adopt(std::unique_ptr<ModelNode> node);
    void FreeChildren(ModelNode* node);
    void FreeNode(ModelNode* node);
    void NotifyChanged(const ModelNode& node);
    template <class Fn>
    void ForEachNode(Fn fn);

    std::vector<WindowEntry> m_windows;
    int32_t m_refCount = 1;
    ModelNode* m_root = nullptr;
    std::string m_rootAreaId;
    std::string m_rootAreaName;
    CUniqueIdAllocator m_ids;
    std::string m_domainName;
    CNodeQueries m_queries{*this};
    // Owns every live node, found by nodeId.
    std::unordered_map<int32_t, std::unique_ptr<ModelNode>> m_nodes;
};
