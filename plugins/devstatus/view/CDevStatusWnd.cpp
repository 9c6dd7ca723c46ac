/*
 * Shows the devices of an area as icons beside a region tree whose levels are read when they are
 * first opened, and keeps the icons current as state notices arrive. A click leads through
 * ClickItem to FillChildren and, for an area, to LoadDevices; the reading runs on m_worker and
 * comes back to TakeLevel or ShowDevices. A load carries the value its counter had at the start,
 * and its result is dropped once m_levelLoad or m_deviceLoad has moved on. The roster holds the
 * device states, the list rows mirror it by index, and the summary goes out when the rows are
 * complete or on a timer tick after changes.
 */
#include "plugins/devstatus/view/CDevStatusWnd.h"

#include <algorithm>

#include <QContextMenuEvent>
#include <QIcon>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QTreeWidgetItem>

#include "common/PageWalk.h"
#include "common/StringUtil.h"
#include "controls/CWatchedWindow.h"
#include "controls/ControlPlacement.h"
#include "controls/SkinImage.h"
#include "controls/SkinLook.h"
#include "controls/TreeItems.h"
#include "controls/ZMenuEx.h"
#include "language/TextTemplate.h"
#include "palette/DevStatusPalette.h"
#include "platform/ui/UiLook.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/WindowHandle.h"
#include "plugins/devstatus/dialogs/CRegionUnitsInfoDlg.h"

namespace {

constexpr int kNodeIdRole = Qt::UserRole;  // 0 on the loading and list-incomplete items
// Has the same value as kNodeIdRole, but this one is set on list rows and the other on tree items,
// so they do not meet.
constexpr int kSeqRole = Qt::UserRole;
// Notices kept while devices load: no more devices than a list holds.
constexpr size_t kMaxStatesWhileLoading = static_cast<size_t>(kAreaDeviceCap);
// Rows are added in portions so that other events get a turn in between: 1200 devices take three
// turns of 500, 500 and 200 rows.
constexpr size_t kRowsPerTurn = 500;

QString Wide(const std::wstring& text) { return QString::fromStdWString(text); }

}  // namespace

