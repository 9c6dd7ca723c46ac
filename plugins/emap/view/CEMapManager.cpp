/*
 * Runs the e-map tab: a tree of domains, areas and maps on the right, the map layer on the left
 * and video pop-ups over it. A click on a tree item reads its level, or opens a map and then reads
 * its elements; both reads run on the worker and come back to the window as Take calls. A counter
 * per kind of load makes late answers drop out. m_currentNode is the map chosen, m_shownMapNode
 * the one that may take elements. Alarm links wait in m_queue and are drained in the window, with
 * this class as receiver.
 */
#include "plugins/emap/view/CEMapManager.h"

#include <QPainter>
#include <QTreeWidgetItem>

#include <cstring>

#include "command/IZevoCommand.h"
#include "common/LogWrite.h"
#include "common/StringUtil.h"
#include "controls/CImgButton.h"
#include "controls/CZTransStatic.h"
#include "controls/CZTreeCtrl.h"
#include "controls/ControlPlacement.h"
#include "controls/SkinImage.h"
#include "controls/TreeItems.h"
#include "language/TextTemplate.h"
#include "palette/EMapTabPalette.h"
#include "platform/Clock.h"
#include "platform/ui/UiLook.h"
#include "platform/ui/WindowHandle.h"
#include "plugins/emap/dialogs/CMapVideoPopups.h"
#include "plugins/emap/dialogs/CPlayDetailDlg.h"  // its pointer in the pop-ups header needs the whole class
#include "plugins/emap/models/MapFtpAccount.h"
#include "plugins/emap/view/CEMapLayer.h"
#include "plugins/emap/view/CMapLinkageDlg.h"
#include "plugins/emap/view/CMapPreviewPainter.h"
#include "plugins/emap/view/WideText.h"
#include "xml/IZXmlParser.h"

namespace {

// The values index m_icons, so they must keep the order of the picture names in the constructor.
enum TreePicture { kAreaOff = 0, kAreaOn = 1, kMapPicture = 2, kDomainOn = 3, kDomainOff = 4 };

std::string Field(const char* field, size_t size) { return TextFromField(field, size); }

std::vector<std::string> SplitPath(const std::string& path) {
    std::vector<std::string> parts;
    SplitBackslashList(parts, path);
    return parts;
}

}  // namespace

CEMapManager::CEMapManager(CToolTipCtrl*, std::function<void()> collapseLinkagePanel, QWidget* parent)
    : QWidget(parent), m_collapseLinkagePanel(std::move(collapseLinkagePanel)), m_language(ZevoCreateLanguage()) {
    setObjectName(QStringLiteral("CEMapManager"));
    {
        ZXmlPtr<IZXmlParser> parser(ZevoCreateParser());
        if (parser) m_config.reset(parser->GetConfig());
    }
    m_queue.SetSettings(ReadEMapSettings(m_config.get()));
    m_loginLanguage = ReadLoginLanguage(m_config.get());

    const char* pictures[5] = {"realtime\\cu_no_defence.jpg", "realtime\\cu_has_map_defence.jpg",
                               "realtime\\cu_emap.jpg", "realtime\\cu_tree_domain.jpg",
                               "realtime\\cu_tree_domain_off.jpg"};
    // Made once: a level of the tree holds up to kMapLevelCap items.
    for (int i = 0; i < 5; ++i) {
        QImage picture;
        LoadSkinImage(pictures[i], picture);
        // A picture that does not load leaves an empty icon, and its items show text only.
        if (!picture.isNull()) m_icons[i] = QIcon(QPixmap::fromImage(picture));
    }
    LoadSkinImage("realtime\\cu_tree_left_border.jpg", m_frameLeft);
    LoadSkinImage("realtime\\cu_tree_top.jpg", m_frameTop);
    LoadSkinImage("realtime\\cu_tree_bottom.jpg", m_frameBottom);
    LoadSkinImage("realtime\\cu_tree_right.jpg", m_frameRight);
    m_title = Text("defence_list");

    m_tree = new CZTreeCtrl(this);
    CreateControl(m_tree, this, QRect(), kTreeId);
    QPalette colours = m_tree->palette();
    colours.setColor(QPalette::Base, ToQColor(EMapTabPalette::kTreeFace));
    colours.setColor(QPalette::Text, ToQColor(EMapTabPalette::kTreeText));
    m_tree->setPalette(colours);
    m_tree->setIconSize(QSize(16, 16));
    m_tree->setAccessibleName(WideText(m_title));
    connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int) { ClickItem(item, false); });
    // Expanding by code emits this signal as well. m_filling is set around such calls, so only an
    // expansion by the operator asks for a level here.
    connect(m_tree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
        if (!m_filling && item->childCount() == 0) ClickItem(item, true);
    });

    // The layer takes this object as its owner, so its ClearAlarm and OpenVideo calls come back to
    // the methods below.
    m_layer = new CEMapLayer(*this, ReadMapFtpAccount(m_config.get()), SystemClock(), this);
    CreateControl(m_layer, this, QRect(), kLayerId);
    m_layer->show();
    // Made after the layer it refers to. As a member it is destroyed before QWidget deletes the
    // child widgets, so the pop-ups go before the layer.
    m_popups = std::make_unique<CMapVideoPopups>(*m_layer);

    m_refresh = new CImgButton(12, this);
    CreateControl(m_refresh, this, QRect(), kRefreshId);
    m_refresh->SetImages("realtime\\cu_update_dev.jpg", "realtime\\cu_sel_update_dev.jpg");
    m_refresh->setAccessibleName(WideText(Text("refresh")));
    connect(m_refresh, &QAbstractButton::clicked, this, [this] { Refresh(); });

    m_incompleteNote = new CZTransStatic(this);
    m_incompleteNote->SetWindowText(WideText(Text("tree_incomplete")));
    m_incompleteNote->setWordWrap(true);
    m_incompleteNote->hide();
}

