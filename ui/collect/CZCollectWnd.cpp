/*
 * Shows the favourites store as a tree of root, devices and channels, and turns mouse input into
 * notices for the owner. A tree item carries just a favourite's id, and the record is looked up in
 * the store when it is needed, so store and tree must change together. Create loads the store and
 * then builds the tree from it; before that the store has no root and additions are refused. Later
 * changes go through RunOnUiThread to the store, and the matching tree item follows. Mouse events
 * arrive through the event filter, which feeds the drag tracking of the base class and sends
 * notices through Notify.
 */
#include "collect/CZCollectWnd.h"

#include <QLabel>
#include <QMouseEvent>
#include <QTreeWidget>

#include "common/ModulePath.h"
#include "common/StringUtil.h"
#include "controls/SkinImage.h"
#include "platform/ui/DialogItems.h"
#include "platform/ui/UiLook.h"
#include "platform/ui/UiThreadCall.h"
#include "platform/ui/WindowHandle.h"

namespace {

// Holds the store id of the favourite behind an item; ItemOf and FindItem depend on it.
constexpr int kIdRole = Qt::UserRole;

// The result indexes m_pictures, so it must match the order of the names in BuildPictures. An
// unknown type gives -1, which SetItemLook shows without an icon.
int PictureIndex(uint8_t type) {
    switch (type) {
    case kFavoriteRoot:
        return 0;
    case kFavoriteDevice:
        return 1;
    case kFavoriteChannel:
        return 2;
    default:
        return -1;
    }
}

}  // namespace

CZCollectWnd::CZCollectWnd() : CTreeWndBase(WM_FAVORITE_NOTIFY, false) {}

// The filters come off first, so deleting the window sends no events back into an object that is
// being torn down. The pointers are cleared before the delete because the tree goes with its
// window.
CZCollectWnd::~CZCollectWnd() {
    if (m_window) {
        m_window->removeEventFilter(this);
        if (m_tree) m_tree->viewport()->removeEventFilter(this);
    }
    m_tree = nullptr;
    m_viewport = nullptr;
    SetDragTree(nullptr);
    delete m_window.data();  // null when it went with its parent
}

// No separator is added here, so the module directory has to end with one.
std::string CZCollectWnd::DefaultFilePath() { return GetModuleDirectory() + "tav/config/cu_favoritecfg.xml"; }

