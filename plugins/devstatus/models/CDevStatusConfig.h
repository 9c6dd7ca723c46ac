#pragma once
// The CMS client of the device-status tab: it keeps the session the host hands
// the tab, builds the region tree (our own domain, its areas and child domains
// at any depth, as the operator opens them) and reads an area's devices and
// contact record. Every request waits for its answer (5 s) on the caller's
// thread: the window reads tree levels and device lists on its worker with an
// object of its own (AttachForLists) and hands each level to its tree here.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/PageWalk.h"
#include "plugins/devstatus/models/CRegionTree.h"
#include "plugins/devstatus/models/RegionLevel.h"
#include "plugins/devstatus/models/RegionRecords.h"
#include "xml/XmlForward.h"
#include "xml/ZXmlPtr.h"

class IZevoCommand;

// The most devices one area's list holds: more icons than anyone reads.
constexpr long long kAreaDeviceCap = 20000;

// What LoadAreaDevices did.
enum DeviceLoadResult : int {
    kDevicesLoaded = 0,
    kDevicesNoArea = -1,  // the record is not an area of the CMS
    kDevicesFailed = -2,  // the list is incomplete (a page failed, or it was cut)
};

// What GetAreaInfo did.
enum AreaInfoResult : int {
    kAreaInfoRead = 0,
    kAreaInfoNoArea = -1,
    kAreaInfoFailed = -2,
    kAreaInfoNoAnswer = -3,
    kAreaInfoUnusable = -100,
};

class CDevStatusConfig {
public:
    CDevStatusConfig();
    ~CDevStatusConfig();
    CDevStatusConfig(const CDevStatusConfig&) = delete;
    CDevStatusConfig& operator=(const CDevStatusConfig&) = delete;

    // The session (texts UTF-8) and the user it logged in as; then LoadRoot.
    void Init(IZevoCommand* command, const std::string& sessionId, const std::string& domainId,
              const std::string& domainName, const std::string& loginUser);
    // The same session with the tree holding its root alone: its first level
    // is read later (ReadLevel on a worker, then AdoptLevel).
    void SetSession(IZevoCommand* command, const std::string& sessionId, const std::string& domainId,
                    const std::string& domainName, const std::string& loginUser);
    // Only what the tree's levels and an area's device pages need, without
    // the tree: for a load on a worker of its own object. Stop is asked
    // before every request.
    void AttachForLists(IZevoCommand* command, const std::string& sessionId, std::function<bool()> stop);
    void AttachForLists(const CDevStatusConfig& session, std::function<bool()> stop);
    IZevoCommand* Command() const { return m_command; }
    const std::string& SessionId() const { return m_sessionId; }
    // Rebuilds the tree: our own domain, its root area and its child domains.
    // False when the root area could not be read (the tree holds the root alone).
    bool LoadRoot();
    // The tree anew with its root alone; the root's record.
    RegionNode ResetRoot();
    // The node's children, asking the CMS first when it has none yet (an
    // offline domain is not asked).
    std::vector<RegionNode> LoadChildNodes(const RegionNode& node);
    // Reads the children of `node` from the CMS (any thread): a domain's root
    // area and child domains (none for our own domain when its root area
    // does not answer), an area's sub-areas; each list within kRegionLevelCap.
    RegionLevel ReadLevel(const RegionNode& node, bool rootDomain);
    // Gives the level's children their ids under `parentId`; false (nothing
    // added) when the node is gone or has children already.
    bool AdoptLevel(int parentId, RegionLevel& level);
    bool GetNodeInfo(int nodeId, RegionNode& record) const;
    // Appends the area's devices to `devices` (at most kAreaDeviceCap) and
    // counts the online ones into `online`; `outcome` tells how many the CMS announced.
    int LoadAreaDevices(std::vector<DeviceRecord>& devices, int& online, const RegionNode& area,
                        PageWalkOutcome* outcome = nullptr);
    int GetAreaInfo(const RegionNode& area, AreaUnits* units);

    CRegionTree& Tree() { return m_tree; }
    const CRegionTree& Tree() const { return m_tree; }

    static constexpr unsigned kTimeoutMs = 5000;

private:
    // One page: how far the page moves the row count (0 or less ends the
    // load) and the total the answer announced.
    struct PageResult {
        int rows = -1;
        long total = 0;
    };
    template <class Page>
    PageWalkOutcome LoadPages(Page page, long long cap);
    bool Stopped() const { return m_stop && m_stop(); }

    bool GetRootArea(const RegionNode& domain, std::vector<RegionNode>& into);
    // One page of the areas under `areaId` in the node's domain (GetAllArea):
    // the answer's message, or null when it failed.
    IZXmlElement* AskAreas(const RegionNode& node, int areaId, int pageSize, int startRow,
                           ZXmlPtr<IZXmlDocument>& answer);
    PageResult GetAreaPage(const RegionNode& parent, CPageWalk& walk, std::vector<RegionNode>& into);
    PageResult GetChildDomainPage(const RegionNode& parent, CPageWalk& walk, std::vector<RegionNode>& into);
    PageResult GetAreaDevicePage(const RegionNode& area, CPageWalk& walk, std::vector<DeviceRecord>& devices,
                                 int& online);
    bool ReadArea(IZXmlElement* area, const RegionNode& parent, std::vector<RegionNode>& into);

    IZXmlElement* NewRequest(const char* type, ZXmlPtr<IZXmlDocument>& request);
    void AddText(IZXmlElement* parent, const char* name, const std::string& text);
    void AddDomainRoute(IZXmlElement* message, const RegionNode& node);
    // Sends and waits: the answer's message element, or null with the reason
    // (kAreaInfoFailed, kAreaInfoNoAnswer, kAreaInfoUnusable) in `failure`.
    IZXmlElement* Exchange(ZXmlPtr<IZXmlDocument>& request, ZXmlPtr<IZXmlDocument>& answer, int& failure);
    int NextNodeId() { return ++m_lastNodeId; }

    IZevoCommand* m_command = nullptr;
    std::string m_sessionId;
    std::string m_domainId;
    std::string m_domainName;
    std::string m_loginUser;
    ZXmlPtr<IZXmlParser> m_parser;
    CRegionTree m_tree;
    int m_lastNodeId = 1;  // 1 is the root's
    int m_deviceSeq = 0;
    // A request waits on the user-interface thread, which runs other events
    // meanwhile: a new login rebuilds the tree, a close frees this object. An
    // answer to an earlier tree is dropped, and nothing of a freed object touched.
    uint64_t m_treeSerial = 0;
    std::shared_ptr<char> m_lifetime = std::make_shared<char>(0);
    std::function<bool()> m_stop;
};