CEMapManager::~CEMapManager() { Shutdown(); }

void CEMapManager::Shutdown() {
    // No notice may reach the queue or the windows once they start to go.
    StopAlarmLinks();
    m_queue.Close();
    // The worker's tasks capture this and read the load counters and m_worker itself, so the
    // worker must end while the members still exist. The destructor calls Shutdown for that
    // reason.
    m_worker.Shutdown();
    if (m_popups) m_popups->CloseAll();
}

// Without a language object each text is empty, so the callers need no check of their own.
std::wstring CEMapManager::Text(const char* key) const {
    return m_language ? Utf8ToWide(m_language->GetTextA("EMap", key)) : std::wstring();
}

void CEMapManager::InitSession(const TableSession& session, const std::string& user) {
    ClearTree();
    m_shownMapNode = -1;
    // The requests name the session's user; without one the login profile's.
    SetLoginUser(user);
    // The root's level is read on the worker once the tree shows the root.
    InitRootOnly(session);
    // The buffer starts zeroed: without a command object it stays so, and m_cmsHost becomes empty.
    char server[512] = {};
    if (session.command) session.command->GetServer(server, sizeof server);  // answers the port
    m_cmsHost = Field(server, sizeof server);
    RebuildTree();
}

// Items are deleted here, so item pointers must not be kept across a call; node ids are kept
// instead and looked up with FindItem. Raising m_levelLoad both stops the reader on the worker and
// makes TakeLevel ignore what it has read.
void CEMapManager::ClearTree() {
    m_tree->clear();
    m_currentNode = -1;
    ++m_treeSerial;
    ++m_levelLoad;  // a level under way belongs to the old tree
    m_levelNode = -1;
    m_walk.reset();  // and so does the hand-over's walk
}

void CEMapManager::FreeModelAndTree() {
    ClearTree();
    ClearMap();
    FreeModel();
    ShowIncomplete();
}

// The tree and the map go before the model because both refer to its nodes by id. RebuildTree then
// shows the new root and starts reading its level.
void CEMapManager::Refresh() {
    ClearTree();
    ClearMap();
    FreeModel();
    BuildRoot();
    RebuildTree();
}

// An area whose active value is neither 0 nor 1 gets no icon; a domain counts as off for any value
// but 1. The expand button is forced on because Qt would hide it while an item has no children,
// and it is the operator's way to ask for them.
void CEMapManager::SetItemLook(QTreeWidgetItem* item, const MapNodeInfo& node) {
    int picture = -1;
    if (node.kind == kMapNodeArea) picture = node.active == 1 ? kAreaOn : (node.active == 0 ? kAreaOff : -1);
    if (node.kind == kMapNodeMap) picture = kMapPicture;
    if (node.kind == kMapNodeDomain) picture = node.active == 1 ? kDomainOn : kDomainOff;
    item->setIcon(0, picture < 0 ? QIcon() : m_icons[picture]);
    const bool children = node.kind == kMapNodeArea || (node.kind == kMapNodeDomain && node.active == 1);
    item->setChildIndicatorPolicy(children ? QTreeWidgetItem::ShowIndicator : QTreeWidgetItem::DontShowIndicator);
}

QTreeWidgetItem* CEMapManager::AddTreeItem(QTreeWidgetItem* parent, const MapNodeInfo& node) {
    return InsertTreeItem(m_tree, parent, QString::fromUtf8(Field(node.name, sizeof node.name).c_str()), node.nodeId,
                          [&](QTreeWidgetItem* item) { SetItemLook(item, node); });
}

// Shows what the model holds already and asks the CMS for nothing. It does not look for existing
// items, so callers first make sure that the item has no children, and they set m_filling around
// the call.
void CEMapManager::AddChildItems(QTreeWidgetItem* item, uint32_t nodeId) {
    for (uint32_t child : CollectChildren(nodeId)) {
        MapNodeInfo info;
        if (GetNodeInfo(child, info, false)) AddTreeItem(item, info);
    }
}

void CEMapManager::RebuildTree() {
    m_filling = true;
    ClearTree();
    if (const MapTreeNode* root = Root()) {
        MapNodeInfo info = root->info;
        // The change is made to a copy: the root looks like an active area whatever its kind,
        // while ExpandItem goes by the model's own record.
        info.kind = kMapNodeArea;
        info.active = 1;
        QTreeWidgetItem* item = AddTreeItem(nullptr, info);
        ExpandItem(item);
        m_filling = true;
        // Done under m_filling, so the expansion does not ask for the level that ExpandItem has
        // just handled.
        item->setExpanded(true);
    }
    m_filling = false;
    ShowIncomplete();
}

// A loading item counts as a child, so a second call during a load starts nothing. Children known
// to the model are shown at once; otherwise the level is asked for.
void CEMapManager::ExpandItem(QTreeWidgetItem* item) {
    if (!item || item->childCount() > 0) return;
    MapNodeInfo node;
    if (!GetNodeInfo(item->data(0, kNodeIdRole).toUInt(), node, false)) return;
    // Only an active domain or an area has a level to read. A map or an off-line domain ends here.
    if (node.kind == kMapNodeDomain ? node.active != 1 : node.kind != kMapNodeArea) return;
    if (CollectChildren(node.nodeId).empty()) {
        LoadLevelLater(node);
        return;
    }
    // The old value is restored, not set to false, because RebuildTree calls this while it is
    // filling itself.
    const bool filling = m_filling;
    m_filling = true;
    AddChildItems(item, node.nodeId);
    m_filling = filling;
}