CDevStatusWnd::CDevStatusWnd(SummarySink summary, QWidget* parent)
    : QWidget(parent), m_summary(std::move(summary)), m_language(ZevoCreateLanguage()) {
    QImage deviceOffline, deviceOnline;
    LoadSkinImage("realtime\\cu_dev_offline.jpg", deviceOffline);
    LoadSkinImage("realtime\\cu_dev_online.jpg", deviceOnline);
    m_deviceOfflineIcon = QIcon(QPixmap::fromImage(deviceOffline));
    m_deviceOnlineIcon = QIcon(QPixmap::fromImage(deviceOnline));
    LoadSkinImage("realtime\\cu_tree_reg.jpg", m_areaPicture);
    LoadSkinImage("realtime\\cu_tree_domain.jpg", m_domainPicture);
    LoadSkinImage("realtime\\cu_tree_domain_off.jpg", m_domainOffPicture);
    LoadSkinImage("realtime\\cu_tree_left_border.jpg", m_frameLeft);
    LoadSkinImage("realtime\\cu_tree_top.jpg", m_frameTop);
    LoadSkinImage("realtime\\cu_tree_bottom.jpg", m_frameBottom);
    LoadSkinImage("realtime\\cu_tree_right.jpg", m_frameRight);

    m_list = new QListWidget(this);
    CreateControl(m_list, this, QRect(), kListId);
    m_list->setViewMode(QListView::IconMode);
    m_list->setIconSize(QSize(32, 32));
    m_list->setResizeMode(QListView::Adjust);
    m_list->setMovement(QListView::Static);
    m_list->setUniformItemSizes(true);
    m_list->setGridSize(QSize(96, 64));
    m_list->setWordWrap(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setFlow(QListView::TopToBottom);  // columns from left to right, scrolled sideways
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette listColours = m_list->palette();
    listColours.setColor(QPalette::Base, ToQColor(DevStatusPalette::kDeviceListFace));
    listColours.setColor(QPalette::Text, ToQColor(DevStatusPalette::kDeviceListText));
    m_list->setPalette(listColours);
    m_list->setAccessibleName(Wide(Text("device_list")));

    m_tree = new CZTreeCtrl(this);
    CreateControl(m_tree, this, QRect(), kTreeId);
    QPalette treeColours = m_tree->palette();
    treeColours.setColor(QPalette::Base, ToQColor(DevStatusPalette::kRegionTreeFace));
    treeColours.setColor(QPalette::Text, ToQColor(DevStatusPalette::kRegionTreeText));
    m_tree->setPalette(treeColours);
    m_tree->setIconSize(QSize(16, 16));
    // The area's menu comes with the right button's release on an item (as the
    // tree reports a right click), or with the keyboard's menu key.
    m_tree->viewport()->installEventFilter(this);
    m_tree->installEventFilter(this);
    m_tree->setAccessibleName(Wide(Text("region_tree")));
    connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int) { ClickItem(item, false); });
    // setExpanded in this class's own code raises this signal too; m_filling tells those calls
    // from the operator's, which would otherwise start a second fill of the same item. The item is
    // already open here, so FillChildren need not expand it.
    connect(m_tree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
        if (!m_filling && item->childCount() == 0) FillChildren(item->data(0, kNodeIdRole).toInt(), false);
    });

    m_refresh = new CImgButton(12, this);
    CreateControl(m_refresh, this, QRect(), kRefreshId);
    m_refresh->SetImages("realtime\\cu_update_dev.jpg", "realtime\\cu_sel_update_dev.jpg");
    m_refresh->setAccessibleName(Wide(Text("refresh")));
    connect(m_refresh, &QAbstractButton::clicked, this, [this] { Refresh(); });

    // Runs for the life of the window. Notices only change the roster and the row, and the tick
    // passes the new counts on, so a burst within one period costs one summary.
    m_summaryTimer.setInterval(kSummaryPeriodMs);
    connect(&m_summaryTimer, &QTimer::timeout, this, [this] { OnSummaryTick(); });
    m_summaryTimer.start();
    m_firstShowTimer.setSingleShot(true);
    connect(&m_firstShowTimer, &QTimer::timeout, this, [this] { ShowTree(); });
}

CDevStatusWnd::~CDevStatusWnd() = default;

std::wstring CDevStatusWnd::Text(const char* key) const {
    return m_language ? Utf8ToWide(m_language->GetTextA("DevStatus", key)) : std::wstring();
}

void CDevStatusWnd::Init(IZevoCommand* command, const std::string& sessionId, const std::string& domainId,
                         const std::string& domainName, const std::string& loginUser) {
    // The items of an earlier login name nodes of the tree about to be replaced.
    ClearTree();
    m_config.SetSession(command, sessionId, domainId, domainName, loginUser);
    // Starting a timer that is already running restarts it, so two logins in quick succession
    // build the tree once, from the later session.
    m_firstShowTimer.start(kFirstShowDelayMs);
}

// Brings the window back to having no tree. Raising both counters makes results still on their way
// stale, and m_levelNode is reset because its loading item went with the tree. The device list is
// emptied only when it was still loading; a finished one stays on show and goes on taking notices.
void CDevStatusWnd::ClearTree() {
    m_tree->clear();
    m_currentNode = -1;
    ++m_treeSerial;
    ++m_levelLoad;  // the levels and the area of loads under way belong to the old tree
    m_levelNode = -1;
    ++m_deviceLoad;
    if (m_devicesLoading) {
        m_devicesLoading = false;
        m_statesWhileLoading.clear();
        m_list->clear();
    }
}

