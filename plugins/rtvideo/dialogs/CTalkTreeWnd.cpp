/*
 * Fills a tree of areas and devices on demand and applies talk commands to it. Expanding an item
 * leads to LoadChildren, whose enumeration reports nodes to OnChild, which inserts them. A widget
 * item holds only an index into m_items, where the talk state lives. RunCommand lets m_talk change
 * that state and then calls Refresh, which picks the icon anew.
 */
#include "plugins/rtvideo/dialogs/CTalkTreeWnd.h"

#include <QIcon>
#include <QTreeWidgetItem>

#include "common/StringUtil.h"
#include "controls/CZTreeCtrl.h"
#include "controls/SkinImage.h"
#include "controls/ZMenuEx.h"
#include "language/IZLanguage.h"
#include "nodetree/IZNodeTree.h"
#include "nodetree/NodeInfo.h"
#include "platform/ui/DialogItems.h"
#include "platform/ui/WindowHandle.h"

namespace {

constexpr int kItemIndexRole = Qt::UserRole + 1;
// The order matters: Refresh uses the number from CTalkTree::PictureOf as an index into the icons
// built from this table.
const char* const kTalkPictures[] = {"realtime\\cu_tree_reg.jpg",     "realtime\\cu_dev_talk_off.jpg",
                                     "realtime\\cu_dev_talk.jpg",     "realtime\\cu_tree_POS.jpg",
                                     "realtime\\cu_dev_ban_talk.jpg", "realtime\\cu_dev_talk_ptp.jpg",
                                     "realtime\\cu_tree_domain.jpg",  "realtime\\cu_tree_domain_off.jpg"};

// The enumeration passes two ints: the window's address travels split in them.
void SplitPointer(const void* pointer, int& low, int& high) {
    // The address 0x00007F1234567890 becomes low 0x34567890 and high 0x00007F12.
    const auto value = reinterpret_cast<uintptr_t>(pointer);
    low = static_cast<int>(static_cast<uint32_t>(value & 0xFFFFFFFFu));
    // Widened to 64 bits before the shift, since shifting a 32-bit value by 32 is undefined.
    high = static_cast<int>(static_cast<uint32_t>(static_cast<uint64_t>(value) >> 32));
}

template <class T>
T* JoinPointer(int low, int high) {
    // Both halves pass through uint32_t first. A low half such as 0x89ABCDEF is a negative int,
    // and widening it directly would fill the upper half with ones.
    const uint64_t value = (static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32) | static_cast<uint32_t>(low);
    return reinterpret_cast<T*>(static_cast<uintptr_t>(value));
}

// What OnChild needs to insert a node. It lives on the stack of LoadChildren, so its address is
// good only while EnumChildren runs.
struct TalkChildLoad {
    class CTalkTreeWnd* window;
    QTreeWidgetItem* parent;
};

// Joins at most the first two route parts with a backslash, so "A" and "B" give "A\B". An empty
// first part leaves no leading separator.
std::string TalkRouteOf(const NodeInfo& node) {
    std::string route;
    for (int i = 0; i < node.routeCount && i < 2; ++i) {
        if (!route.empty()) route += "\\";
        route += TextFromField(node.route[i], sizeof node.route[i]);
    }
    return route;
}

}  // namespace

CTalkTreeWnd::CTalkTreeWnd(IZLanguage* language, IZNodeTree* nodes, IZTalkManage* manage,
                           CTalkTree::MediaUrlLookup lookup, QWidget* parent)
    : QWidget(parent), m_language(language), m_nodes(nodes), m_talk(manage, std::move(lookup)) {
    SetDlgCtrlID(this, kTalkTreeWndId);
    for (const char* name : kTalkPictures) {
        QImage picture;
        LoadSkinImage(name, picture);
        // An icon is added even when the picture could not be loaded, so that the later ones keep
        // their index.
        m_pictures.push_back(QIcon(QPixmap::fromImage(picture)));
    }
    m_tree = std::make_unique<CZTreeCtrl>(this);
    SetDlgCtrlID(m_tree.get(), 1200);
    m_tree->setHeaderHidden(true);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    m_tree->setAccessibleName(QString::fromStdWString(m_language ? m_language->GetText(L"realtime", L"talk_manage")
                                                                 : std::wstring(L"talk_manage")));
    QObject::connect(m_tree.get(), &QTreeWidget::itemExpanded, this,
                     [this](QTreeWidgetItem* item) { LoadChildren(item); });
    QObject::connect(m_tree.get(), &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (QTreeWidgetItem* item = m_tree->itemAt(at)) ShowMenu(item, m_tree->viewport()->mapToGlobal(at));
    });
    if (m_nodes) {
        NodeInfo root{};
        m_nodes->GetRootNode(&root);
        QTreeWidgetItem* item = Insert(nullptr, root);
        // Loaded before expanding: the signal that setExpanded sends then finds the children
        // present and LoadChildren returns at once.
        LoadChildren(item);
        item->setExpanded(true);
    }
}

CTalkTreeWnd::~CTalkTreeWnd() = default;

TalkTreeItem* CTalkTreeWnd::ItemOf(QTreeWidgetItem* item) const {
    if (!item) return nullptr;
    const int index = item->data(0, kItemIndexRole).toInt();
    // m_items only grows by push_back, which leaves the elements of a deque in place, so a pointer
    // given out here survives later insertions.
    return index >= 0 && index < static_cast<int>(m_items.size()) ? const_cast<TalkTreeItem*>(&m_items[index])
                                                                  : nullptr;
}