// One level loads at a time, so a load under way is dropped first. The result is the number of the
// new load, or 0 if none was started; the hand-over's walk stores it to know which answer to wait
// for.
int CEMapManager::LoadLevelLater(const MapNodeInfo& node) {
    DropLevelLoad();
    QTreeWidgetItem* item = FindItem(node.nodeId);
    if (!item) return 0;
    const bool filling = m_filling;
    m_filling = true;
    auto* loading = new QTreeWidgetItem(item, QStringList(WideText(Text("tree_loading"))));
    // Node id 0 marks an item that stands for no node. RemoveNoteItems deletes by this mark.
    loading->setData(0, kNodeIdRole, 0u);
    loading->setFlags(Qt::ItemIsEnabled);
    m_filling = filling;
    m_levelNode = node.nodeId;
    // Raised after DropLevelLoad has raised it already: from 7 the drop makes 8 and this makes 9.
    // An answer to load 7 therefore no longer matches.
    const int load = ++m_levelLoad;
    const bool rootDomain = Root() && Root()->info.nodeId == node.nodeId;
    const uint64_t model = ModelSerial();
    // An object of the worker's own asks the CMS; the model takes its level here.
    auto reader = std::make_shared<CEMapConfig>();
    // This check runs on the worker while the window raises the counter, so a load that was
    // replaced can end early instead of reading on.
    reader->AttachForLists(*this, [this, load] { return m_worker.StopRequested() || m_levelLoad.load() != load; });
    const bool started = m_worker.Run(
        "map-tree-level", [reader, node, rootDomain] { return reader->ReadLevel(node, rootDomain); },
        [this, load, nodeId = node.nodeId, model](MapLevel level) {
            TakeLevel(load, nodeId, model, std::move(level));
        });
    // m_levelNode is set by now, so the drop also removes the loading item added above.
    if (!started) {
        DropLevelLoad();
        return 0;
    }
    return load;
}

// The level is shown before the walk goes on, because the walk looks for its next node among the
// tree's items. A walk that waits for another load is left alone.
void CEMapManager::TakeLevel(int load, uint32_t nodeId, uint64_t model, MapLevel level) {
    // A newer load, a new tree or the close came first: nothing of it is shown.
    if (load != m_levelLoad.load()) return;
    m_levelNode = -1;
    ShowLevel(FindItem(nodeId), nodeId, model, level);
    ShowIncomplete();
    if (m_walk && m_walk->load == load) WalkOn();
}

void CEMapManager::ShowLevel(QTreeWidgetItem* item, uint32_t nodeId, uint64_t model, const MapLevel& level) {
    // The loading item must go first, or the child count below would take it for a real child and
    // the level would not be shown.
    RemoveNoteItems(item);
    MapNodeInfo node;
    if (!GetNodeInfo(nodeId, node, false)) return;
    // A domain that went off line meanwhile keeps its children hidden.
    if (node.kind == kMapNodeDomain && node.active != 1) return;
    // The model takes the level even when the item has gone; the serial noted when the level was
    // asked for goes along with it.
    AdoptLevel(nodeId, model, level);
    if (!item || item->childCount() > 0) return;
    m_filling = true;
    AddChildItems(item, nodeId);
    if (level.outcome.incomplete && item->childCount() > 0) {
        const QString text = ListIncompleteText(level.outcome);
        auto* note = new QTreeWidgetItem(item, QStringList(text));
        note->setData(0, kNodeIdRole, 0u);
        note->setFlags(Qt::ItemIsEnabled);
        note->setToolTip(0, text);
    }
    // Nothing below: the button goes, and the next choice asks the CMS again.
    if (item->childCount() == 0) item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
    m_filling = false;
}

// With 200 held and 350 announced the text gets both numbers. If no more was announced than is
// held, only the number held is given, as "200 of 200" would look complete.
QString CEMapManager::ListIncompleteText(const PageWalkOutcome& outcome) const {
    const long long shown = outcome.held;
    const long long announced = outcome.announced;
    return WideText(announced > shown ? FillTemplate(Text("list_incomplete"), {}, {shown, announced})
                                      : FillTemplate(Text("list_incomplete_held"), {}, {shown}));
}

// Called when a newer choice replaces the level being read. m_levelNode is below zero when nothing
// loads, and then no loading item has to be removed.
void CEMapManager::DropLevelLoad() {
    ++m_levelLoad;
    // The hand-over's walk waited for it: a newer choice came.
    if (m_walk && m_walk->load != 0) m_walk.reset();
    if (m_levelNode < 0) return;
    const auto nodeId = static_cast<uint32_t>(m_levelNode);
    m_levelNode = -1;
    RemoveNoteItems(FindItem(nodeId));
}

void CEMapManager::RemoveNoteItems(QTreeWidgetItem* item) {
    if (!item) return;
    const bool filling = m_filling;
    m_filling = true;
    // Counted down because takeChild moves the later items up. It also hands the item over, so it
    // must be deleted here.
    for (int i = item->childCount() - 1; i >= 0; --i) {
        if (item->child(i)->data(0, kNodeIdRole).toUInt() == 0) delete item->takeChild(i);
    }
    m_filling = filling;
}