// The items go before the records they name are reset. ShowTree clears once more, which finds
// nothing left to remove.
void CDevStatusWnd::Refresh() {
    ClearTree();
    m_config.ResetRoot();
    ShowTree();
}

void CDevStatusWnd::ShowTree() {
    // A refresh may come before the delayed first show; without the stop the tree would be built a
    // second time.
    m_firstShowTimer.stop();
    ClearTree();
    const RegionNode* root = m_config.Tree().Root();
    if (!root) return;
    // A copy, so that the steps below do not depend on a pointer into the tree's own records.
    const RegionNode record = *root;
    QTreeWidgetItem* item = AddTreeItem(nullptr, record);
    if (!item) return;
    // The root is made current by hand and filled directly: ClickItem returns at once for the node
    // that is already current.
    m_currentNode = record.nodeId;
    m_tree->setCurrentItem(item);
    FillChildren(record.nodeId, true);
}

// A node without a name gets no item and returns null. It stays in the configuration's tree, but
// nothing below it can be opened from here.
QTreeWidgetItem* CDevStatusWnd::AddTreeItem(QTreeWidgetItem* parent, const RegionNode& node) {
    if (node.name.empty()) return nullptr;
    return InsertTreeItem(m_tree, parent, Wide(Utf8ToWide(node.name)), node.nodeId,
                          [&](QTreeWidgetItem* item) { SetItemLook(item, node); });
}

// An area looks the same whatever its online value; any other node counts as on line with the
// value 1 alone. ShowIndicator draws the expand button even without children, which is what lets
// the operator open a level that has not been read yet.
void CDevStatusWnd::SetItemLook(QTreeWidgetItem* item, const RegionNode& node) {
    const bool area = node.kind == kRegionArea;
    const QImage& picture = area ? m_areaPicture : (node.online == 1 ? m_domainPicture : m_domainOffPicture);
    item->setIcon(0, picture.isNull() ? QIcon() : QIcon(QPixmap::fromImage(picture)));
    item->setChildIndicatorPolicy(area || node.online == 1 ? QTreeWidgetItem::ShowIndicator
                                                           : QTreeWidgetItem::DontShowIndicator);
}

// Takes the cheapest source that has the level: items already present are just expanded, records
// already in the configuration's tree become items, and only when there are none is the CMS asked
// through LoadLevel.
void CDevStatusWnd::FillChildren(int nodeId, bool expand) {
    RegionNode node;
    QTreeWidgetItem* item = FindItem(nodeId);
    if (!item || !m_config.GetNodeInfo(nodeId, node)) return;
    // The loading item counts as a child, so a level that is being read is not requested a second
    // time.
    if (item->childCount() == 0) {
        const std::vector<RegionNode> children = m_config.Tree().Children(nodeId);
        // Nothing read yet (or nothing there the last time): the CMS is asked.
        if (children.empty()) {
            LoadLevel(node, expand);
            return;
        }
        m_filling = true;
        for (const RegionNode& child : children) AddTreeItem(item, child);
        m_filling = false;
    }
    m_filling = true;
    if (expand) item->setExpanded(true);
    m_filling = false;
}

