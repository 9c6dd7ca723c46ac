#pragma once
// The e-map's model of the operator's domains, defence areas and maps, and its
// client of the CMS: paged requests for areas, maps, map elements (GUs), hot
// spots and child domains, kept as a tree of nodes; and the pushed
// alarm-linkage notice turned into linkage records. It draws nothing: the map
// manager derives from it and implements the three reactions.
//
// Everything runs on the user-interface thread except the notice handler,
// which runs on the command channel's worker and hands the record to
// OnAlarmLink there, and ReadLevel and ReadElements, which an object of a
// worker's own runs there.
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "common/PageWalk.h"
#include "common/UniqueIdAllocator.h"
#include "plugins/emap/models/AlarmLinkRecord.h"
#include "plugins/emap/models/MapElementList.h"
#include "plugins/emap/models/MapElementPlacement.h"
#include "plugins/emap/models/MapLevel.h"
#include "plugins/emap/models/MapTreeNode.h"
#include "plugins/kit/TableSession.h"
#include "xml/XmlForward.h"

class IZevoCommand;

enum MapPageKind : int {
    kPageAreas = 0,
    kPageMaps = 1,
    kPageGus = 2,
    kPageHotspots = 3,
};

// Results of one child-domain page.
constexpr int kDomainPageFailed = -1;
constexpr int kDomainPageNoAnswer = -2;
constexpr int kDomainPageRefused = -3;
constexpr int kDomainPageGone = -4;  // the node (or the model) went while the page was asked

class CEMapConfig {
public:
    static constexpr uint32_t kRequestTimeoutMs = 2000;
    static constexpr int kPageRows = 20;
    static constexpr int kDomainPageRows = 100;

    CEMapConfig();
    virtual ~CEMapConfig();
    CEMapConfig(const CEMapConfig&) = delete;
    CEMapConfig& operator=(const CEMapConfig&) = delete;

    // Frees any model, keeps the session the host handed the tab, reads the
    // login user once, subscribes the notice once and builds the model.
    void Init(const TableSession& session);
    // Init without the model's requests: the root alone, its level read later
    // (ReadLevel on a worker, then AdoptLevel).
    void InitRootOnly(const TableSession& session);
    // Builds the root, its top area and the child domains; nothing while a root exists.
    void BuildModel();
    // The root alone; nothing while a root exists.
    void BuildRoot();
    void FreeModel();

    // Pages through one of the four queries of a node; 0 when a total above 0
    // was learnt, -1 otherwise. Areas and maps fill one level of the tree
    // within kMapLevelCap, a map's channels and hot spots each stay within
    // kMapElementCap; `outcome` tells what was held and announced.
    int LoadPages(uint32_t nodeId, MapPageKind kind, PageWalkOutcome* outcome = nullptr);
    // Loads a child domain's top area and its child domains; the last page result.
    int LoadDomain(uint32_t domainNodeId, PageWalkOutcome* outcome = nullptr);

    // For a load on a worker of its own object: the session of `from`; stop
    // is asked before every request.
    void AttachForLists(const CEMapConfig& from, std::function<bool()> stop);
    // Reads the children of `node` from the CMS (any thread, on an object of
    // its own whose model it replaces): a domain's top area and child domains
    // (the login domain's top area starts as the session names it), an area's
    // sub-areas and maps.
    MapLevel ReadLevel(const MapNodeInfo& node, bool rootDomain);
    // Reads the elements of `map` from the CMS the same way: its channels,
    // then its hot spots, within kMapElementCap for both together. They name
    // the map's own node id.
    MapElementList ReadElements(const MapNodeInfo& map);
    // The level's children join the node of that id in the model of serial
    // `model`; false (nothing added) when it is gone or has children already.
    bool AdoptLevel(uint32_t parentId, uint64_t model, const MapLevel& level);
    // Counts the models freed: a level read for an earlier one is dropped.
    uint64_t ModelSerial() const { return m_modelSerial; }

    bool GetNodeInfo(uint32_t nodeId, MapNodeInfo& out, bool notify);
    int GetNodeObjectId(uint32_t nodeId) const;                         // -1 when unknown
    int64_t FindMapNode(const std::string& domainId, int mapId) const;  // node id, -1 when unknown
    std::vector<uint32_t> CollectChildren(uint32_t nodeId) const;
    // The node of a child domain's id, -1 when the model has none.
    int64_t FindDomainNode(const std::string& domainId) const;
    // A child domain can be browsed (on line) or not; false for an unknown node.
    bool SetDomainActive(uint32_t nodeId, bool active);
    // The node above, -1 for the root or an unknown node.
    int64_t ParentNode(uint32_t nodeId) const;
    const MapTreeNode* Root() const { return m_root.get(); }

