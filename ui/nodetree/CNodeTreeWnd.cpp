/*
 * Shows a tree of areas, domains, devices and channels that is filled branch by branch as items
 * are opened. The nodes live in the model got from CManageNodeTreeWnd::GetInstance; an item
 * carries just its node's id and looks the rest up there. Public calls run through RunOnUiThread
 * and mostly pass on to the model, and the window keeps its items in step in OnNodeTreeRebuild,
 * OnNodeChanged and OnNodeRemoved. Mouse input arrives through an event filter on the tree's
 * viewport and leaves as notices to the owner. Create has to come first, since it makes the tree
 * and registers the window with the model.
 */
#include "nodetree/CNodeTreeWnd.h"

#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTreeWidgetItem>

#include <cstring>

#include "common/GuIdField.h"
#include "common/StringUtil.h"
#include "controls/CZTreeCtrl.h"
#include "controls/SkinImage.h"
#include "platform/ui/DialogItems.h"
#include "platform/ui/UiLook.h"
#include "platform/ui/UiThreadCall.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/WindowHandle.h"

namespace {

// Items store the id and no node pointer, so an item whose node has left the model simply finds
// nothing in FindById.
constexpr int kNodeIdRole = Qt::UserRole;

// Picture order of the image list.
const char* const kPictureNames[] = {
    "realtime\\cu_tree_reg.jpg",     "realtime\\cu_tree_dev.jpg",    "realtime\\cu_tree_POS.jpg",
    "realtime\\cu_tree_input.jpg",   "realtime\\cu_tree_output.jpg", "realtime\\cu_tree_show_chan.jpg",
    "realtime\\cu_tree_dev_off.jpg", "realtime\\cu_tree_domain.jpg", "realtime\\cu_tree_domain_off.jpg",
};

// The kinds left out of the tree when m_videoOnly is set, and not reported by EnumChildren when
// skip is set.
bool IsAlarmOrDisplay(int32_t kind) {
    return kind == kNodeAlarmInput || kind == kNodeAlarmOutput || kind == kNodeDisplayChannel;
}

// Texts of items are cut to 63 characters.
QString CutLabel(const std::wstring& text) {
    std::wstring cut = text.substr(0, 63);
    return QString::fromStdWString(cut);
}

}  // namespace

// The model reference taken here is given back by Release in the destructor, whether or not Create
// was ever called.
CNodeTreeWnd::CNodeTreeWnd() : CTreeWndBase(WM_NODETREE_NOTIFY, true), m_model(CManageNodeTreeWnd::GetInstance()) {}

CNodeTreeWnd::~CNodeTreeWnd() {
    if (m_tree) {
        // The tree goes first and quietly: its last signals must not reach a model already let go.
        m_tree->disconnect(this);
        m_tree->viewport()->removeEventFilter(this);
        // The drag code was given this pointer in Create and must let go of it before the tree is
        // deleted.
        SetDragTree(nullptr);
        delete m_tree;
        m_tree = nullptr;
    }
    // Create registers the window and sets m_created together, so a window that was never created
    // has nothing to remove.
    if (m_created) m_model->RemoveWindow(this);
    m_model->Release();
}

// ---------------------------------------------------------------- window