void CDevStatusWnd::LoadLevel(const RegionNode& node, bool expand) {
    if (node.kind == kRegionDomain && node.online != 1) return;
    // Other kinds of node have no level to read, and an off-line domain was turned away above, so
    // no loading item is left hanging under them.
    if (node.kind != kRegionDomain && node.kind != kRegionArea) return;
    // One level is read at a time. This comes before the item is looked up because it deletes the
    // loading item of the previous read.
    DropLevelLoad();
    QTreeWidgetItem* item = FindItem(node.nodeId);
    if (!item) return;
    m_filling = true;
    auto* loading = new QTreeWidgetItem(item, QStringList(Wide(Text("dev_loading"))));
    // The id 0 is how RemoveNoteItems recognises this item later. Being enabled but not
    // selectable, it cannot be chosen like a region.
    loading->setData(0, kNodeIdRole, 0);
    loading->setFlags(Qt::ItemIsEnabled);
    if (expand) item->setExpanded(true);
    m_filling = false;
    m_levelNode = node.nodeId;
    // DropLevelLoad has already raised the counter, so from 4 it goes to 5 and this load gets 6. A
    // later click makes it 7, and the result marked 6 is then ignored. Only equality counts, not
    // the size of the step.
    const int load = ++m_levelLoad;
    // Worked out before the task starts, so that the worker need not look into the tree this
    // window is using.
    const bool rootDomain = m_config.Tree().Root() && m_config.Tree().Root()->nodeId == node.nodeId;
    // An object of the worker's own asks the CMS; the tree takes its level here.
    auto reader = std::make_shared<CDevStatusConfig>();
    // The reader can ask this while it works and give up early once the worker is stopping or a
    // newer load has begun. The counter is read from the worker's side, hence the explicit load().
    reader->AttachForLists(m_config, [this, load] { return m_worker.StopRequested() || m_levelLoad.load() != load; });
    const bool started = m_worker.Run(
        "region-level", [reader, node, rootDomain] { return reader->ReadLevel(node, rootDomain); },
        [this, load, nodeId = node.nodeId, expand](RegionLevel level) {
            TakeLevel(load, nodeId, expand, std::move(level));
        });
    // Without a task TakeLevel is not called, so the loading item has to be removed here.
    if (!started) DropLevelLoad();
}

void CDevStatusWnd::TakeLevel(int load, int nodeId, bool expand, RegionLevel level) {
    // A newer click, a new tree or the close came first: nothing of it is shown.
    if (load != m_levelLoad.load()) return;
    // No read is under way from here on; a later DropLevelLoad must not go looking for this
    // loading item.
    m_levelNode = -1;
    QTreeWidgetItem* item = FindItem(nodeId);
    // Has to precede the childCount tests below, which would otherwise take the loading item for a
    // real child. The item may be null when its parent domain was emptied meanwhile.
    RemoveNoteItems(item);
    RegionNode node;
    if (!m_config.GetNodeInfo(nodeId, node)) return;
    // A domain that went off line meanwhile keeps its children hidden.
    if (node.kind == kRegionDomain && node.online != 1) return;
    // Done before the check for the item, so the level that was read is kept for the next opening
    // even when there is no item to put it under.
    m_config.AdoptLevel(nodeId, level);
    if (!item) return;
    m_filling = true;
    if (item->childCount() == 0)
        for (const RegionNode& child : m_config.Tree().Children(nodeId)) AddTreeItem(item, child);
    // The note goes below the children that did arrive. With no children there is no note, and the
    // item is handled as empty.
    if (level.outcome.incomplete && item->childCount() > 0) {
        const QString text = Wide(IncompleteText(level.outcome.held, level.outcome.announced));
        auto* note = new QTreeWidgetItem(item, QStringList(text));
        note->setData(0, kNodeIdRole, 0);
        note->setFlags(Qt::ItemIsEnabled);
        note->setToolTip(0, text);
    }
    // Nothing below: the button goes, and the next choice asks the CMS again.
    if (item->childCount() == 0) item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
    if (expand) item->setExpanded(true);
    m_filling = false;
}

// Makes the running level read stale, which also turns its stop condition true, and takes its
// loading item off the tree. Without a read under way it only raises the counter.
void CDevStatusWnd::DropLevelLoad() {
    ++m_levelLoad;
    if (m_levelNode < 0) return;
    const int nodeId = m_levelNode;
    m_levelNode = -1;
    RemoveNoteItems(FindItem(nodeId));
}