    // A page of the tree's load failed since the model was built: the tree
    // lacks what that page would have brought.
    bool TreeIncomplete() const { return m_incomplete; }

    const std::string& SessionId() const { return m_session.sessionId; }
    const std::string& DomainId() const { return m_session.domainId; }
    IZevoCommand* Command() const { return m_session.command; }
    // For tests and a host without a profile: the login user sent with GetChildDomain.
    void SetLoginUser(const std::string& user) { m_loginUser = user; }

    // Ends the AlarmLinkMap subscription; once it returns OnAlarmLink is not
    // running and never runs again. A derived class calls it first in its
    // destructor, before its own members go (the destructor here is too late).
    void StopAlarmLinks();

    // The subscription handler of AlarmLinkMap (command worker thread); always 1.
    static int OnAlarmLinkMap(IZevoCommand* channel, int sequence, IZXmlDocument* message, void* user);

protected:
    // A map element of a GU or hot-spot page.
    virtual void AddElement(const MapElementPlacement& element);
    // The notice's record, valid during the call; command worker thread.
    virtual void OnAlarmLink(const AlarmLinkRecord& record);
    // The area (and domain) of the map GetNodeInfo was asked about with notify.
    virtual void OnAreaChanged(int areaId, const std::wstring& areaName, const std::string& domainId,
                               const std::string& domainName);

private:
    std::unique_ptr<MapTreeNode> NewNode(int32_t kind, const MapTreeNode* inheritFrom);
    MapTreeNode* FindNode(uint32_t nodeId) const;
    // After a wait: the node while the model is still the one of `model`.
    MapTreeNode* FindNodeOfModel(uint32_t nodeId, uint64_t model) const;
    void FreeNodeIds(MapTreeNode& node);
    void PrepareSession(const TableSession& session);
    bool Stopped() const { return m_stop && m_stop(); }
    // The login domain's top area as the session names it, before the CMS answers.
    std::unique_ptr<MapTreeNode> SessionTopArea(const MapTreeNode& root);
    // The room left in the node's level of the tree.
    long long LevelRoom(uint32_t nodeId) const;
    // The model's root stands for `node` alone (a worker's object); its id.
    uint32_t RootAlone(const MapNodeInfo& node);
    // LoadPages within `cap` rows.
    int WalkPages(uint32_t nodeId, MapPageKind kind, long long cap, PageWalkOutcome* outcome);
    // A map element read: to the list being read apart, else to AddElement.
    void Place(const MapElementPlacement& element);

    // Requests (CEMapConfigQueries.cpp).
    IZXmlElement* NewRequest(const char* type, IZXmlDocument** document);
    void AddText(IZXmlElement* parent, const char* name, const std::string& text);
    void AddDomainRoute(IZXmlElement* request, const MapTreeNode& node);
    // The answer's "message" when the request succeeded with resultCode 0, else null.
    IZXmlElement* Exchange(IZXmlDocument* request, const char* debugName, IZXmlDocument** answer);
    bool QueryTopArea(MapTreeNode& node);
    bool QueryPage(uint32_t nodeId, MapPageKind kind, CPageWalk& walk, long& total);
    // Only the rows the walk took (`taken`, by id) join the node.
    bool ReadAreaPage(MapTreeNode& node, IZXmlElement* message, std::set<std::string>& taken);
    bool ReadMapPage(MapTreeNode& node, IZXmlElement* message, std::set<std::string>& taken);
    bool ReadGuPage(MapTreeNode& node, IZXmlElement* message, std::set<std::string>& taken);
    bool ReadHotspotPage(MapTreeNode& node, IZXmlElement* message, std::set<std::string>& taken);
    int QueryChildDomainPage(uint32_t nodeId, CPageWalk& walk, long& total);
    int LoadChildDomains(uint32_t nodeId, PageWalkOutcome* outcome);
    void ReadLoginUser();

    TableSession m_session;
    IZXmlParser* m_parser = nullptr;
    std::unique_ptr<MapTreeNode> m_root;
    CUniqueIdAllocator m_nodeIds;
    int m_subscription = -1;
    IZevoCommand* m_subscribedOn = nullptr;
    std::string m_loginUser;
    bool m_incomplete = false;
    // A request waits on the user-interface thread, which runs other events
    // meanwhile: they may free the model (a lost link, a new login) or this
    // object (a close). What waited looks its node up again afterwards.
    uint64_t m_modelSerial = 0;                                    // counts the models freed
    std::shared_ptr<char> m_lifetime = std::make_shared<char>(0);  // goes with this object
    std::function<bool()> m_stop;
    std::vector<MapElementPlacement>* m_placed = nullptr;  // the list ReadElements fills
};