void CEMapManager::ClickItem(QTreeWidgetItem* item, bool onExpandButton) {
    if (!item) return;
    const uint32_t nodeId = item->data(0, kNodeIdRole).toUInt();
    MapNodeInfo node;
    // The loading and list-incomplete items stand for no node.
    if (!GetNodeInfo(nodeId, node, false)) return;
    m_tree->setCurrentItem(item);
    // Read before ExpandItem puts children in, so the click toggles the state the operator saw.
    const bool open = !item->isExpanded();
    // The level another item reads is no longer what the operator looks at.
    if (m_levelNode >= 0 && m_levelNode != static_cast<int64_t>(nodeId)) DropLevelLoad();
    // Its children come now or under a loading item; the click opens it either way.
    if (item->childCount() == 0) ExpandItem(item);
    // The tree has already expanded the item itself when its button was used; only the children
    // were needed.
    if (onExpandButton) return;
    if (node.kind == kMapNodeMap) {
        // A click on the current map changes nothing, so its elements and pop-ups stay. Otherwise
        // m_currentNode is set before OpenMap, and Scene() names the new map from the start.
        if (static_cast<int64_t>(nodeId) == m_currentNode) return;
        m_currentNode = nodeId;
        OpenMap(nodeId);
        return;
    }
    m_filling = true;
    item->setExpanded(open);
    m_filling = false;
}

// m_shownMapNode is set before LoadMap because MapPictureFailed may run inside that call and set
// it back to -1. A map without a location has -1 from the start, so its elements are not asked
// for.
void CEMapManager::ShowMap(const MapNodeInfo& node) {
    const TreeWatch watch(this);
    DropElementLoad();
    m_popups->CloseAll();  // they belong to the map they were opened on
    // The picture comes later: a failed fetch is told by MapPictureFailed
    // when it has ended (at once when no fetch could start).
    m_shownMapNode = node.location[0] != '\0' ? static_cast<int64_t>(node.nodeId) : -1;
    m_layer->LoadMap(Field(node.location, sizeof node.location), Field(node.ftpIp, sizeof node.ftpIp));
    // Closed() is asked first, before a member is read. The second test ends the work when the
    // picture failed or another map was shown during the call.
    if (watch.Closed() || m_shownMapNode != static_cast<int64_t>(node.nodeId)) return;
    LoadElementsLater(node);
}

// Works like LoadLevelLater but with a counter of its own, so opening a map does not cancel a tree
// level being read, nor the other way round.
void CEMapManager::LoadElementsLater(const MapNodeInfo& map) {
    const int load = ++m_elementLoad;
    m_elementsLoading = true;
    m_layer->SetElementsLoading(true);
    m_layer->SetNote(WideText(Text("map_elements_loading")));
    // An object of the worker's own asks the CMS; the layer takes the elements here.
    auto reader = std::make_shared<CEMapConfig>();
    reader->AttachForLists(*this, [this, load] { return m_worker.StopRequested() || m_elementLoad.load() != load; });
    const bool started = m_worker.Run(
        "map-elements", [reader, map] { return reader->ReadElements(map); },
        [this, load, map](MapElementList list) { TakeElements(load, map, std::move(list)); });
    if (!started) DropElementLoad();
}

// The order matters: elements are added first, so that the kept links find something to blink, and
// the waiting locate comes last, so that it finds its element.
void CEMapManager::TakeElements(int load, const MapNodeInfo& map, MapElementList list) {
    // A newer map, the map's close or a failed picture came first.
    if (load != m_elementLoad.load()) return;
    m_elementsLoading = false;
    m_layer->SetElementsLoading(false);
    const std::optional<Locate> locate = std::move(m_locateAfterElements);
    // Moving from an optional leaves it engaged with an emptied value, so it needs this reset. It
    // happens before the kept links are applied, as a wait in there may let a new locate be
    // stored.
    m_locateAfterElements.reset();
    m_layer->SetNote(list.outcome.incomplete ? ListIncompleteText(list.outcome) : QString());
    if (m_shownMapNode != static_cast<int64_t>(map.nodeId)) return;
    for (const MapElementPlacement& element : list.elements) AddElement(element);
    const TreeWatch watch(this);
    // The kept links blink their channels; a pop-up among them waits for its media.
    if (list.channelsAnnounced) m_queue.ApplyKept(Scene(), Field(map.domainId, sizeof map.domainId), *this);
    // The wait above may have closed the tab or changed the map; the locate belonged to the old
    // one and is then dropped.
    if (watch.Closed() || m_shownMapNode != static_cast<int64_t>(map.nodeId)) return;
    if (locate) m_layer->LocateElement(locate->guId, locate->domainId, locate->streamKind, locate->openVideo);
}

// A waiting locate goes with the load, as it was meant for elements that will not come. Callers
// set m_shownMapNode themselves.
void CEMapManager::DropElementLoad() {
    ++m_elementLoad;
    m_elementsLoading = false;
    m_layer->SetElementsLoading(false);
    m_locateAfterElements.reset();
    m_layer->SetNote(QString());
}

void CEMapManager::LocateWhenShown(const std::string& guId, const std::string& domainId, int streamKind,
                                   bool openVideo) {
    // Before the elements have come the layer could not find the target. One request is kept, and
    // a newer one replaces it.
    if (m_elementsLoading) {
        m_locateAfterElements = Locate{guId, domainId, streamKind, openVideo};
        return;
    }
    m_layer->LocateElement(guId, domainId, streamKind, openVideo);
}

void CEMapManager::MapPictureFailed() {
    m_shownMapNode = -1;
    DropElementLoad();
}

// The tree item is selected only after ShowMap, and only if the watch made before it reports no
// loss.
void CEMapManager::OpenMap(uint32_t nodeId) {
    MapNodeInfo node;
    // For a map this tells the linkage list the area shown before anything else.
    if (!GetNodeInfo(nodeId, node, true) || node.kind != kMapNodeMap) return;
    if (m_collapseLinkagePanel) m_collapseLinkagePanel();
    const TreeWatch watch(this);
    ShowMap(node);
    if (!watch.Lost()) SelectNodeItem(nodeId);
}

