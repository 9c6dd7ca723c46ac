#pragma once
// The working window of the e-map tab: the map layer on the left and, in the
// 206-pixel panel at the right, the refresh button and the tree of domains,
// defence areas and maps (children loaded when an item is first opened).
// Choosing a map opens it on the layer with its elements; hot spots and the
// live-video tab's hand-over lead to other maps. Alarm linkage notices come
// on the command worker, wait in the linkage queue and reach the window
// through its CUiWorker: each becomes a row of the linkage list and blinks
// the elements of the map shown. A level of the tree loads on the worker
// under a loading item while input goes on, and so do a map's elements under
// a note on the map and the levels the hand-over's walk lacks; a list cut at
// its cap says so with its count, and a page of the tree that could not be
// read marks the tree incomplete, which the panel says.
#include <QIcon>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "device/DeviceRecords.h"
#include "language/IZLanguage.h"
#include "platform/ui/UiWorker.h"
#include "plugins/api/ClientRecords.h"
#include "plugins/emap/models/CEMapConfig.h"
#include "plugins/emap/models/CLinkageQueue.h"
#include "plugins/emap/view/IEMapLayerOwner.h"
#include "plugins/emap/view/ILinkageListOwner.h"
#include "plugins/kit/TableSession.h"
#include "xml/ICuConfig.h"
#include "xml/ZXmlPtr.h"

class CEMapLayer;
class CImgButton;
class CMapLinkageDlg;
class CMapVideoPopups;
class CToolTipCtrl;
class CZTransStatic;
class CZTreeCtrl;
class QTreeWidgetItem;