// Walks the items loaded so far and returns the first match. A device in an area that was never
// opened is not found.
QTreeWidgetItem* CTalkTreeWnd::FindItem(const char* id) const {
    for (QTreeWidgetItemIterator it(m_tree.get()); *it; ++it) {
        const TalkTreeItem* talk = ItemOf(*it);
        if (talk && std::string(talk->id) == id) return *it;
    }
    return nullptr;
}

QTreeWidgetItem* CTalkTreeWnd::Insert(QTreeWidgetItem* parent, const NodeInfo& node) {
    m_items.push_back(
        CTalkTree::MakeItem(static_cast<uint32_t>(node.nodeId), static_cast<uint32_t>(node.kind),
                            TextFromField(node.id, sizeof node.id), TextFromField(node.domainId, sizeof node.domainId),
                            TextFromField(node.name, sizeof node.name), node.state != 0, TalkRouteOf(node)));
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_tree.get());
    // The record was pushed just above, so its index is the last one.
    item->setData(0, kItemIndexRole, static_cast<int>(m_items.size() - 1));
    item->setText(0, QString::fromStdString(TextFromField(node.name, sizeof node.name)));
    // The arrow is shown before any child is known; without it the user could not expand the item
    // and so trigger the loading.
    if (node.kind == kNodeArea || node.kind == kNodeDomain)
        item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    Refresh(item);
    return item;
}

void CTalkTreeWnd::Refresh(QTreeWidgetItem* item) {
    const TalkTreeItem* talk = ItemOf(item);
    if (!talk) return;
    const int picture = CTalkTree::PictureOf(*talk);
    // A picture number outside the table leaves the icon as it is.
    if (picture >= 0 && picture < static_cast<int>(m_pictures.size())) item->setIcon(0, m_pictures[picture]);
}

void CTalkTreeWnd::OnChild(const NodeInfo* node, const char*, const char*, int user1, int user2) {
    auto* load = JoinPointer<TalkChildLoad>(user1, user2);
    // Domains below the starting node are left out, so areas and devices are the only children
    // inserted.
    if (!node || !load || node->kind == kNodeDomain) return;
    // Devices are the leaves: their channels are not talk targets.
    if (node->kind != kNodeArea && node->kind != kNodeDevice) return;
    load->window->Insert(load->parent, *node);
}

void CTalkTreeWnd::LoadChildren(QTreeWidgetItem* item) {
    const TalkTreeItem* talk = ItemOf(item);
    // Having children is the mark of being loaded. An item that turned out empty is asked again
    // when LoadChildren is next called for it.
    if (!m_nodes || !talk || item->childCount() > 0) return;
    if (talk->kind != kTalkNodeArea && talk->kind != kTalkNodeDomain) return;
    TalkChildLoad load{this, item};
    int low = 0, high = 0;
    SplitPointer(&load, low, high);
    m_nodes->EnumChildren(static_cast<int>(talk->nodeId), 1, &CTalkTreeWnd::OnChild, low, high);
    // Nothing came, so the arrow set in Insert is withdrawn.
    if (item->childCount() == 0) item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

void CTalkTreeWnd::RunCommand(unsigned command, QTreeWidgetItem* item) {
    TalkTreeItem* talk = ItemOf(item);
    if (!talk) return;
    std::vector<QTreeWidgetItem*> targets;
    if (talk->kind == kTalkNodeArea) {
        // An area that was never expanded has no child items yet, and the command would otherwise
        // reach no device.
        LoadChildren(item);
        for (int i = 0; i < item->childCount(); ++i) targets.push_back(item->child(i));
    } else {
        targets.push_back(item);
    }
    // Looked up before the commands run, because they may change who is heard, and the former
    // device then needs a new icon too.
    QTreeWidgetItem* formerVoicer = m_talk.Voicer() ? FindItem(m_talk.Voicer()->id) : nullptr;
    for (QTreeWidgetItem* target : targets) {
        TalkTreeItem* device = ItemOf(target);
        // Areas inside an area are skipped, so a command reaches only the direct devices. On a
        // domain item it does nothing.
        if (!device || device->kind != kTalkNodeDevice) continue;
        if (command == kCmdTreeOpenTalk) m_talk.AddListen(*device);
        if (command == kCmdTreeStopTalk) m_talk.DelListen(*device);
        if (command == kCmdTreeReceiveAudio) m_talk.ReceiveAudio(*device);
        if (command == kCmdTreeFilterAudio) m_talk.FilterAudio(*device);
        Refresh(target);
    }
    if (formerVoicer) Refresh(formerVoicer);
}

void CTalkTreeWnd::ShowMenu(QTreeWidgetItem* item, const QPoint& at) {
    const TalkTreeItem* talk = ItemOf(item);
    if (!talk) return;
    const std::vector<TalkMenuEntry> entries = CTalkTree::MenuOf(*talk);
    if (entries.empty()) return;
    if (m_menuHook) {
        // The hook gets the entries instead of a menu being shown, and no command is run.
        m_menuHook(entries);
        return;
    }
    ZMenuEx menu;
    for (const TalkMenuEntry& entry : entries) {
        const std::wstring text =
            m_language ? m_language->GetText(L"realtime", Utf8ToWide(entry.key).c_str()) : Utf8ToWide(entry.key);
        menu.AppendMenu(MF_STRING | (entry.enabled ? 0 : MF_GRAYED), entry.command, text);
    }
    const UINT chosen =
        menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, at.x(), at.y(), WindowHandle(this));
    // A result of 0 means the menu was closed without a choice.
    if (chosen) RunCommand(chosen, item);
}

void CTalkTreeWnd::resizeEvent(QResizeEvent*) { m_tree->setGeometry(rect()); }