// Walks depth first with a stack of its own; children are pushed last to first, so they are
// visited from top to bottom. A node whose level was never shown has no item, so callers must
// expect null.
QTreeWidgetItem* CEMapManager::FindItem(uint32_t nodeId) const {
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        std::vector<QTreeWidgetItem*> stack{m_tree->topLevelItem(i)};
        while (!stack.empty()) {
            QTreeWidgetItem* item = stack.back();
            stack.pop_back();
            if (item->data(0, kNodeIdRole).toUInt() == nodeId) return item;
            for (int c = item->childCount() - 1; c >= 0; --c) stack.push_back(item->child(c));
        }
    }
    return nullptr;
}

void CEMapManager::SelectNodeItem(uint32_t nodeId) {
    QTreeWidgetItem* item = FindItem(nodeId);
    if (!item) return;
    m_filling = true;
    // The parents are opened under m_filling so that no level is asked for. setCurrentItem does
    // not emit itemClicked, so selecting a map here does not open it again.
    for (QTreeWidgetItem* up = item->parent(); up; up = up->parent()) up->setExpanded(true);
    m_filling = false;
    m_tree->setCurrentItem(item);
    m_tree->scrollToItem(item);
}

// m_currentNode is left to the callers. m_shownMapNode goes first, so elements still on their way
// find no map to join.
void CEMapManager::ClearMap() {
    m_shownMapNode = -1;
    DropElementLoad();
    m_popups->CloseAll();
    m_layer->LoadMap(std::string(), std::string());
}

void CEMapManager::ShowIncomplete() {
    m_incompleteNote->setVisible(Root() && TreeIncomplete());
    // The note takes its height from the tree, so the layout is done again after each change. The
    // handler does not use its event, which is why null will do.
    resizeEvent(nullptr);
}

// Looks only in the part of the tree the model holds. m_currentNode is signed and wider than a
// node id, so -1 can mean no map.
void CEMapManager::GotoMap(int mapId, const std::string& domainId) {
    m_currentNode = FindMapNode(domainId, mapId);
    MapNodeInfo node;
    if (m_currentNode < 0 || !GetNodeInfo(static_cast<uint32_t>(m_currentNode), node, true)) {
        ClearMap();
        return;
    }
    const TreeWatch watch(this);
    ShowMap(node);
    if (!watch.Lost()) SelectNodeItem(node.nodeId);
}

// A hand-over comes in separate calls: step 1 stores the path, step 2 the location, and step -1
// acts on both. Step 1 needs text that ends in a zero, since its length is not used.
int CEMapManager::OnHandOver(int step, const void* data, int length) {
    if (step == 1) {
        m_handOverPath = data ? std::wstring(static_cast<const wchar_t*>(data)) : std::wstring();
    } else if (step == 2) {
        std::memset(&m_handOverLocation, 0, sizeof m_handOverLocation);
        // A shorter block leaves the rest zero and a longer one is cut to the structure. The test
        // for a positive length must come before the conversion to size_t, where a negative one
        // would become huge.
        if (data && length > 0)
            std::memcpy(&m_handOverLocation, data, std::min<size_t>(length, sizeof m_handOverLocation));
    } else if (step == -1) {
        const std::wstring path = m_handOverPath;
        const GuMapLocation location = m_handOverLocation;
        return LocateChannel(path, location);
    }
    return 1;
}

// A map the model knows is shown at once. Otherwise the path is walked down from the root, reading
// the levels it lacks. The result is 1 when the map is known, shown or still being looked for, and
// 0 when it cannot be reached.
int CEMapManager::LocateChannel(const std::wstring& path, const GuMapLocation& location) {
    m_walk.reset();  // a newer hand-over drops the one under way
    if (!Root() || m_tree->topLevelItemCount() == 0) return 0;
    const std::string domainId = Field(location.domainId, sizeof location.domainId);
    const std::string guId = Field(location.guId, sizeof location.guId);
    const int64_t mapNode = FindMapNode(domainId, location.mapId);
    if (mapNode >= 0) {
        ShowChannelMap(mapNode, guId, domainId);
        return 1;
    }
    std::vector<std::string> parts = SplitPath(WideToUtf8(path));
    if (parts.size() < 3) return 0;
    parts.resize(parts.size() - 2);  // the device and the channel
    // The last part left must be the map's area. For the parts A, B, 9, device and channel, the
    // parts A, B, 9 stay and defenceId has to be 9.
    if (StrToInt(parts.back()) != location.defenceId) return 0;
    HandOverWalk walk;
    walk.domains = SplitPath(Field(location.route, sizeof location.route)).size();
    walk.parts = std::move(parts);
    walk.node = Root()->info.nodeId;
    walk.domainId = domainId;
    walk.guId = guId;
    walk.mapId = location.mapId;
    m_walk = std::move(walk);
    WalkOn();
    // Under way (its map comes when the levels it lacks came), or shown.
    if (m_walk) return 1;
    return m_currentNode >= 0 && m_currentNode == FindMapNode(domainId, location.mapId) ? 1 : 0;
}