int CNodeTreeWnd::Create(HWND parent, const RECT* rect, UINT id) {
    // Answers 0 on success and -1 when the window exists already or when a parent handle is given
    // that belongs to no widget. A null parent is allowed and makes a top-level window.
    return RunOnUiThread([&]() -> int {
        if (m_created) return -1;
        QWidget* parentWidget = WidgetFromHandle(parent);
        if (parent && !parentWidget) return -1;
        setParent(parentWidget);
        SetDlgCtrlID(this, static_cast<int>(id));
        if (rect) setGeometry(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);

        m_tree = new CZTreeCtrl(this);  // owned by this window
        SetDragTree(m_tree);
        SetDlgCtrlID(m_tree, kTreeId);
        m_tree->setHeaderHidden(true);
        m_tree->setColumnCount(1);
        // A name is never shortened: a deep or long one brings the horizontal scroll bar instead.
        m_tree->setTextElideMode(Qt::ElideNone);
        m_tree->header()->setStretchLastSection(false);
        m_tree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
        m_tree->setRootIsDecorated(true);
        m_tree->setIconSize(QSize(16, 16));
        m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
        m_tree->setExpandsOnDoubleClick(true);
        QPalette palette = m_tree->palette();
        palette.setColor(QPalette::Base, ToQColor(m_backColour));
        m_tree->setPalette(palette);
        // Without tracking, Qt reports moves only while a button is held, and m_mousePos and
        // m_mouseInside would be out of date when OnSelectionChanged reads them.
        m_tree->viewport()->setMouseTracking(true);
        // A Qt scroll area receives its mouse events on the viewport, so a filter on the tree
        // itself would miss them.
        m_tree->viewport()->installEventFilter(this);
        m_tree->setGeometry(0, 0, width(), height());
        // Done before the window joins the model, because items take their icon from m_pictures at
        // the moment they are made.
        BuildImageList();

        connect(m_tree, &QTreeWidget::currentItemChanged, this, [this] { OnSelectionChanged(); });
        // Children are made when an item is first opened. The expand argument is false because the
        // tree is already expanding the item.
        connect(m_tree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { PopulateItem(item, false); });

        m_model->AddWindow(this);
        m_created = true;
        show();
        return 0;
    });
}

// The base call comes first. setGeometry in Create can bring a resize before the tree is made,
// hence the test.
void CNodeTreeWnd::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_tree) m_tree->setGeometry(0, 0, width(), height());
}

void CNodeTreeWnd::BuildImageList() {
    // Pictures are masked with the background colour, so they sit on the tree's face.
    m_pictures.clear();
    // A picture is pushed for each name even if it is null, so the positions keep matching the
    // numbers PictureOf returns.
    for (const char* name : kPictureNames) m_pictures.push_back(LoadSkinImageOnGround(name, m_backColour));
}

HWND CNodeTreeWnd::SetNotifyWindow(HWND window) { return ReplaceNotifyWindow(window); }

HWND CNodeTreeWnd::GetHwnd() {
    return RunOnUiThread([&]() -> HWND { return m_created ? WindowHandle(this) : nullptr; });
}

// ---------------------------------------------------------------- items

int32_t CNodeTreeWnd::NodeIdOf(const QTreeWidgetItem* item) const {
    // A null item gives 0, as does one without a stored id, since toInt of an empty QVariant is 0.
    return item ? item->data(0, kNodeIdRole).toInt() : 0;
}

// Hands out a copy, so the caller may keep it after the node changes or goes. It is all zero when
// the item's node is no longer in the model.
NodeInfo CNodeTreeWnd::NodeOf(const QTreeWidgetItem* item) const {
    const ModelNode* node = m_model->FindById(NodeIdOf(item));
    NodeInfo info{};
    if (node) info = node->info;
    return info;
}

// Returns a position in kPictureNames, or -1 for a kind without a picture. Devices and domains
// have two: a device uses 1 online and 6 offline, a domain 7 and 8.
int CNodeTreeWnd::PictureOf(const NodeInfo& node) const {
    switch (node.kind) {
    case kNodeArea:
        return 0;
    case kNodeDevice:
        return node.state ? 1 : 6;
    case kNodeVideoChannel:
        return 2;
    case kNodeAlarmInput:
        return 3;
    case kNodeAlarmOutput:
        return 4;
    case kNodeDisplayChannel:
        return 5;
    case kNodeDomain:
        return node.state ? 7 : 8;
    default:
        return -1;
    }
}

QString CNodeTreeWnd::LabelOf(const NodeInfo& node, bool withNumber) const {
    std::string name = TextFromField(node.name, sizeof node.name);
    // Channel 7 named Gate becomes "[007] Gate". Numbers above 999 take more digits. The prefix
    // counts towards the 63 characters, so "[007] " leaves 57 for the name.
    if (withNumber && m_labelMode != 0 && node.kind == kNodeVideoChannel && node.guNum > 0) {
        std::string numbered;
        StrFormat(numbered, "[%03d] %s", node.guNum, name.c_str());
        name = numbered;
    }
    return CutLabel(AnsiToWide(name));
}