void CDevStatusWnd::RemoveNoteItems(QTreeWidgetItem* item) {
    if (!item) return;
    m_filling = true;
    // Goes backwards because removing a child shifts the ones after it. takeChild hands the item
    // over, so it is deleted here.
    for (int i = item->childCount() - 1; i >= 0; --i) {
        if (item->child(i)->data(0, kNodeIdRole).toInt() == 0) delete item->takeChild(i);
    }
    m_filling = false;
}

// With 200 shown and 350 announced the text names both; with 200 or fewer announced it names only
// the 200 held.
std::wstring CDevStatusWnd::IncompleteText(long long shown, long long announced) const {
    if (announced > shown) return FillTemplate(Text("list_incomplete"), {}, {shown, announced});
    return FillTemplate(Text("list_incomplete_held"), {}, {shown});
}

// Makes an item the current one, opening its level and, for an area, loading its devices. A click
// on the current node does nothing, so a list is not reloaded by clicking its area again. Choosing
// a domain leaves the device list as it is.
void CDevStatusWnd::ClickItem(QTreeWidgetItem* item, bool onExpandButton) {
    if (!item) return;
    const int nodeId = item->data(0, kNodeIdRole).toInt();
    RegionNode node;
    if (nodeId == m_currentNode || !m_config.GetNodeInfo(nodeId, node)) return;
    // The level another item is reading is no longer what the operator looks at.
    if (m_levelNode >= 0 && m_levelNode != nodeId) DropLevelLoad();
    if (node.kind == kRegionArea || (node.kind == kRegionDomain && node.online == 1))
        FillChildren(nodeId, !onExpandButton);
    if (node.kind == kRegionArea) LoadDevices(nodeId);
    m_currentNode = nodeId;
    m_tree->setCurrentItem(item);
}

// Empties the list and the roster, shows a loading row and starts the read. From here until the
// last row is added m_devicesLoading is set, which makes OnPuOnlineState keep incoming states for
// the list to come.
void CDevStatusWnd::LoadDevices(int nodeId) {
    const QTreeWidgetItem* item = FindItem(nodeId);
    RegionNode node;
    if (!item || !m_config.GetNodeInfo(nodeId, node)) return;
    // The summary and the tooltips use this name later, when the item itself may be gone.
    m_region = item->text(0).toStdWString();
    m_list->clear();
    m_roster.Clear();
    m_list->addItem(new QListWidgetItem(Wide(Text("dev_loading"))));
    m_devicesLoading = true;
    m_devicesIncomplete = false;
    m_devicesAnnounced = 0;
    m_statesWhileLoading.clear();
    const int load = ++m_deviceLoad;
    m_worker.Run(
        "device-list",
        [this, load, node, command = m_config.Command(), session = m_config.SessionId()] {
            // The task uses a configuration object of its own, with the command and session copied
            // at the start, so m_config stays with the window.
            CDevStatusConfig lists;
            lists.AttachForLists(command, session,
                                 [this, load] { return m_worker.StopRequested() || m_deviceLoad.load() != load; });
            LoadedDevices loaded;
            int online = 0;  // the roster counts them again once notices are applied
            loaded.result = lists.LoadAreaDevices(loaded.devices, online, node, &loaded.outcome);
            return loaded;
        },
        [this, load](LoadedDevices loaded) {
            if (load == m_deviceLoad.load()) ShowDevices(std::move(loaded));
        });
}

void CDevStatusWnd::ShowDevices(LoadedDevices loaded) {
    m_list->clear();
    m_roster.Replace(std::move(loaded.devices));
    // A notice that came during the read may be newer than the list: a device listed with state 1
    // but reported as 0 meanwhile ends up as 0.
    for (const auto& [puId, state] : m_statesWhileLoading) m_roster.Apply(puId, state);
    m_statesWhileLoading.clear();
    // The rows that did arrive are still shown; the flag just marks the summary as incomplete.
    m_devicesIncomplete = loaded.result == kDevicesFailed;
    m_devicesAnnounced = loaded.outcome.announced;
    AddDeviceRows(m_deviceLoad.load(), 0);
}