// Goes down one level per round until a level has to be read, then returns; TakeLevel calls it
// again when that load has ended. EndWalk destroys what walk refers to, so each call to it leaves
// the function at once.
void CEMapManager::WalkOn() {
    while (m_walk) {
        HandOverWalk& walk = *m_walk;
        // Zero means that the walk waits for nothing. DropLevelLoad discards a walk with another
        // value, and LoadLevelLater calls it, so without this line the walk would be destroyed by
        // its own next load.
        walk.load = 0;
        const bool atArea = walk.next >= walk.parts.size();
        // The channel's map: in the model already, or after its area's level.
        if (atArea) {
            const int64_t mapNode = FindMapNode(walk.domainId, walk.mapId);
            // The map is looked up before the area's level is read and once more after it. With
            // areaShown set there is nothing left to read, and the walk ends even without a map.
            if (mapNode >= 0 || walk.areaShown) return EndWalk(mapNode);
        }
        const WalkStep step = ShowWalkLevel(walk);
        if (step == WalkStep::kWaits) return;
        if (step == WalkStep::kFailed) return EndWalk(-1);
        if (atArea) {
            walk.areaShown = true;
            continue;
        }
        // With domains at 2, parts up to index 2 are looked up as domain ids and part 3 as an area
        // number.
        const int64_t found = FindChildNode(walk.node, walk.next <= walk.domains, walk.parts[walk.next]);
        if (found < 0 || !FindItem(static_cast<uint32_t>(found))) return EndWalk(-1);
        walk.node = static_cast<uint32_t>(found);
        ++walk.next;
    }
}

// kReady means there is nothing to wait for, not that children exist: an empty level is ready too,
// and the lookup after it finds nothing.
CEMapManager::WalkStep CEMapManager::ShowWalkLevel(HandOverWalk& walk) {
    QTreeWidgetItem* item = FindItem(walk.node);
    MapNodeInfo node;
    if (!item || !GetNodeInfo(walk.node, node, false)) return WalkStep::kFailed;
    // Its level loads already (the operator's click, the login): the walk waits for that load.
    if (m_levelNode == static_cast<int64_t>(walk.node)) {
        walk.load = m_levelLoad.load();
        return WalkStep::kWaits;
    }
    // Comes after the test for a running load because a loading item is a child too and would pass
    // for a level already shown.
    if (item->childCount() > 0) return WalkStep::kReady;
    if (!CollectChildren(walk.node).empty()) {
        m_filling = true;
        AddChildItems(item, walk.node);
        m_filling = false;
        return WalkStep::kReady;
    }
    const bool hasLevel = node.kind == kMapNodeDomain ? node.active == 1 : node.kind == kMapNodeArea;
    // Nothing below it, or read once already and nothing came: the lookup fails.
    if (!hasLevel || !walk.read.insert(walk.node).second) return WalkStep::kReady;
    walk.load = LoadLevelLater(node);
    return walk.load != 0 ? WalkStep::kWaits : WalkStep::kFailed;
}

int64_t CEMapManager::FindChildNode(uint32_t parent, bool domain, const std::string& id) {
    // A domain by its id, an area by its number.
    for (uint32_t child : CollectChildren(parent)) {
        MapNodeInfo info;
        if (!GetNodeInfo(child, info, false)) continue;
        if (domain && info.kind == kMapNodeDomain && Field(info.domainId, sizeof info.domainId) == id) return child;
        if (!domain && info.kind == kMapNodeArea && info.objectId == StrToInt(id)) return child;
    }
    return -1;
}

void CEMapManager::EndWalk(int64_t mapNode) {
    // The walk is moved out before the reset, since its ids are still needed. m_walk is empty
    // while the map opens, so OnMapPreview can name that map again.
    const HandOverWalk walk = std::move(*m_walk);
    m_walk.reset();
    if (mapNode >= 0) ShowChannelMap(mapNode, walk.guId, walk.domainId);
}

// If the map is already the current one it is not loaded again, only scrolled. After OpenMap the
// elements are usually still on their way, and LocateWhenShown then keeps the request.
void CEMapManager::ShowChannelMap(int64_t mapNode, const std::string& guId, const std::string& domainId) {
    if (mapNode != m_currentNode) {
        const TreeWatch watch(this);
        m_currentNode = mapNode;
        OpenMap(static_cast<uint32_t>(mapNode));
        if (watch.Lost()) return;
    }
    LocateWhenShown(guId, domainId, 0, false);
}

