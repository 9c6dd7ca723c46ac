#pragma once
// The working area of the device-status tab: on the left the devices of the
// chosen area as large icons (on line or off line, the name under each, the
// details in a tooltip); on the right a 206-pixel panel with the refresh
// button and the region tree. Choosing an area loads its devices and tells
// the summary line; online notices change the pictures, and the summary is
// redrawn at most once per 500 ms however many came in between. A tree level
// and a device list load on the window's worker while input goes on: the
// tree shows a loading item meanwhile, and a list cut short says so with its count.
#include <QIcon>
#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "controls/CImgButton.h"
#include "controls/CZTreeCtrl.h"
#include "language/IZLanguage.h"
#include "platform/ui/UiWorker.h"
#include "plugins/api/ClientRecords.h"
#include "plugins/devstatus/models/CDevStatusConfig.h"
#include "plugins/devstatus/models/CDeviceRoster.h"
#include "xml/ZXmlPtr.h"

class QListWidget;
class QListWidgetItem;
class QTreeWidgetItem;
class IZevoCommand;

// What the summary line shows: the region, its devices and how many are on
// line; `incomplete` when the list lacks devices, with the number the CMS
// announced (0 when it is not known).
using SummarySink =
    std::function<void(const std::wstring& region, int total, int online, bool incomplete, long long announced)>;

class CDevStatusWnd : public QWidget {
public:
    static constexpr int kListId = 6321;
    static constexpr int kTreeId = 6322;
    static constexpr int kRegionInfoCommand = 6323;
    static constexpr int kRefreshId = 6324;
    static constexpr int kPanelWidth = 206;
    static constexpr int kStripWidth = 3;
    static constexpr int kSummaryPeriodMs = 500;
    static constexpr int kFirstShowDelayMs = 300;

    CDevStatusWnd(SummarySink summary, QWidget* parent);
    ~CDevStatusWnd() override;

    // The session: the region tree is read and shown after a short delay.
    void Init(IZevoCommand* command, const std::string& sessionId, const std::string& domainId,
              const std::string& domainName, const std::string& loginUser);
    // Deletes the tree items, reads the tree again and shows the root open.
    void Refresh();
    // Shows the root and reads its level (the first display after Init).
    void ShowTree();

    // The handlers of the host's notices (on the user-interface thread).
    void OnPuOnlineState(const PuOnlineState& record);
    void OnDomainDeleted(const std::string& domainId);
    void OnDomainState(const ChildDomainState& record);

    // What the operator does in the tree (the click on an item, its expand
    // button, the region information of an area).
    void ClickItem(QTreeWidgetItem* item, bool onExpandButton);
    void OpenRegionInfo(QTreeWidgetItem* item);

    QListWidget* DeviceList() const { return m_list; }
    // An area's devices are on their way (read or added to the list).
    bool DevicesLoading() const { return m_devicesLoading; }
    // A level of the tree is being read.
    bool TreeLoading() const { return m_levelNode >= 0; }
    CZTreeCtrl* RegionTree() const { return m_tree; }
    CImgButton* RefreshButton() const { return m_refresh; }
    QTreeWidgetItem* CurrentItem() const { return m_currentNode < 0 ? nullptr : FindItem(m_currentNode); }
    QTreeWidgetItem* FindItem(int nodeId) const;
    CDevStatusConfig& Config() { return m_config; }
    // The tooltip of a device row (empty for an unknown row).
    std::wstring DeviceTip(int seq) const;
    std::wstring Text(const char* key) const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What a CMS wait (or a menu's loop), which runs other events, may take
    // away: this window (a close) and every tree item (a new login, a
    // refresh). After it the code asks Lost() and finds its item again by id.
    class TreeWatch {
    public:
        explicit TreeWatch(CDevStatusWnd* wnd) : m_wnd(wnd), m_tree(wnd->m_treeSerial) {}
        bool Lost() const { return !m_wnd || m_wnd->m_treeSerial != m_tree; }

    private:
        QPointer<CDevStatusWnd> m_wnd;
        uint64_t m_tree;
    };

    void ClearTree();
    QTreeWidgetItem* AddTreeItem(QTreeWidgetItem* parent, const RegionNode& node);
    void SetItemLook(QTreeWidgetItem* item, const RegionNode& node);
    // Shows the node's children, reading them on the worker when the tree has none yet.
    void FillChildren(int nodeId, bool expand);
    // A level loads on the worker under a loading item; a newer click, a new
    // tree or the close drops it.
    void LoadLevel(const RegionNode& node, bool expand);
    void TakeLevel(int load, int nodeId, bool expand, RegionLevel level);
    void DropLevelLoad();
    // Takes the items that stand for no node (loading, list incomplete) from under `item`.
    void RemoveNoteItems(QTreeWidgetItem* item);
    std::wstring IncompleteText(long long shown, long long announced) const;
    // An area's devices load on the worker, the list says so meanwhile and
    // input goes on; a newer load, a new tree or the close drops it.
    void LoadDevices(int nodeId);
    struct LoadedDevices {
        std::vector<DeviceRecord> devices;
        int result = kDevicesLoaded;
        PageWalkOutcome outcome;
    };
    void ShowDevices(LoadedDevices loaded);
    // Rows from `first` on, a few hundred a turn so that input goes on between.
    void AddDeviceRows(int load, size_t first);
    void TellSummary();
    void ShowDeviceState(int index);
    void SetDomainOnline(const std::string& domainId, int online);
    void OnSummaryTick();
    void ShowContextMenu(const QPoint& position);

    SummarySink m_summary;
    ZXmlPtr<IZLanguage> m_language;
    CDevStatusConfig m_config;
    CDeviceRoster m_roster;
    QListWidget* m_list = nullptr;
    CZTreeCtrl* m_tree = nullptr;
    CImgButton* m_refresh = nullptr;
    int m_currentNode = -1;                         // the node of the item chosen last, -1 for none
    uint64_t m_treeSerial = 0;                      // counts the clearings of the tree
    std::wstring m_region;                          // the name of the area whose devices are shown
    bool m_filling = false;                         // items added by the window itself are not clicks
    QIcon m_deviceOfflineIcon, m_deviceOnlineIcon;  // made once: a list holds thousands of rows
    QImage m_areaPicture, m_domainPicture, m_domainOffPicture;
    QImage m_frameLeft, m_frameTop, m_frameBottom, m_frameRight;
    QTimer m_summaryTimer;
    QTimer m_firstShowTimer;
    std::atomic<int> m_deviceLoad{0};  // counts the device loads: only the newest shows
    bool m_devicesLoading = false;
    bool m_devicesIncomplete = false;  // the list shown lacks devices
    long long m_devicesAnnounced = 0;  // what the CMS announced for it
    std::atomic<int> m_levelLoad{0};   // counts the tree-level loads: only the newest is taken
    int m_levelNode = -1;              // the node whose level loads, -1 for none
    // Online notices that came while the devices load, the latest of each
    // device; applied over the list when it comes. At most as many as a list holds.
    std::unordered_map<std::string, int> m_statesWhileLoading;
    CUiWorker m_worker;  // last: goes first
};