// Runs on the user-interface thread and waits for the result, which is why the lambda may capture
// the arguments by reference. A second call while the window exists returns -1, as does a parent
// handle that belongs to no widget.
int CZCollectWnd::Create(HWND parent, const RECT* rect, UINT id, const char* userName) {
    return RunOnUiThread([&]() -> int {
        if (m_window) return -1;
        QWidget* parentWidget = WidgetFromHandle(parent);
        if (parent && !parentWidget) return -1;
        m_userName = TextOrEmpty(userName);
        m_window = new QWidget(parentWidget);  // owned by the parent, or deleted by Destroy
        SetDlgCtrlID(m_window, static_cast<int>(id));
        // The rectangle holds edges, not a size: left 10 and right 210 give a width of 200.
        // Without one the widget keeps its default geometry.
        if (rect) m_window->setGeometry(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
        m_window->installEventFilter(this);

        m_tree = new QTreeWidget(m_window);  // owned by the window
        SetDragTree(m_tree);
        SetDlgCtrlID(m_tree, kTreeId);
        m_tree->setHeaderHidden(true);
        m_tree->setRootIsDecorated(true);
        m_tree->setIconSize(QSize(16, 16));
        QPalette palette = m_tree->palette();
        palette.setColor(QPalette::Base, ToQColor(m_backColour));
        m_tree->setPalette(palette);
        m_tree->setGeometry(0, 0, m_window->width(), m_window->height());
        // Mouse events of a tree widget are delivered to its viewport, so the filter has to sit
        // there and not on the tree.
        m_tree->viewport()->installEventFilter(this);
        m_viewport = m_tree->viewport();
        // When the parent takes the window down, the tree and its items go too. Clearing the raw
        // pointers lets later calls such as AddItem or ClearNow work on the store alone.
        QObject::connect(m_window, &QObject::destroyed, this, [this] {
            m_tree = nullptr;
            m_viewport = nullptr;
            m_rootItem = nullptr;
            SetDragTree(nullptr);
            ForgetItems();
        });
        // Must come before FillTree, because SetItemLook indexes m_pictures for each item.
        BuildPictures();

        m_store.Load(DefaultFilePath(), m_userName);  // the root's name is cut to its field there
        FillTree();
        m_window->show();
        return 0;
    });
}

// The object is gone when this returns, so the caller must drop its pointer. The delete runs on
// the user-interface thread because the destructor deletes a widget.
void CZCollectWnd::Destroy() {
    RunOnUiThread([&] { delete this; });
}

HWND CZCollectWnd::SetNotifyWindow(HWND window) { return ReplaceNotifyWindow(window); }

HWND CZCollectWnd::GetHwnd() {
    return RunOnUiThread([&]() -> HWND { return WindowHandle(m_window.data()); });
}

void CZCollectWnd::BuildPictures() {
    const char* const names[] = {"realtime\\cu_has_map_defence.jpg", "realtime\\cu_tree_dev.jpg",
                                 "realtime\\cu_tree_POS.jpg"};
    // One entry is pushed per name, even for a picture that is null, so the indices of
    // PictureIndex stay right. The back colour goes into the loading, so a colour set later does
    // not reach these pictures.
    m_pictures.clear();
    for (const char* name : names) m_pictures.push_back(QPixmap::fromImage(LoadSkinImageOnGround(name, m_backColour)));
}

// ---------------------------------------------------------------- items

void CZCollectWnd::ShowExpandButton(QTreeWidgetItem* item, bool show) {
    // ShowIndicator draws the arrow even on an item without child items, so the caller has to
    // switch it off when the last child goes.
    item->setChildIndicatorPolicy(show ? QTreeWidgetItem::ShowIndicator
                                       : QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

void CZCollectWnd::SetItemLook(QTreeWidgetItem* item, const FavoriteNode& node) {
    // The limit of 63 counts wide characters after the conversion from UTF-8, so the cut cannot
    // split a UTF-8 sequence.
    const std::wstring name = Utf8ToWide(TextFromField(node.item.name, sizeof node.item.name)).substr(0, 63);
    item->setText(0, QString::fromStdWString(name));
    const int picture = PictureIndex(node.item.type);
    item->setIcon(0, picture >= 0 && !m_pictures[picture].isNull() ? QIcon(m_pictures[picture]) : QIcon());
    item->setSizeHint(0, QSize(-1, m_tree->fontMetrics().height() + 8));
    // The arrow follows the store, not the tree: during FillTree a device gets it before its
    // channel items exist.
    ShowExpandButton(item, node.firstChild != nullptr);
}

// Both constructors append the new item at the end, which keeps the tree in the order of the
// store, where new nodes are linked as last child.
QTreeWidgetItem* CZCollectWnd::InsertItem(QTreeWidgetItem* parent, const FavoriteNode& node) {
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_tree);  // owned by the tree
    item->setData(0, kIdRole, node.item.id);
    SetItemLook(item, node);
    return item;
}

void CZCollectWnd::FillTree() {
    m_tree->clear();
    // clear() has just deleted the item this pointed to. It stays null when the store has no root,
    // which happens if Load could not get a parser or a document.
    m_rootItem = nullptr;
    const FavoriteNode* root = m_store.Root();
    if (!root) return;
    m_rootItem = InsertItem(nullptr, *root);
    for (const FavoriteNode* device = root->firstChild; device; device = device->next) {
        QTreeWidgetItem* deviceItem = InsertItem(m_rootItem, *device);
        for (const FavoriteNode* channel = device->firstChild; channel; channel = channel->next) {
            InsertItem(deviceItem, *channel);
        }
    }
}

QTreeWidgetItem* CZCollectWnd::FindItem(int32_t id) const { return m_window ? FindItemFrom(m_rootItem, id) : nullptr; }

// A null item or an unknown id yields a zeroed record. Its type 0 equals kFavoriteChannel, so a
// caller has to test the id as well before it takes the result for a channel.
FavoriteItem CZCollectWnd::ItemOf(const QTreeWidgetItem* item) const {
    FavoriteItem info{};
    if (const FavoriteNode* node = item ? m_store.FindById(item->data(0, kIdRole).toInt()) : nullptr) info = node->item;
    return info;
}

// ---------------------------------------------------------------- operations

int CZCollectWnd::GetItemInfo(int id, FavoriteItem* out) {
    return RunOnUiThread([&]() -> int {
        const FavoriteNode* node = m_store.FindById(id);
        if (!node || !out) return 0;
        *out = node->item;
        return 1;
    });
}

// Answers 0 both for an unknown id and for the root, which has no parent. A device gives 1, the id
// of the root.
int CZCollectWnd::GetParentId(int id) {
    return RunOnUiThread([&]() -> int {
        const FavoriteNode* node = m_store.FindById(id);
        return node && node->parent ? node->parent->item.id : 0;
    });
}

int CZCollectWnd::GetFirstChildId(int id) {
    return RunOnUiThread([&]() -> int {
        const FavoriteNode* node = m_store.FindById(id);
        return node && node->firstChild ? node->firstChild->item.id : 0;
    });
}

// Together with GetFirstChildId this walks one level: start with the first child of id 1 and
// repeat until 0 to visit the devices.
int CZCollectWnd::GetNextSiblingId(int id) {
    return RunOnUiThread([&]() -> int {
        const FavoriteNode* node = m_store.FindById(id);
        return node && node->next ? node->next->item.id : 0;
    });
}

// The tree does not display this value, so no item needs refreshing.
void CZCollectWnd::SetTransport(int id, int value) {
    RunOnUiThread([&] { m_store.SetTransport(id, value); });
}

void CZCollectWnd::SetStreamLevel(int id, int value) {
    RunOnUiThread([&] { m_store.SetStreamLevel(id, value); });
}

// Expects to be on the user-interface thread already. The items go before the store's nodes, and
// the root item is then made anew from the emptied store, which also takes its arrow away.
void CZCollectWnd::ClearNow() {
    if (m_window && m_tree) {
        m_tree->clear();
        m_rootItem = nullptr;
        ForgetItems();
    }
    m_store.Clear();
    if (m_window && m_tree && m_store.Root()) m_rootItem = InsertItem(nullptr, *m_store.Root());
}

void CZCollectWnd::Clear() {
    RunOnUiThread([&] { ClearNow(); });
}

void CZCollectWnd::RemoveItem(int id) {
    RunOnUiThread([&] {
        FavoriteNode* node = m_store.FindById(id);
        if (!node) return;
        // The root itself stays; asking to remove it empties the list below it instead.
        if (node == m_store.Root()) {
            if (node->firstChild) ClearNow();
            return;
        }
        QTreeWidgetItem* item = FindItem(id);
        // Read before the item is deleted, because the arrow of the parent may have to change
        // afterwards.
        QTreeWidgetItem* parentItem = item ? item->parent() : nullptr;
        if (item) {
            ForgetItem(item);
            // Deleting the item also deletes its child items and takes it out of its parent, so
            // the child count tested below is already the new one.
            delete item;
        }
        m_store.Remove(node);
        if (parentItem && parentItem->childCount() == 0) ShowExpandButton(parentItem, false);
    });
}

// The store decides first, and its result tells what the tree has to do. Without a window the
// favourite is still stored, and the tree part is skipped.
void CZCollectWnd::AddItem(const FavoriteItem* item) {
    RunOnUiThread([&] {
        if (!item) return;
        CFavoriteStore::AddResult result = CFavoriteStore::AddResult::Refused;
        FavoriteNode* node = m_store.Add(*item, result);
        if (!node || !m_window || !m_tree) return;
        switch (result) {
        case CFavoriteStore::AddResult::Updated:
            if (QTreeWidgetItem* existing = FindItem(node->item.id)) SetItemLook(existing, *node);
            break;
        case CFavoriteStore::AddResult::AddedChannel:
        case CFavoriteStore::AddResult::AddedDevice:
            // Serves both kinds of addition: node->parent is the root for a device and the device
            // for a channel.
            if (QTreeWidgetItem* parentItem = FindItem(node->parent->item.id)) {
                ShowExpandButton(parentItem, true);
                InsertItem(parentItem, *node);
            }
            break;
        case CFavoriteStore::AddResult::Refused:
            break;
        }
    });
}

// ---------------------------------------------------------------- mouse and notices

int32_t CZCollectWnd::Notify(int32_t event, const FavoriteItem& item, const QPoint& screen) {
    // The cast to the interface comes first because with several base classes its address can
    // differ from this, and the receiver turns lParam back into an IZCollectWnd pointer.
    return NotifyOwner(m_window ? m_window->parentWidget() : nullptr,
                       reinterpret_cast<LPARAM>(static_cast<IZCollectWnd*>(this)), event, item, screen);
}

int32_t CZCollectWnd::BeginDragNotice(QTreeWidgetItem* item, const QPoint& screen) {
    const FavoriteItem info = ItemOf(item);
    const int32_t result = Notify(kFavoriteBeginDrag, info, screen);
    // The record is copied, so the move and drop notices can still carry it if the favourite is
    // removed during the drag. A zero answer leaves the earlier copy in place.
    if (result != 0) m_dragItemInfo = info;
    return result;
}

void CZCollectWnd::DragMoveNotice(const QPoint& screen) { Notify(kFavoriteDragMove, m_dragItemInfo, screen); }

void CZCollectWnd::DropNotice(const QPoint& screen) { Notify(kFavoriteDrop, m_dragItemInfo, screen); }

void CZCollectWnd::DragAsked(QTreeWidgetItem* item) { m_tree->setCurrentItem(item); }

// Returning true keeps the event from the widget; false lets the widget handle it as usual.
bool CZCollectWnd::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize && m_window && watched == m_window.data() && m_tree) {
        m_tree->setGeometry(0, 0, m_window->width(), m_window->height());
        return false;
    }
    if (!m_tree || !m_viewport || watched != m_viewport) return false;
    auto* mouse = dynamic_cast<QMouseEvent*>(event);
    if (!mouse) return false;
    const QPoint pos = mouse->position().toPoint();
    const QPoint screen = mouse->globalPosition().toPoint();
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (mouse->button() == Qt::RightButton) {
            QTreeWidgetItem* item = m_tree->itemAt(pos);
            // A right click on empty space is swallowed too, without a notice.
            if (!item) return true;
            m_tree->setCurrentItem(item);
            Notify(kFavoriteRightClick, ItemOf(item), screen);
            return true;
        }
        // Only noted here; the event goes on to the tree, which does the selecting and expanding.
        if (mouse->button() == Qt::LeftButton) NoteLeftPress(m_tree->itemAt(pos), pos);
        return false;
    case QEvent::MouseMove:
        if (TrackMove(pos, screen, mouse->buttons())) return true;
        // Moves with the left button held are kept from the tree, so it does not start its own
        // selection by dragging.
        return (mouse->buttons() & Qt::LeftButton) != 0;
    case QEvent::MouseButtonRelease:
        ForgetPress();
        return mouse->button() == Qt::LeftButton && DropAt(screen);
    case QEvent::MouseButtonDblClick: {
        QTreeWidgetItem* selected = m_tree->currentItem();
        // The notice concerns the current item, while the position serves to rule out a double
        // click on the expand button.
        if (!selected || OnExpandButton(m_tree->itemAt(pos), pos)) return false;
        const FavoriteItem info = ItemOf(selected);
        // The id test rejects the zeroed record ItemOf gives for an unknown item, whose type would
        // pass as a channel. This notice carries the point (0, 0), not the cursor position.
        if (info.type == kFavoriteChannel && info.id != 0) Notify(kFavoriteDoubleClick, info, QPoint(0, 0));
        return false;
    }
    default:
        return false;
    }
}