// The result tells only whether the picture was drawn. The names are those of the current map and
// its parent, and they may be filled when it was not; where a node is unknown the caller's text
// stays as it was.
bool CEMapManager::OnMapPreview(const std::string& guId, const std::string& domainId, HWND target, std::string& mapName,
                                std::string& areaName) {
    QWidget* window = WidgetFromHandle(target);
    if (!window) return false;
    // A window without size would give a null image, which DrawMapPreview refuses; hence at least
    // one pixel each way.
    QImage picture(window->size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    const bool drawn = m_layer->DrawMapPreview(picture, guId, domainId);
    if (drawn) new CMapPreviewPainter(window, picture, this);
    // While the hand-over's walk reads the tree the map shown is not the channel's.
    if (m_walk) return drawn;
    MapNodeInfo node;
    if (m_currentNode >= 0 && GetNodeInfo(static_cast<uint32_t>(m_currentNode), node, false)) {
        mapName = Field(node.name, sizeof node.name);
        MapNodeInfo area;
        const int64_t parentNode = ParentNode(node.nodeId);
        if (parentNode >= 0 && GetNodeInfo(static_cast<uint32_t>(parentNode), area, false))
            areaName = Field(area.name, sizeof area.name);
    }
    return drawn;
}

void CEMapManager::OnChildDomainState(const ChildDomainState& record) {
    if (record.kind != kDomainNodeKind) return;
    const std::string domainId = Field(record.domainId, sizeof record.domainId);
    const int64_t domainNode = FindDomainNode(domainId);
    const bool online = record.childState == 1;
    // The order of the tests matters: SetDomainActive is called only for a domain that was found,
    // and the rest runs only if it answers true.
    if (domainNode < 0 || !SetDomainActive(static_cast<uint32_t>(domainNode), online)) return;
    MapNodeInfo domain;
    // Read after SetDomainActive, so that SetItemLook at the end gets the new state.
    GetNodeInfo(static_cast<uint32_t>(domainNode), domain, false);
    QTreeWidgetItem* item = FindItem(domain.nodeId);
    if (!item) return;
    if (!online) {
        MapNodeInfo current;
        if (m_currentNode >= 0 && GetNodeInfo(static_cast<uint32_t>(m_currentNode), current, false) &&
            current.kind == kMapNodeMap && Field(current.domainId, sizeof current.domainId) == domainId) {
            ClearMap();
            m_currentNode = -1;
        }
        m_filling = true;
        item->setExpanded(false);
        // takeChildren hands the items over, so they are deleted here. A loading item may be among
        // them; ShowLevel refuses the level of a domain that is off line, so a late answer does
        // not bring children back.
        qDeleteAll(item->takeChildren());
        m_filling = false;
    }
    SetItemLook(item, domain);
}

void CEMapManager::OnAlarmRecord(const std::string& guId) { m_layer->OnAlarmNotice(guId); }

void CEMapManager::OnOnlineState(const PuOnlineState& record) { m_layer->QueueOnlineState(record); }

void CEMapManager::AddElement(const MapElementPlacement& element) {
    // A page asked for a map shown before another came (during its wait) adds nothing.
    if (static_cast<int64_t>(element.mapNodeId) != m_shownMapNode) return;
    switch (element.kind) {
    case kPlaceVideo:
        m_layer->AddVideoElement(element.id, element.name, element.domainId, element.domainPath, element.elementDomain,
                                 element.x, element.y, element.online);
        break;
    case kPlaceAlarm:
        m_layer->AddAlarmElement(element.id, element.name, element.domainId, element.domainPath, element.x, element.y);
        break;
    case kPlaceHotspot:
        m_layer->AddHotspot(element.id, element.name, element.domainId, element.domainPath, element.x, element.y);
        break;
    default:
        break;
    }
}

void CEMapManager::OnAlarmLink(const AlarmLinkRecord& record) {
    // Command worker: a copy waits, and the window is told once per batch.
    if (m_queue.Push(record)) m_worker.Post([this] { DrainLinks(); });
}

void CEMapManager::DrainLinks() { m_queue.Drain(Scene(), *this); }

// The linkage list is optional: without it this method and the row methods below do nothing.
void CEMapManager::OnAreaChanged(int areaId, const std::wstring& areaName, const std::string& domainId,
                                 const std::string& domainName) {
    if (m_linkageList) m_linkageList->SetCurrentArea(areaName, domainId, domainName, areaId);
}

// A snapshot for one call to the queue. mapId is the map's own number, not its tree node id, and
// -1 without a current map. Without a list the area fields keep their defaults.
LinkageScene CEMapManager::Scene() const {
    LinkageScene scene;
    if (m_linkageList) {
        scene.areaId = m_linkageList->CurrentAreaId();
        scene.areaDomainId = m_linkageList->CurrentDomainId();
    }
    scene.mapId = m_currentNode >= 0 ? GetNodeObjectId(static_cast<uint32_t>(m_currentNode)) : -1;
    scene.tabShown = m_shown;
    scene.now = SystemClock().TickMs();
    return scene;
}

void CEMapManager::AddLinkageRow(const AlarmLinkRecord& record) {
    if (m_linkageList) m_linkageList->AddLinkageRow(record);
}

void CEMapManager::RemoveLinkageRow(int seq) {
    if (m_linkageList) m_linkageList->RemoveLinkageRow(seq);
}

void CEMapManager::ApplyLinkageRows(const std::vector<int>& removed, const std::vector<AlarmLinkRecord>& added) {
    if (m_linkageList) m_linkageList->ApplyLinkageRows(removed, added);
}

void CEMapManager::Blink(const BlinkOrder& order) {
    m_layer->BlinkElement(order.guId, order.domainId, order.start, order.duration, order.resetOnly, order.openVideo,
                          order.streamKind);
}

void CEMapManager::BlinkAll(const std::vector<BlinkOrder>& orders) {
    // The layer takes the burst in one pass; each pop-up then waits for its
    // media address with nothing of the layer or the queue held. The tab may
    // close inside such a wait: the rest is left, and nothing of it touched.
    const TreeWatch watch(this);
    // The returned list lives until the loop ends and holds copies of the ids, so it stays valid
    // even if the layer's elements change during a wait.
    for (const MapVideoRequest& request : m_layer->BlinkElements(orders)) {
        if (watch.Closed()) return;
        OpenVideo(request);
    }
}

// The layer's ClearBlink ends here, after it has released the latched id.
void CEMapManager::ClearAlarm(const std::string& guId) { m_queue.ClearGu(guId, DomainId()); }

void CEMapManager::OpenVideo(const MapVideoRequest& request) { m_popups->Open(request, Command(), SessionId()); }

// The flag reaches the queue as tabShown in Scene(), while the pop-ups are shown and hidden along
// with the tab.
void CEMapManager::SetShown(bool shown) {
    m_shown = shown;
    m_popups->ShowAll(shown);
}

void CEMapManager::EnablePopups(bool enable) { m_popups->EnableAll(enable); }

void CEMapManager::GoToLinkage(int areaId, int seq, int column, const std::string& domainId) {
    LinkageScene scene = Scene();
    // The row may belong to an area other than the one the list shows, so the caller's area
    // replaces the scene's.
    scene.areaId = areaId;
    const std::optional<LinkageTarget> target = m_queue.Target(seq, column, scene, domainId);
    if (!target) return;
    MapNodeInfo current;
    // Number and domain must both match, because a map is identified by the pair, as in
    // FindMapNode. If they do, the map is not loaded again.
    const bool onShownMap = m_currentNode >= 0 && GetNodeInfo(static_cast<uint32_t>(m_currentNode), current, false) &&
                            current.objectId == target->mapId &&
                            Field(current.domainId, sizeof current.domainId) == target->domainId;
    if (!onShownMap) {
        const int64_t node = FindMapNode(target->domainId, target->mapId);
        // A map the model does not hold leaves the present one in place; the locate below then
        // does nothing unless that map has the element.
        if (node >= 0) {
            const TreeWatch watch(this);
            m_currentNode = node;
            OpenMap(static_cast<uint32_t>(node));
            if (watch.Lost()) return;
        }
    }
    LocateWhenShown(target->guId, target->domainId, target->streamKind, true);
}

void CEMapManager::RemoveLinkage(int seq, int areaId, const std::string& domainId) {
    LinkageScene scene = Scene();
    scene.areaId = areaId;
    m_queue.Remove(seq, scene, domainId, *this);
}

std::optional<std::string> CEMapManager::LinkageTip(int seq, int column) const {
    return m_queue.LinkedMapName(seq, column);
}

void CEMapManager::WriteSettings(const EMapSettings& settings) {
    // Taken before ApplySettings replaces them: the old major time is how the layer recognises
    // which running blinks are major ones.
    const EMapSettings old = m_queue.Settings();
    if (m_queue.ApplySettings(settings, Scene(), *this)) {
        m_layer->ApplyBlinkSettings(static_cast<uint32_t>(old.majorTime), static_cast<uint32_t>(settings.majorTime),
                                    static_cast<uint32_t>(settings.minorTime), settings.hotspotBlink == 0);
    }
    // Saving comes last and does not depend on the steps before it. If it fails, the new settings
    // stay in use and the failure is only logged.
    if (!WriteEMapSettings(m_config.get(), settings)) LogWrite("e-map: the linkage settings could not be saved");
}

void CEMapManager::focusInEvent(QFocusEvent*) { m_layer->setFocus(Qt::OtherFocusReason); }

void CEMapManager::resizeEvent(QResizeEvent*) {
    const int cx = width();
    const int cy = height();
    // The left edge of the tree panel, negative when the window is narrower than the panel; hence
    // the std::max calls below. If the panel were 200 wide and the strip 6, a width of 1000 would
    // give 800 and a layer 794 wide.
    const int panel = cx - kPanelWidth;
    m_layer->setGeometry(0, 0, std::max(0, panel - kStripWidth), cy);
    const int buttonHeight = m_refresh->GetImageHeight();
    m_refresh->setGeometry(panel + m_frameLeft.width(), 0, m_refresh->GetImageWidth(), buttonHeight);
    // isVisible() is also false while a parent is hidden, so the note takes no room then.
    const int noteHeight = m_incompleteNote->isVisible() ? 34 : 0;
    const int treeTop = m_frameTop.height() + buttonHeight;
    const int treeWidth = kPanelWidth - m_frameLeft.width() - m_frameRight.width();
    const int treeHeight = cy - m_frameBottom.height() - treeTop - noteHeight;
    m_tree->setGeometry(panel + m_frameLeft.width(), treeTop, std::max(0, treeWidth), std::max(0, treeHeight));
    m_incompleteNote->setGeometry(panel + m_frameLeft.width() + 2, treeTop + std::max(0, treeHeight),
                                  std::max(0, treeWidth - 4), noteHeight);
}

// Uses the same sums as resizeEvent, so a change to the layout has to be made in both.
void CEMapManager::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int cx = width();
    const int cy = height();
    painter.fillRect(rect(), ToQColor(EMapTabPalette::kManagerFace));
    const int panel = cx - kPanelWidth;
    painter.fillRect(panel - kStripWidth, 0, kStripWidth, cy, ToQColor(EMapTabPalette::kStrip));
    const int buttonHeight = m_refresh->GetImageHeight();
    // The test for null is needed for more than the drawing: a null image is 0 wide, so the loop
    // would never advance. The same holds for the other three borders.
    if (!m_frameTop.isNull()) {
        for (int x = panel + m_frameLeft.width(); x < cx - m_frameRight.width(); x += m_frameTop.width())
            painter.drawImage(x, buttonHeight, m_frameTop);
    }
    if (!m_frameLeft.isNull())
        for (int y = buttonHeight; y < cy; y += m_frameLeft.height()) painter.drawImage(panel, y, m_frameLeft);
    if (!m_frameRight.isNull()) {
        for (int y = buttonHeight; y < cy; y += m_frameRight.height())
            painter.drawImage(cx - m_frameRight.width(), y, m_frameRight);
    }
    // Drawn after the sides, so that it covers their lower ends across the full width of the
    // panel.
    if (!m_frameBottom.isNull()) {
        for (int x = panel; x < cx; x += m_frameBottom.width())
            painter.drawImage(x, cy - m_frameBottom.height(), m_frameBottom);
    }
    QFont font = painter.font();
    font.setPixelSize(13);
    painter.setFont(font);
    painter.setPen(ToQColor(EMapTabPalette::kTitleText));
    // The title is centred in the space the refresh button leaves, not in the whole panel.
    const int left = m_refresh->x() + m_refresh->width();
    painter.drawText(QRect(left, 2, std::max(0, cx - left), buttonHeight), Qt::AlignCenter, WideText(m_title));
}