// Adds up to kRowsPerTurn rows from `first` and posts itself for the rest. An empty roster passes
// straight to the end, so an area without devices also replaces the loading state with a summary.
void CDevStatusWnd::AddDeviceRows(int load, size_t first) {
    // A newer load or a new tree has cleared the list meanwhile.
    if (load != m_deviceLoad.load()) return;
    const std::vector<DeviceRecord>& devices = m_roster.Devices();
    const size_t end = std::min(devices.size(), first + kRowsPerTurn);
    m_list->setUpdatesEnabled(false);
    for (size_t i = first; i < end; ++i) {
        auto* row = new QListWidgetItem(Wide(Utf8ToWide(devices[i].puName)));
        row->setData(kSeqRole, devices[i].seq);
        m_list->addItem(row);
        // Row i belongs to device i of the roster: the list was emptied first and the rows are
        // added in roster order. ShowDeviceState depends on that match.
        ShowDeviceState(static_cast<int>(i));
    }
    m_list->setUpdatesEnabled(true);
    if (end < devices.size()) {
        m_worker.Post([this, load, end] { AddDeviceRows(load, end); });
        return;
    }
    m_devicesLoading = false;
    m_statesWhileLoading.clear();  // the roster has taken them since it was replaced
    // The summary that follows already has the latest counts; taking the mark now keeps the next
    // tick from telling them again.
    m_roster.TakeStale();
    TellSummary();
}

void CDevStatusWnd::TellSummary() {
    if (m_summary)
        m_summary(m_region, static_cast<int>(m_roster.Devices().size()), m_roster.OnlineCount(), m_devicesIncomplete,
                  m_devicesAnnounced);
}

// Sets icon, tooltip and accessible text from the roster. While rows are still being added the
// roster is longer than the list: a notice for device 700 with 500 rows present finds no row and
// returns, and the row gets the right state when it is added.
void CDevStatusWnd::ShowDeviceState(int index) {
    QListWidgetItem* row = m_list->item(index);
    if (!row || static_cast<size_t>(index) >= m_roster.Devices().size()) return;
    const DeviceRecord& device = m_roster.Devices()[static_cast<size_t>(index)];
    const bool online = device.puState == 1;
    row->setIcon(online ? m_deviceOnlineIcon : m_deviceOfflineIcon);
    row->setToolTip(Wide(DeviceTip(device.seq)));
    row->setData(Qt::AccessibleTextRole,
                 Wide(FillTemplate(Text(online ? "item_online" : "item_offline"), {Utf8ToWide(device.puName)}, {})));
}

// An unknown number gives an empty tip. The type's name is looked up by a composed key, so type 3
// reads "dev_type_3". The off-line time keeps its caption but has no value while the device is on
// line.
std::wstring CDevStatusWnd::DeviceTip(int seq) const {
    const DeviceRecord* device = m_roster.BySeq(seq);
    if (!device) return std::wstring();
    const std::wstring& region = m_region;
    const std::wstring kind = Text(("dev_type_" + std::to_string(device->devType)).c_str());
    return L"\n" + Text("dev_name") + L" " + Utf8ToWide(device->puName) + L"\n\n" + Text("dev_type") + L" " + kind +
           L"\n\n" + Text("dev_ip") + L"   " + Utf8ToWide(device->puIp) + L"\n\n" + Text("with_reg") + L" " + region +
           L"\n\n" + Text("offline_time") + L" " +
           (device->puState == 1 ? std::wstring() : Utf8ToWide(device->puLastAliveTime)) + L"\n";
}

