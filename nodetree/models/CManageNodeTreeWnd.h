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
#include "xml/IZXmlDocument.h"
#include "xml/ZXmlPtr.h"

class CPageWalk;
class IZevoCommand;
class IZXmlParser;

// What a tree window hears from the model.
class INodeModelListener {
public:
    // Rebuild every item from the model.
    virtual void OnNodeTreeRebuild() = 0;
    // The node's state was just changed.
    virtual void OnNodeChanged(const NodeInfo& node) = 0;
    // The node is about to be removed (still intact).
    virtual void OnNodeRemoved(const NodeInfo& node) = 0;

protected:
    virtual ~INodeModelListener() = default;
};

// A node: its record and its links. Children keep the order they were added in.
struct ModelNode {
    NodeInfo info{};
    ModelNode* parent = nullptr;
    ModelNode* firstChild = nullptr;
    ModelNode* lastChild = nullptr;
    ModelNode* previous = nullptr;
    ModelNode* next = nullptr;
};

class CManageNodeTreeWnd {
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
    void SetQueryMode(int mode) { m_queryMode = mode; }
    int QueryMode() const { return m_queryMode; }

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
    ~CManageNodeTreeWnd();

    ModelNode* NewNode(int32_t kind);
    // Appends `node` below `parent`, or merges a device that continues the
    // parent's last device into it; returns the node that holds it now.
    ModelNode* AppendNode(ModelNode* parent, std::unique_ptr<ModelNode> node);
    ModelNode* Adopt(std::unique_ptr<ModelNode> node);
    void Link(ModelNode* parent, ModelNode* child);
    void Unlink(ModelNode* node);
    void FreeChildren(ModelNode* node);
    void FreeNode(ModelNode* node);
    void NotifyChanged(const ModelNode& node);
    template <class Fn>
    void ForEachNode(Fn fn);

    // Requests (NodeQueries.cpp). Each page reports how many rows it added, -1 on failure.
    using PageQuery = int (CManageNodeTreeWnd::*)(ModelNode* target, int startRow, long& total);
    void LoadAllPages(const NodeInfo& node, PageQuery query);
    // Whether the paged list being loaded does not hold the row yet (a CMS that
    // ignores startRow sends the same rows again).
    bool FreshRow(const char* id);
    bool QueryRootArea(ModelNode* area);
    int QueryAreas(ModelNode* area, int startRow, long& total);
    int QueryDevices(ModelNode* area, int startRow, long& total);
    int QueryChannels(ModelNode* device, int startRow, long& total);
    int QueryChildDomains(ModelNode* domain, int startRow, long& total);
    // Sends the request and returns the answer's "message" element when the
    // answer came with resultCode 0; `answer` then holds the document.
    IZXmlElement* Exchange(IZXmlDocument* request, const char* debugName, ZXmlPtr<IZXmlDocument>& answer);
    IZXmlElement* NewRequest(const char* type, IZXmlDocument** document);
    void AddText(IZXmlElement* parent, const char* name, const std::string& text);
    void AddDomainNode(IZXmlElement* parent, const NodeInfo& node);

    std::vector<WindowEntry> m_windows;
    int32_t m_refCount = 1;
    ModelNode* m_root = nullptr;
    CPageWalk* m_walk = nullptr;  // the paged list being loaded
    IZevoCommand* m_command = nullptr;
    std::string m_sessionId;
    std::string m_rootAreaId;
    std::string m_rootAreaName;
    CUniqueIdAllocator m_ids;
    IZXmlParser* m_parser = nullptr;
    int32_t m_defaultTransport = 0;
    int32_t m_defaultStreamLevel = 0;
    int32_t m_queryMode = 0;
    std::string m_userName;
    std::string m_domainId;
    std::string m_domainName;
    uint32_t m_requestTimeoutMs = 5000;
    // Owns every live node, found by nodeId.
    std::unordered_map<int32_t, std::unique_ptr<ModelNode>> m_nodes;
};