class CEMapManager : public QWidget,
                     public CEMapConfig,
                     public IEMapLayerOwner,
                     public ILinkageListOwner,
                     private ILinkageSink {
public:
    static constexpr int kTreeId = 112;
    static constexpr int kLayerId = 6002;
    static constexpr int kRefreshId = 6003;
    static constexpr int kPanelWidth = 226;  // wider than the usual 206: the map names fit
    static constexpr int kStripWidth = 3;
    static constexpr int kNodeIdRole = Qt::UserRole;

    CEMapManager(CToolTipCtrl* tooltips, std::function<void()> collapseLinkagePanel, QWidget* parent);
    ~CEMapManager() override;

    void SetLinkageList(CMapLinkageDlg* list) { m_linkageList = list; }

    // The session: the model is built anew and the tree shows its top.
    void InitSession(const TableSession& session, const std::string& user);
    // The CMS link is lost: the model and every tree item go.
    void FreeModelAndTree();
    void RebuildTree();
    // Shows the item's children: at once when the model holds them, else
    // read on the worker under a loading item.
    void ExpandItem(QTreeWidgetItem* item);
    // A level of the tree is being read.
    bool TreeLoading() const { return m_levelNode >= 0; }
    // The map shown waits for its elements.
    bool ElementsLoading() const { return m_elementsLoading; }
    // The hand-over's walk waits for a level of the tree.
    bool HandOverWalking() const { return m_walk.has_value(); }
    void OpenMap(uint32_t nodeId);
    // The refresh button: the map closes, the model is read again.
    void Refresh();
    // A click on a tree item (on its expand button or elsewhere).
    void ClickItem(QTreeWidgetItem* item, bool onExpandButton);

    // The live-video tab's hand-over, one step at a time; step -1 answers 1
    // when the channel's map is shown, or is on its way: the levels of the
    // tree it lacks load on the worker, and the map opens when they came. A
    // newer hand-over, a click on another item of the tree (the operator's
    // newer choice), a new tree or the close drops the walk.
    int OnHandOver(int step, const void* data, int length);
    int LocateChannel(const std::wstring& path, const GuMapLocation& location);
    // Draws the part of the shown map around the channel into the request's
    // window and names the map and its area; false when nothing was drawn.
    bool OnMapPreview(const std::string& guId, const std::string& domainId, HWND target, std::string& mapName,
                      std::string& areaName);
    void OnChildDomainState(const ChildDomainState& record);
    void OnAlarmRecord(const std::string& guId);
    void OnOnlineState(const PuOnlineState& record);
    // The tab shown or hidden: the video pop-ups show and hide with it.
    void SetShown(bool shown);
    // The client locked or unlocked: the pop-ups follow.
    void EnablePopups(bool enable);
    bool Shown() const { return m_shown; }

    // The linkage settings.
    EMapSettings Settings() const { return m_queue.Settings(); }
    void WriteSettings(const EMapSettings& settings);
    int LoginLanguage() const { return m_loginLanguage; }

    // IEMapLayerOwner.
    std::string LoginDomainId() const override { return DomainId(); }
    std::string CmsHost() const override { return m_cmsHost; }
    void ClearAlarm(const std::string& guId) override;
    void GotoMap(int mapId, const std::string& domainId) override;
    void OpenVideo(const MapVideoRequest& request) override;
    // The map shown has no picture: elements still to come for it add nothing.
    void MapPictureFailed() override;

    // ILinkageListOwner.
    void GoToLinkage(int areaId, int seq, int column, const std::string& domainId) override;
    void RemoveLinkage(int seq, int areaId, const std::string& domainId) override;
    std::optional<std::string> LinkageTip(int seq, int column) const override;

    // Waiting linkage records reach the list and the map now (posted after a notice).
    void DrainLinks();
    void Shutdown();

    CEMapLayer* Layer() const { return m_layer; }
    CZTreeCtrl* Tree() const { return m_tree; }
    CImgButton* RefreshButton() const { return m_refresh; }
    CZTransStatic* IncompleteNote() const { return m_incompleteNote; }
    int64_t CurrentNode() const { return m_currentNode; }
    QTreeWidgetItem* FindItem(uint32_t nodeId) const;
    const CLinkageQueue& Queue() const { return m_queue; }

protected:
    void AddElement(const MapElementPlacement& element) override;
    void OnAlarmLink(const AlarmLinkRecord& record) override;
    void OnAreaChanged(int areaId, const std::wstring& areaName, const std::string& domainId,
                       const std::string& domainName) override;

    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    // ILinkageSink.
    void AddLinkageRow(const AlarmLinkRecord& record) override;
    void RemoveLinkageRow(int seq) override;
    void ApplyLinkageRows(const std::vector<int>& removed, const std::vector<AlarmLinkRecord>& added) override;
    void Blink(const BlinkOrder& order) override;
    void BlinkAll(const std::vector<BlinkOrder>& orders) override;

    // What a CMS wait (which runs other events) may take away: this window (a
    // close) and every tree item with the model's nodes (a lost link, a new
    // login, a refresh). After a wait the code asks Lost() and finds its item
    // again by its node id.
    class TreeWatch {
    public:
        explicit TreeWatch(CEMapManager* manager) : m_manager(manager), m_tree(manager->m_treeSerial) {}
        bool Closed() const { return !m_manager; }
        bool Lost() const { return !m_manager || m_manager->m_treeSerial != m_tree; }

    private:
        QPointer<CEMapManager> m_manager;
        uint64_t m_tree;
    };

    void ClearTree();
    LinkageScene Scene() const;
    QTreeWidgetItem* AddTreeItem(QTreeWidgetItem* parent, const MapNodeInfo& node);
    void SetItemLook(QTreeWidgetItem* item, const MapNodeInfo& node);
    void AddChildItems(QTreeWidgetItem* item, uint32_t nodeId);
    // A level loads on the worker; a newer load, a new tree or the close
    // drops it. The load's number, 0 when none started.
    int LoadLevelLater(const MapNodeInfo& node);
    void TakeLevel(int load, uint32_t nodeId, uint64_t model, MapLevel level);
    void ShowLevel(QTreeWidgetItem* item, uint32_t nodeId, uint64_t model, const MapLevel& level);
    void DropLevelLoad();
    // "List incomplete" with the count shown (and announced, when more were).
    QString ListIncompleteText(const PageWalkOutcome& outcome) const;

    // The hand-over's walk from the root down the path's domains and areas
    // to the channel's map.
    struct HandOverWalk {
        std::vector<std::string> parts;  // the login domain, child domains, then areas
        size_t domains = 0;              // the parts after the first that name domains
        size_t next = 1;                 // the part looked up next
        uint32_t node = 0;               // where the walk stands
        bool areaShown = false;          // the last area's children are shown
        std::set<uint32_t> read;         // nodes whose level the walk had read
        int load = 0;                    // the level load it waits for, 0 for none
        std::string domainId;            // the channel's
        std::string guId;
        int mapId = 0;
    };
    enum class WalkStep { kReady, kWaits, kFailed };
    // Goes down as far as the tree holds; waits for a level it lacks.
    void WalkOn();
    // The children of the walk's node shown as items, now or after a level load.
    WalkStep ShowWalkLevel(HandOverWalk& walk);
    int64_t FindChildNode(uint32_t parent, bool domain, const std::string& id);
    void EndWalk(int64_t mapNode);
    // Opens the channel's map (when not shown) and locates the channel on it.
    void ShowChannelMap(int64_t mapNode, const std::string& guId, const std::string& domainId);

    // A map's elements load on the worker; a newer map, the map's close, a
    // failed picture or the tab's close drops them.
    void LoadElementsLater(const MapNodeInfo& map);
    void TakeElements(int load, const MapNodeInfo& map, MapElementList list);
    void DropElementLoad();
    // The layer's LocateElement, once the shown map's elements are there.
    void LocateWhenShown(const std::string& guId, const std::string& domainId, int streamKind, bool openVideo);
    // Takes the items that stand for no node (loading, list incomplete) from under `item`.
    void RemoveNoteItems(QTreeWidgetItem* item);
    // Shows the map of `node`: picture, elements, kept links, hot spots.
    void ShowMap(const MapNodeInfo& node);
    void SelectNodeItem(uint32_t nodeId);
    void ShowIncomplete();
    void ClearMap();
    std::wstring Text(const char* key) const;

    std::function<void()> m_collapseLinkagePanel;
    ZXmlPtr<IZLanguage> m_language;
    ZXmlPtr<ICuConfig> m_config;
    CMapLinkageDlg* m_linkageList = nullptr;  // the view's
    CEMapLayer* m_layer = nullptr;
    CZTreeCtrl* m_tree = nullptr;
    CImgButton* m_refresh = nullptr;
    CZTransStatic* m_incompleteNote = nullptr;
    QIcon m_icons[5];
    QImage m_frameLeft, m_frameTop, m_frameBottom, m_frameRight;
    std::wstring m_title;
    std::string m_cmsHost;
    int64_t m_currentNode = -1;
    int64_t m_shownMapNode = -1;  // the map on the layer; its pages' elements alone are added
    uint64_t m_treeSerial = 0;    // counts the clearings of the tree
    bool m_shown = false;
    bool m_filling = false;           // items the window adds itself are not the operator's
    std::atomic<int> m_levelLoad{0};  // counts the tree-level loads: only the newest is taken
    int64_t m_levelNode = -1;         // the node whose level loads on the worker, -1 for none
    std::optional<HandOverWalk> m_walk;
    std::atomic<int> m_elementLoad{0};  // counts the element loads: only the newest is taken
    bool m_elementsLoading = false;
    struct Locate {
        std::string guId, domainId;
        int streamKind = 0;
        bool openVideo = false;
    };
    std::optional<Locate> m_locateAfterElements;
    int m_loginLanguage = 0;
    std::wstring m_handOverPath;
    GuMapLocation m_handOverLocation{};
    std::unique_ptr<CMapVideoPopups> m_popups;  // over the layer; they go before it
    CLinkageQueue m_queue;
    CUiWorker m_worker;  // last: it goes first, and with it every drain not yet run
};