void CNodeTreeWnd::SetItemLook(QTreeWidgetItem* item, const NodeInfo& node, bool withNumber) {
    item->setText(0, LabelOf(node, withNumber));
    const int picture = PictureOf(node);
    // Covers the -1 of PictureOf, an image list not yet built and a picture that failed to load.
    // The icon is then cleared, so an older one does not stay.
    if (picture >= 0 && picture < static_cast<int>(m_pictures.size()) && !m_pictures[picture].isNull()) {
        item->setIcon(0, QIcon(QPixmap::fromImage(m_pictures[picture])));
    } else {
        item->setIcon(0, QIcon());
    }
    // Items stand 8 pixels higher than the tree's default.
    item->setSizeHint(0, QSize(-1, m_tree->fontMetrics().height() + 8));
}

// An item gets its children only once it is opened, so the button must show on a childless item
// too, or the user could never open it. With show false, a button appears only if there are
// children.
void CNodeTreeWnd::ShowExpandButton(QTreeWidgetItem* item, bool show) {
    item->setChildIndicatorPolicy(show ? QTreeWidgetItem::ShowIndicator
                                       : QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

void CNodeTreeWnd::RemoveChildItems(QTreeWidgetItem* item) {
    // takeChildren detaches the items and passes ownership to the caller. Deleting each one also
    // deletes the items below it.
    for (QTreeWidgetItem* child : item->takeChildren()) delete child;
}

void CNodeTreeWnd::InsertChild(QTreeWidgetItem* parent, const ModelNode& node) {
    const NodeInfo& info = node.info;
    if (m_videoOnly && IsAlarmOrDisplay(info.kind)) return;
    auto* item = new QTreeWidgetItem(parent);  // owned by the parent item
    item->setData(0, kNodeIdRole, info.nodeId);
    SetItemLook(item, info, true);
    // The button promises that opening can bring something: areas have it from the start, domains
    // when online, devices when online or when m_expandOffline is set. Channels and alarm items
    // get none.
    const bool button = info.kind == kNodeArea || (info.kind == kNodeDomain && info.state == 1) ||
                        (info.kind == kNodeDevice && (info.state == 1 || m_expandOffline));
    ShowExpandButton(item, button);
}

// Searches below start, or the whole tree if start is null. Null comes back when there is no item
// for the node, which is normal for a branch not opened yet.
QTreeWidgetItem* CNodeTreeWnd::FindItem(int32_t nodeId, QTreeWidgetItem* start) const {
    if (!m_tree) return nullptr;
    return FindItemFrom(start ? start : m_rootItem, nodeId);
}

void CNodeTreeWnd::OnNodeTreeRebuild() {
    if (!m_tree) return;
    m_tree->clear();
    // clear() deletes the items, the root among them, so the pointer is dropped before anything
    // can search from it.
    m_rootItem = nullptr;
    const NodeInfo root = m_model->GetRoot();
    m_rootItem = new QTreeWidgetItem(m_tree);  // owned by the tree
    m_rootItem->setData(0, kNodeIdRole, root.nodeId);
    m_rootItem->setText(0, CutLabel(AnsiToWide(TextFromField(root.name, sizeof root.name))));
    if (!m_pictures.empty() && !m_pictures[0].isNull())
        m_rootItem->setIcon(0, QIcon(QPixmap::fromImage(m_pictures[0])));
    m_rootItem->setSizeHint(0, QSize(-1, m_tree->fontMetrics().height() + 8));
    for (const ModelNode* child : m_model->ListChildren(root.nodeId, m_expandOffline != 0))
        InsertChild(m_rootItem, *child);
    // Emits itemExpanded and so calls PopulateItem for the root, which returns without loading if
    // the children inserted above are there.
    m_rootItem->setExpanded(true);
}

// Fills an item once: one that has children already is left as it is, so repeated calls from
// clicks, expansion and LocateNode cost little. To have a branch read again, its child items must
// be removed first, as OnNodeChanged does.
void CNodeTreeWnd::PopulateItem(QTreeWidgetItem* item, bool expand) {
    if (!item) return;
    const int32_t nodeId = NodeIdOf(item);
    const ModelNode* node = m_model->FindById(nodeId);
    if (!node) return;
    // Worked on as a copy, because the loads below can change the node this came from.
    NodeInfo info = node->info;
    if (info.kind == kNodeDevice && info.state != 1 && !m_expandOffline) return;
    if (item->childCount() > 0) return;
    const QPointer<CNodeTreeWnd> alive(this);
    if (info.kind == kNodeArea && !info.childrenLoaded) {
        CWaitCursor wait;
        m_model->LoadSubAreas(info);
    }
    if (info.kind == kNodeDomain) {
        if (info.state == 0) return;
        if (!info.childrenLoaded) m_model->LoadDomain(info);
    }
    const std::vector<const ModelNode*> children = m_model->ListChildren(nodeId, m_expandOffline != 0);
    // The loads wait for the CMS: the window may have gone, or a new login
    // rebuilt the tree, meanwhile. The item is found again by its node.
    if (!alive) return;
    item = FindItem(nodeId);
    // Tested a second time because another call may have filled the item during the load;
    // inserting again would show each child twice.
    if (!item || item->childCount() > 0) return;
    for (const ModelNode* child : children) InsertChild(item, *child);
    // An area that turns out to be empty loses the button InsertChild gave it on trust.
    if (info.kind == kNodeArea && item->childCount() == 0) {
        ShowExpandButton(item, false);
        SetItemLook(item, info, true);
    }
    if (expand) item->setExpanded(true);
}

void CNodeTreeWnd::OnNodeChanged(const NodeInfo& node) {
    QTreeWidgetItem* item = FindItem(node.nodeId);
    if (!item) return;
    // Going offline removes the child items, so a later opening fills them afresh. With
    // m_expandOffline set an offline device keeps its children, but an offline domain is emptied
    // in either case.
    if (node.state == 0 && (!m_expandOffline || node.kind == kNodeDomain)) {
        item->setExpanded(false);
        RemoveChildItems(item);
        ShowExpandButton(item, false);
    } else {
        ShowExpandButton(item, (node.kind == kNodeDevice && m_expandOffline) || node.state == 1);
    }
    SetItemLook(item, node, false);
}

void CNodeTreeWnd::OnNodeRemoved(const NodeInfo& node) {
    QTreeWidgetItem* item = FindItem(node.nodeId);
    if (!item) return;
    // A domain stays in the tree as a closed, empty item without a button. Other kinds lose their
    // item altogether.
    if (node.kind == kNodeDomain) {
        item->setExpanded(false);
        RemoveChildItems(item);
        ShowExpandButton(item, false);
        SetItemLook(item, node, false);
        return;
    }
    if (item == m_rootItem) m_rootItem = nullptr;
    // Comes before the delete, since PressItem and DragItem hand out items by pointer and must not
    // return this one afterwards.
    ForgetItem(item);
    delete item;
}

// Changing the current item emits currentItemChanged, so this can lead into OnSelectionChanged.
// Callers must have a tree.
void CNodeTreeWnd::SelectItem(QTreeWidgetItem* item) {
    m_tree->setCurrentItem(item);
    m_tree->scrollToItem(item);
}

// ---------------------------------------------------------------- operations

void CNodeTreeWnd::Init(IZevoCommand* command, const char* sessionId, const char* rootAreaId,
                        const char* rootAreaName) {
    RunOnUiThread([&] { m_model->InitSession(command, sessionId, rootAreaId, rootAreaName, this); });
}

// Stores the options and nothing more. Items already shown stay as they are until the tree is
// rebuilt or their branch is filled again.
void CNodeTreeWnd::SetShowOptions(int expandOffline, int videoOnly) {
    RunOnUiThread([&] {
        m_expandOffline = expandOffline;
        m_videoOnly = videoOnly;
    });
}

int CNodeTreeWnd::GetNodeInfo(int nodeId, NodeInfo* out) {
    return RunOnUiThread([&]() -> int {
        const ModelNode* node = m_model->FindById(nodeId);
        if (!node || !out) return 0;
        *out = node->info;
        return 1;
    });
}

// Answers 0 both for an unknown id and for a node without a parent, so a caller cannot tell the
// two apart.
int CNodeTreeWnd::GetParentId(int nodeId) {
    return RunOnUiThread([&]() -> int {
        const ModelNode* node = m_model->FindById(nodeId);
        return node && node->parent ? node->parent->info.nodeId : 0;
    });
}

// Together with GetNextSiblingId this walks one level, 0 marking its end. Neither loads anything,
// so a branch not loaded yet looks empty; EnumChildren does load.
int CNodeTreeWnd::GetFirstChildId(int nodeId) {
    return RunOnUiThread([&]() -> int {
        const ModelNode* node = m_model->FindById(nodeId);
        return node && node->firstChild ? node->firstChild->info.nodeId : 0;
    });
}

int CNodeTreeWnd::GetNextSiblingId(int nodeId) {
    return RunOnUiThread([&]() -> int {
        const ModelNode* node = m_model->FindById(nodeId);
        return node && node->next ? node->next->info.nodeId : 0;
    });
}

void CNodeTreeWnd::Reload() {
    RunOnUiThread([&] { m_model->Reload(); });
}

void CNodeTreeWnd::SetTransport(int nodeId, int value) {
    RunOnUiThread([&] { m_model->SetTransport(nodeId, value); });
}

void CNodeTreeWnd::SetStreamLevel(int nodeId, int value) {
    RunOnUiThread([&] { m_model->SetStreamLevel(nodeId, value); });
}

int CNodeTreeWnd::Clear() {
    return RunOnUiThread([&]() -> int {
        if (m_tree) m_tree->clear();
        // The root item was deleted by clear(), so the pointer must go with it, or FindItem would
        // start from a dead item.
        m_rootItem = nullptr;
        ForgetItems();
        m_model->ClearNodes();
        return 0;
    });
}

int CNodeTreeWnd::RemoveNode(const char* id, const char* domainId, NodeInfo* out) {
    return RunOnUiThread([&]() -> int { return m_model->RemoveNode(id, domainId, out); });
}

int CNodeTreeWnd::SetNodeState(const char* id, const char* domainId, int state, NodeInfo* out) {
    return RunOnUiThread([&]() -> int { return m_model->SetNodeState(id, domainId, state, out); });
}

int CNodeTreeWnd::UpdateNodeState(NodeInfo* info) {
    return RunOnUiThread([&]() -> int { return m_model->UpdateNodeState(info); });
}

void CNodeTreeWnd::SetQueryMode(int mode) {
    RunOnUiThread([&] { m_model->SetQueryMode(mode); });
}

int CNodeTreeWnd::SetText(const char* text, int type) {
    return RunOnUiThread([&]() -> int {
        m_model->SetText(type, text);
        return 0;
    });
}

void CNodeTreeWnd::GetRootNode(NodeInfo* out) {
    RunOnUiThread([&] {
        const NodeInfo root = m_model->GetRoot();
        if (out) *out = root;
    });
}

int CNodeTreeWnd::GetSelectedNode(NodeInfo* out) {
    return RunOnUiThread([&]() -> int {
        QTreeWidgetItem* item = m_tree ? m_tree->currentItem() : nullptr;
        if (!item) return 0;
        // The answer 1 says that an item is selected; out is filled just when its node is also
        // found in the model.
        if (const ModelNode* node = m_model->FindById(NodeIdOf(item)); node && out) *out = node->info;
        return 1;
    });
}

void CNodeTreeWnd::SetLabelMode(int mode, const char*, int refresh) {
    RunOnUiThread([&] {
        m_labelMode = mode;
        // Rebuilding makes new items and so closes opened branches. Without refresh the mode shows
        // on items inserted later, while those present keep their text. The text argument is not
        // used.
        if (refresh) OnNodeTreeRebuild();
    });
}

// Goes down with a stack of its own instead of recursion. It begins with the children the item
// already has and fills each domain and area below, and each device too when the query mode is 1.
void CNodeTreeWnd::FillBranch(QTreeWidgetItem* item) {
    std::vector<QTreeWidgetItem*> pending{item};
    while (!pending.empty()) {
        QTreeWidgetItem* current = pending.back();
        pending.pop_back();
        for (int i = 0; i < current->childCount(); ++i) {
            QTreeWidgetItem* child = current->child(i);
            const ModelNode* node = m_model->FindById(NodeIdOf(child));
            if (!node) continue;
            const int32_t kind = node->info.kind;
            if (kind == kNodeDomain || kind == kNodeArea || (kind == kNodeDevice && m_model->QueryMode() == 1)) {
                PopulateItem(child, false);
                pending.push_back(child);
            }
        }
    }
}

void CNodeTreeWnd::EnumChannels(const NodeInfo* node, NodeEnumCallback callback, int user1, int user2) {
    RunOnUiThread([&] {
        if (!node || !m_rootItem || !m_model->Root()) return;
        QTreeWidgetItem* item = FindItem(node->nodeId);
        if (!item) return;
        FillBranch(item);
        // The branch is filled first so that its nodes are in the model to be walked. The node is
        // looked up again by id because filling may have loaded new data.
        m_model->EnumChannels(m_model->FindById(node->nodeId), callback, user1, user2);
    });
}

int CNodeTreeWnd::EnumChildren(int nodeId, int skip, NodeEnumCallback callback, int user1, int user2) {
    return RunOnUiThread([&]() -> int {
        const ModelNode* node = m_model->FindById(nodeId);
        NodeInfo info{};
        if (node) info = node->info;
        if (info.kind == kNodeArea && !info.childrenLoaded) {
            CWaitCursor wait;
            m_model->LoadSubAreas(info);
        } else if (info.kind == kNodeDomain && !info.childrenLoaded && node) {
            m_model->LoadDomain(info);
        }
        int count = 0;
        for (const ModelNode* child : m_model->ListChildren(nodeId, true)) {
            // Counted before the skip test: with four children, two of them alarm inputs, and skip
            // set, the callback runs twice and the answer is 4.
            ++count;
            if (skip && IsAlarmOrDisplay(child->info.kind)) continue;
            if (callback) {
                // The callback gets a pointer to a copy, so what it writes there does not reach
                // the model.
                NodeInfo copy = child->info;
                callback(&copy, nullptr, nullptr, user1, user2);
            }
        }
        return count;
    });
}

// False means just that there was no node to select. A node may be in the model without an item
// because its device was never opened; the device is then found through the id field in targetId,
// filled, and searched again.
bool CNodeTreeWnd::SelectTarget(const char* domainId, const std::string& targetId, const ModelNode* found) {
    if (!found) return false;
    if (QTreeWidgetItem* item = FindItem(found->info.nodeId)) {
        SelectItem(item);
        return true;
    }
    const std::string deviceId = GetGuIdField(targetId, kGuIdDeviceId);
    const ModelNode* device = m_model->FindNode(domainId, deviceId.c_str());
    QTreeWidgetItem* deviceItem = device ? FindItem(device->info.nodeId) : nullptr;
    if (deviceItem) {
        PopulateItem(deviceItem, false);
        if (QTreeWidgetItem* item = FindItem(found->info.nodeId, deviceItem)) SelectItem(item);
    }
    return true;
}

void CNodeTreeWnd::LocateNode(const char* domainIdText, const char* domainRoute, int, std::wstring path) {
    RunOnUiThread([&] {
        if (!m_rootItem || !m_model->Root()) return;
        m_locating = true;
        // Resets m_locating on each way out, early returns included. Were it left set,
        // OnSelectionChanged would ignore the user's clicks from then on.
        struct Done {
            bool& flag;
            ~Done() { flag = false; }
        } done{m_locating};
        const std::string domainId = TextOrEmpty(domainIdText);
        std::vector<std::string> parts;
        SplitBackslashList(parts, WideToUtf8(path));
        // A path ending in a backslash leaves an empty last part, which would otherwise be taken
        // for the target.
        if (!parts.empty() && parts.back().empty()) parts.pop_back();
        if (parts.empty()) return;
        const std::string target = WideToAnsi(Utf8ToWide(parts.back()));
        // The short way: a target the model already knows needs no walk along the path.
        if (SelectTarget(domainId.c_str(), target, m_model->FindNode(domainId.c_str(), target.c_str()))) return;

        parts.pop_back();
        if (parts.empty()) return;
        std::vector<std::string> routeParts;
        const int levels = SplitBackslashList(routeParts, TextOrEmpty(domainRoute));
        const ModelNode* current = m_model->Root();
        QTreeWidgetItem* currentItem = m_rootItem;
        // Part 0 stands for the root, where the walk starts. With levels at 2, parts 1 and 2 are
        // looked up with themselves as the domain id, and part 3 onwards with domainId.
        for (size_t i = 1; i < parts.size(); ++i) {
            const std::string& domain = static_cast<int>(i) <= levels ? parts[i] : domainId;
            const ModelNode* next = m_model->FindNode(domain.c_str(), parts[i].c_str(), current);
            // A miss may just mean that the branch was not loaded, so it is filled and searched
            // once more. A second miss ends the walk at the deepest item reached.
            if (!next) {
                PopulateItem(currentItem, false);
                next = m_model->FindNode(domain.c_str(), parts[i].c_str(), current);
            }
            if (!next) break;
            QTreeWidgetItem* nextItem = FindItem(next->info.nodeId, currentItem);
            if (!nextItem) break;
            current = next;
            currentItem = nextItem;
        }
        // Looked for in the whole domain first, as the walk may have loaded it. Failing that, the
        // last item reached is filled and the search runs below its node.
        const ModelNode* found = m_model->FindNode(domainId.c_str(), target.c_str());
        if (!found) {
            PopulateItem(currentItem, false);
            found = m_model->FindNode(domainId.c_str(), target.c_str(), current);
        }
        SelectTarget(domainId.c_str(), target, found);
    });
}

// ---------------------------------------------------------------- mouse and notices

int32_t CNodeTreeWnd::Notify(int32_t event, const NodeInfo& node, const QPoint& screen) {
    // The cast to IZNodeTree comes before the one to LPARAM: the class has other bases, so the
    // interface's address can differ from this, and the receiver gets the interface pointer.
    return NotifyOwner(parentWidget(), reinterpret_cast<LPARAM>(static_cast<IZNodeTree*>(this)), event, node, screen);
}

void CNodeTreeWnd::OnSelectionChanged() {
    // Reports choices made with the mouse. Changes while the pointer is outside the tree, or made
    // by LocateNode, send no notice.
    if (!m_mouseInside || m_locating) return;
    // The item under the mouse decides, not the tree's current one; if they differ, the current
    // item is moved to match below.
    QTreeWidgetItem* item = m_tree->itemAt(m_mousePos);
    if (!item) return;
    PopulateItem(item, true);
    if (m_tree->currentItem() != item) {
        // Without the blocker setCurrentItem would emit currentItemChanged and enter this method
        // again, sending the notice twice.
        QSignalBlocker quiet(m_tree);
        m_tree->setCurrentItem(item);
    }
    Notify(kNodeTreeSelect, NodeOf(item), QPoint(0, 0));
}

void CNodeTreeWnd::OnMousePress(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    QTreeWidgetItem* item = m_tree->itemAt(pos);
    if (event->button() == Qt::RightButton) {
        if (!item) return;
        // If this changes the current item, OnSelectionChanged runs within the call, so the owner
        // gets kNodeTreeSelect before kNodeTreeRightClick.
        SelectItem(item);
        Notify(kNodeTreeRightClick, NodeOf(item), event->globalPosition().toPoint());
        return;
    }
    if (event->button() != Qt::LeftButton) return;
    NoteLeftPress(item, pos);
    // Must be noted at the press, before the tree handles it: by the release the clicked item is
    // the current one in either case. Presses on the expand button do not count.
    m_pressedSelected = item && item == m_tree->currentItem() && !OnExpandButton(item, pos);
    if (item && OnExpandButton(item, pos)) {
        PopulateItem(item, false);  // the tree expands it itself
        SelectItem(item);
    }
}

void CNodeTreeWnd::OnMouseRelease(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // A release that ends a drag is a drop and not a click, so the click handling is skipped.
    // m_pressedSelected was already cleared by BeginDragNotice.
    if (DropAt(event->globalPosition().toPoint())) return;
    QTreeWidgetItem* item = m_tree->itemAt(event->position().toPoint());
    // Clicking the selected item again reports it again.
    if (m_pressedSelected && item && item == PressItem() && item == m_tree->currentItem()) OnSelectionChanged();
    ForgetPress();
    m_pressedSelected = false;
}

void CNodeTreeWnd::OnDoubleClick(QMouseEvent* event) {
    QTreeWidgetItem* selected = m_tree->currentItem();
    const QPoint pos = event->position().toPoint();
    // Two quick clicks on the expand button open and close a branch and are not reported as a
    // double click.
    if (!selected || OnExpandButton(m_tree->itemAt(pos), pos)) return;
    Notify(kNodeTreeDoubleClick, NodeOf(selected), QPoint(0, 0));
}

int32_t CNodeTreeWnd::BeginDragNotice(QTreeWidgetItem* item, const QPoint& screen) {
    m_pressedSelected = false;
    const NodeInfo node = NodeOf(item);
    const int32_t result = Notify(kNodeTreeBeginDrag, node, screen);
    // The node is kept as a copy for the move and drop notices, which still describe it if it
    // leaves the model during the drag. An answer of 0 leaves the previous copy alone.
    if (result != 0) m_dragNode = node;
    return result;
}

void CNodeTreeWnd::DragMoveNotice(const QPoint& screen) {
    // NoUpdate makes the dragged item current again without touching the selection.
    if (DragItem()) m_tree->setCurrentItem(DragItem(), 0, QItemSelectionModel::NoUpdate);
    Notify(kNodeTreeDragMove, m_dragNode, screen);
}

void CNodeTreeWnd::DropNotice(const QPoint& screen) { Notify(kNodeTreeDrop, m_dragNode, screen); }

void CNodeTreeWnd::DragAsked(QTreeWidgetItem* item) { SelectItem(item); }

// Returning true keeps an event from the tree, false lets the tree handle it afterwards. Position
// and m_mouseInside are stored before the press handler runs, because OnSelectionChanged relies on
// them.
bool CNodeTreeWnd::eventFilter(QObject* watched, QEvent* event) {
    if (!m_tree || watched != m_tree->viewport()) return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        m_mousePos = mouse->position().toPoint();
        m_mouseInside = true;
        OnMousePress(mouse);
        return mouse->button() == Qt::RightButton;  // the right click selected its item already
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        m_mousePos = mouse->position().toPoint();
        m_mouseInside = true;
        const bool dragging = TrackMove(m_mousePos, mouse->globalPosition().toPoint(), mouse->buttons());
        // Like a native tree, moving with the button held never moves the selection.
        return dragging || (mouse->buttons() & Qt::LeftButton);
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        m_mousePos = mouse->position().toPoint();
        // Read before OnMouseRelease, which ends the drag. Afterwards it could no longer be told
        // that this release belonged to a drag and has to be kept from the tree.
        const bool dragging = IsDragging();
        OnMouseRelease(mouse);
        return dragging;
    }
    case QEvent::MouseButtonDblClick:
        OnDoubleClick(static_cast<QMouseEvent*>(event));
        return false;
    case QEvent::Leave:
        // From here until the next press or move, selection changes, for example by keyboard, are
        // not reported.
        m_mouseInside = false;
        return false;
    default:
        return QWidget::eventFilter(watched, event);
    }
}