void CDevStatusWnd::OnPuOnlineState(const PuOnlineState& record) {
    const std::string puId = TextFromField(record.puid, sizeof record.puid);
    // When the store is full, a device already in it is still updated and a new one is left out.
    // The last state reported for a device wins.
    if (m_devicesLoading && (m_statesWhileLoading.size() < kMaxStatesWhileLoading || m_statesWhileLoading.count(puId)))
        m_statesWhileLoading[puId] = record.puState;
    // Also applied during loading, since the roster may already be filled while its rows are still
    // being added. A negative index means the device is not in the area shown.
    const int index = m_roster.Apply(puId, record.puState);
    if (index >= 0) ShowDeviceState(index);
}

void CDevStatusWnd::OnSummaryTick() {
    if (!m_roster.TakeStale()) return;
    TellSummary();
}

// The domain stays in the tree, drawn as off line and without an expand button.
void CDevStatusWnd::OnDomainDeleted(const std::string& domainId) { SetDomainOnline(domainId, 0); }

void CDevStatusWnd::OnDomainState(const ChildDomainState& record) {
    SetDomainOnline(TextFromField(record.domainId, sizeof record.domainId), record.childState);
}

// Stores the new state, removes the domain's child items and redraws it. The children go on a
// change in either direction, so opening the domain later fills it afresh. A domain not in the
// tree is ignored.
void CDevStatusWnd::SetDomainOnline(const std::string& domainId, int online) {
    const RegionNode* node = m_config.Tree().FindDomain(domainId);
    if (!node) return;
    const int nodeId = node->nodeId;
    m_config.Tree().SetOnline(nodeId, online);
    QTreeWidgetItem* item = FindItem(nodeId);
    if (!item) return;
    // The area shown may lie below the domain: its item goes with the children.
    const QTreeWidgetItem* current = CurrentItem();
    // Looks for the domain among the parents of the current item. If it is there, the current node
    // is forgotten, as ClickItem would otherwise ignore a click on that area after its item has
    // been made again.
    for (const QTreeWidgetItem* walk = current ? current->parent() : nullptr; walk; walk = walk->parent()) {
        if (walk == item) m_currentNode = -1;
    }
    m_filling = true;
    for (QTreeWidgetItem* child : item->takeChildren()) delete child;
    m_filling = false;
    RegionNode record;
    // Read again after SetOnline, so the icon and the expand button follow the new state.
    if (m_config.GetNodeInfo(nodeId, record)) SetItemLook(item, record);
}

// Searches the items with a stack of its own instead of recursion. Only items made so far can be
// found, so callers must expect null for a node whose level is not open.
QTreeWidgetItem* CDevStatusWnd::FindItem(int nodeId) const {
    std::vector<QTreeWidgetItem*> pending;
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) pending.push_back(m_tree->topLevelItem(i));
    while (!pending.empty()) {
        QTreeWidgetItem* item = pending.back();
        pending.pop_back();
        if (item->data(0, kNodeIdRole).toInt() == nodeId) return item;
        for (int i = 0; i < item->childCount(); ++i) pending.push_back(item->child(i));
    }
    return nullptr;
}

bool CDevStatusWnd::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_tree->viewport() && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        ShowContextMenu(static_cast<QMouseEvent*>(event)->position().toPoint());
        return true;
    }
    // Only the keyboard's request is taken here; the mouse has been served by the button release
    // above, and answering both would open the menu twice. The position is the middle of the
    // current item, in the viewport coordinates ShowContextMenu expects.
    if (watched == m_tree && event->type() == QEvent::ContextMenu &&
        static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard) {
        if (QTreeWidgetItem* item = m_tree->currentItem()) ShowContextMenu(m_tree->visualItemRect(item).center());
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void CDevStatusWnd::ShowContextMenu(const QPoint& position) {
    QTreeWidgetItem* item = m_tree->itemAt(position);
    RegionNode node;
    if (!item || !m_config.GetNodeInfo(item->data(0, kNodeIdRole).toInt(), node) || node.kind != kRegionArea) return;
    // Marks the item without touching m_currentNode, so no devices are loaded and a later left
    // click on the area still loads them.
    m_tree->setCurrentItem(item);
    // The id outlives the item, so it is what is carried across the menu's loop.
    const int nodeId = node.nodeId;
    CWatchedWindow<ZMenuEx> menu(this);
    menu->AppendMenu(MF_STRING, kRegionInfoCommand, Text("region_units"));
    const QPoint at = m_tree->viewport()->mapToGlobal(position);
    const TreeWatch watch(this);
    const UINT chosen =
        menu->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, at.x(), at.y(), WindowHandle(this));
    // The menu's loop runs other events: the item is looked up again, and may be gone.
    if (watch.Lost() || chosen != kRegionInfoCommand) return;
    OpenRegionInfo(FindItem(nodeId));
}

// Reads the area's units while this window waits, then shows them in a modal dialog. The result
// code goes to the dialog with the units, so a failed read is passed on too.
void CDevStatusWnd::OpenRegionInfo(QTreeWidgetItem* item) {
    RegionNode node;
    if (!item || !m_config.GetNodeInfo(item->data(0, kNodeIdRole).toInt(), node) || node.kind != kRegionArea) return;
    AreaUnits units;
    int result = 0;
    const TreeWatch watch(this);
    {
        // The inner block ends the wait cursor before the dialog opens.
        CWaitCursor wait;
        result = m_config.GetAreaInfo(node, &units);
    }
    if (watch.Lost()) return;  // closed, or a new tree, during the wait
    // Owned by this window, which deletes it when it closes first.
    auto* dialog = new CRegionUnitsInfoDlg(units, result, this);
    // If this window closes while the dialog runs, the dialog is deleted with it and this pointer
    // turns null, which makes the delete below do nothing. From DoModal on only locals are used,
    // as the window itself may be gone.
    const QPointer<CRegionUnitsInfoDlg> shown(dialog);
    dialog->DoModal();
    delete shown.data();
}

// The list takes the width left of the strip and the panel; the panel holds the refresh button
// with the framed tree under it. A frame picture that did not load has size 0 and takes no room,
// and max keeps a small window from giving negative sizes.
void CDevStatusWnd::resizeEvent(QResizeEvent*) {
    const int cx = width();
    const int cy = height();
    m_list->setGeometry(0, 0, std::max(0, cx - kPanelWidth - kStripWidth), cy);
    const int panelLeft = cx - kPanelWidth + m_frameLeft.width();
    const int buttonHeight = m_refresh->GetImageHeight();
    m_refresh->move(panelLeft, 0);
    m_tree->setGeometry(panelLeft, m_frameTop.height() + buttonHeight,
                        kPanelWidth - m_frameRight.width() - m_frameLeft.width(),
                        std::max(0, cy - buttonHeight - m_frameBottom.height() - m_frameTop.height()));
}

// Uses the same measures as resizeEvent, so a change to one needs the other. The order settles the
// corners: the bottom edge covers the foot of the left one, and the right edge, drawn last, covers
// the end of the bottom.
void CDevStatusWnd::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int cx = width();
    const int cy = height();
    const int panel = cx - kPanelWidth;
    const int buttonHeight = m_refresh->GetImageHeight();
    painter.fillRect(panel - kStripWidth, 0, kStripWidth, cy, ToQColor(DevStatusPalette::kEdgeLine));
    const int rowLeft = panel + m_frameLeft.width() + m_refresh->GetImageWidth();
    painter.fillRect(rowLeft, 0, cx - rowLeft, buttonHeight, ToQColor(DevStatusPalette::kDeviceListFace));
    TileAcross(painter, m_frameTop, buttonHeight, panel + m_frameLeft.width(), cx - m_frameRight.width());
    TileDown(painter, m_frameLeft, panel, buttonHeight, cy);
    TileAcross(painter, m_frameBottom, cy - m_frameBottom.height(), panel, cx);
    TileDown(painter, m_frameRight, cx - m_frameRight.width(), buttonHeight, cy);
}
