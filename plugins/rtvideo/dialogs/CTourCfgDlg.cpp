/*
 * Lets the user build tours from a device tree on the left, with arrow buttons in the middle and
 * the tours with their entries on the right. Tree items carry a level and a key, from which TourOf
 * and KeyOf derive the record in m_file to change. Adding, removing and moving go to the file
 * object first and then to the tree, while a rename starts in the tree and is taken back there if
 * refused. m_filling is set while code changes items, so that OnItemRenamed reacts only to the
 * user's edits. OK calls Save and closes the dialog.
 */
#include "plugins/rtvideo/dialogs/CTourCfgDlg.h"

#include <QLineEdit>
#include <QMenu>
#include <QStyledItemDelegate>

#include "common/StringUtil.h"
#include "controls/CImgButton.h"
#include "controls/CWatchedWindow.h"
#include "controls/CZComboBox.h"
#include "controls/CZEdit.h"
#include "controls/CZTreeCtrl.h"
#include "controls/SkinImage.h"
#include "nodetree/IZNodeTree.h"
#include "palette/LiveDialogPalette.h"
#include "platform/ui/DialogItems.h"
#include "platform/ui/UiLook.h"
#include "platform/ui/WindowConstants.h"
#include "platform/ui/WindowHandle.h"
#include "platform/ui/WindowMessages.h"
#include "plugins/rtvideo/dialogs/CNodeTreeSource.h"
#include "plugins/rtvideo/dialogs/CTourParamDlg.h"
#include "plugins/rtvideo/dialogs/ITourDialogOwner.h"
#include "plugins/rtvideo/dialogs/TourDialogControls.h"
#include "plugins/rtvideo/models/CTourConfigFile.h"
#include "plugins/rtvideo/models/TourEntryBuilder.h"

namespace {

constexpr int kValueRole = Qt::UserRole;      // tour number or entry key
constexpr int kLevelRole = Qt::UserRole + 1;  // 0 root, 1 tour, 2 entry
constexpr int kRootLevel = 0, kTourLevel = 1, kEntryLevel = 2;

// Only tour names are edited, and at most 21 characters long.
class TourNameDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        // The limit applies while typing; RenameTour cuts the text again for names that come
        // another way.
        if (auto* line = qobject_cast<QLineEdit*>(editor)) line->setMaxLength(CTourCfgDlg::kTourNameLimit);
        return editor;
    }
};

QIcon TreeIcon(const char* name) {
    QImage picture;
    // A missing picture gives an empty icon, and the item then shows its text alone.
    if (!LoadSkinImage(name, picture)) return QIcon();
    QPixmap pixmap = QPixmap::fromImage(picture);
    pixmap.setMask(QBitmap::fromImage(picture.createMaskFromColor(ToQColor(Palette::kTourIconMask).rgb())));
    return QIcon(pixmap);
}

// A null item gives -1, so callers can pass currentItem() unchecked. KeyOf has no such check and
// needs a real item.
int Level(const QTreeWidgetItem* item) { return item ? item->data(0, kLevelRole).toInt() : -1; }
uint32_t KeyOf(const QTreeWidgetItem* item) { return item->data(0, kValueRole).toUInt(); }

}  // namespace

// The node source may be null, in which case OnInitDialog creates the device tree and wraps it.
CTourCfgDlg::CTourCfgDlg(ITourDialogOwner& owner, const std::string& tourFile, QWidget* parent,
                         std::unique_ptr<ITourNodeSource> nodes)
    : CTourDialogBase(kTemplateId, owner, tourFile, 560, 440, parent), m_nodes(std::move(nodes)) {}

// The device tree's window is a child of the dialog and goes with it.
CTourCfgDlg::~CTourCfgDlg() = default;

bool CTourCfgDlg::OnInitDialog() {
    CZCustomDlg::OnInitDialog();
    SetTourCaption(this, m_owner.TourText("realtime", "tour_cfg"));
    const QRect area = GetClientArea();
    const int top = area.top() + 10, left = area.left() + 10, height = 360;

    // The tour tree.
    m_tours = new CZTreeCtrl(this);
    SetDlgCtrlID(m_tours, kTourTree);
    m_tours->setHeaderHidden(true);
    // A view does not take ownership of its delegate, so the tree is also made its parent and
    // deletes it.
    m_tours->setItemDelegate(new TourNameDelegate(m_tours));
    // Typing over a name starts with the platform's edit key or with the rename entry of the
    // context menu, not with a double click.
    m_tours->setEditTriggers(QAbstractItemView::EditKeyPressed);
    m_tours->setContextMenuPolicy(Qt::CustomContextMenu);
    m_tours->setAccessibleName(QString::fromStdWString(m_owner.TourText("realtime", "cycle_plan")));
    QPalette colours = m_tours->palette();
    colours.setColor(QPalette::Base, ToQColor(Palette::kTourTreeFace));
    m_tours->setPalette(colours);
    // Measured from left, the device tree takes 0 to 240, the arrows 255 to 285 and this tree 300
    // to 540.
    m_tours->setGeometry(left + 300, top, 240, height);
    connect(m_tours, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) { ShowContextMenu(at); });
    // itemChanged also fires for changes made by code, and the connection stands before LoadTours
    // fills the tree, so the handler depends on m_filling.
    connect(m_tours, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) { OnItemRenamed(item); });

    // The device tree, or the source a test gives.
    if (!m_nodes) {
        m_deviceTree = ZevoCreateNodeTree();
        // If no tree could be created, m_nodes stays null and AddNode returns without doing
        // anything.
        if (m_deviceTree) {
            const RECT rect{left, top, left + 240, top + height};
            m_deviceTree->Create(WindowHandle(this), &rect, kDeviceTree);
            m_deviceTree->SetNotifyWindow(WindowHandle(this));
            m_deviceTree->SetShowOptions(1, 1);
            // Named as the live view's device list, for assistive tools.
            if (QWidget* tree = WidgetFromHandle(m_deviceTree->GetHwnd())) {
                const QString name = QString::fromStdWString(m_owner.TourText("history", "devlist"));
                for (QAbstractItemView* view : tree->findChildren<QAbstractItemView*>()) view->setAccessibleName(name);
            }
            m_deviceTree->Init(m_owner.TourCommand(), m_owner.TourSessionId().c_str(), m_owner.TourRootAreaId().c_str(),
                               m_owner.TourRootAreaName().c_str());
            m_nodes = std::make_unique<CNodeTreeSource>(*m_deviceTree);
        }
    }

    struct ArrowButton {
        int id;
        const wchar_t* text;
        const char* tip;
    };
    const ArrowButton arrows[] = {{kAdd, L"\u2192", "tour_pt_add"},
                                  {kRemove, L"\u2190", "tour_pt_del"},
                                  {kUp, L"\u2191", "tour_pt_up"},
                                  {kDown, L"\u2193", "tour_pt_down"},
                                  {kClear, L"\u310D", "tour_pt_clear"}};
    // The five buttons start 80, 120, 160, 200 and 240 below top. The last one ends at 264, within
    // the tree height of 360.
    int y = top + 80;
    for (const ArrowButton& arrow : arrows) {
        auto* button = new CImgButton(12, this);
        // WindowProc picks the action by this id.
        SetDlgCtrlID(button, arrow.id);
        button->SetImages("realtime\\cu_ptz_btn.jpg", "realtime\\cu_sel_ptz_btn.jpg", 0, 0, false);
        button->SetTextColors(Palette::kTourButtonText, Palette::kTourButtonHover);
        button->setText(QString::fromWCharArray(arrow.text));
        button->SetToolTip(m_owner.TourToolTips(), m_owner.TourText("realtime", arrow.tip).c_str());
        button->setAccessibleName(QString::fromStdWString(m_owner.TourText("realtime", arrow.tip)));
        button->setGeometry(left + 255, y, 30, 24);
        y += 40;
    }
    AddClosingButtons(kOk, m_owner.TourText("public", "p_OK"), QPoint(left + 180, top + height + 20));
    // The values every added entry gets; kept in hidden controls as the dialog always had them.
    auto* dwell = new CZEdit(this);
    SetDlgCtrlID(dwell, 2084);
    dwell->SetLimitText(4);
    // The text only mirrors m_dwell: AddNode passes m_dwell and m_streamLevel themselves to the
    // entry builder.
    dwell->setText(QString::number(m_dwell));
    dwell->hide();
    auto* level = new CZComboBox(this);
    SetDlgCtrlID(level, 2109);
    level->addItem(QString::fromStdWString(m_owner.TourText("realtime", "stream_main")), 0);
    level->addItem(QString::fromStdWString(m_owner.TourText("realtime", "stream_subfirst")), 1);
    level->addItem(QString::fromStdWString(m_owner.TourText("realtime", "stream_subsecond")), 2);
    level->hide();

    ShowCreatedControls(this);
    LoadTours();
    CentreOverParent(this);
    return true;
}

// The header is a record under kTourHeaderKey with empty paths. It holds the tour's own name, time
// and stream level, apart from the entries, which are keyed by node id.
void CTourCfgDlg::WriteDefaultHeader(int tour) {
    TourNodeRecord header;
    header.type = kTourHeaderType;
    header.time = kTourDefaultDwell;
    m_file->WriteRecord("", "", tour, kTourHeaderKey, header);
}

void CTourCfgDlg::LoadTours() {
    // Each setText and setData below would otherwise reach OnItemRenamed as if the user had typed
    // it.
    m_filling = true;
    m_tours->clear();
    const QIcon rootIcon = TreeIcon("realtime\\cu_tree_reg.jpg");
    const QIcon tourIcon = TreeIcon("realtime\\cu_has_map_defence.jpg");
    // clear() has deleted the former root, so m_root must be set again before TourItem is used.
    m_root = new QTreeWidgetItem(m_tours);
    m_root->setText(0, QString::fromStdWString(m_owner.TourText("realtime", "cycle_plan")));
    m_root->setIcon(0, rootIcon);
    m_root->setData(0, kValueRole, 0);
    m_root->setData(0, kLevelRole, kRootLevel);
    // Tours are added in order from 1 without gaps. TourItem counts on this when it takes child
    // number tour - 1.
    for (int tour = 1; tour <= kTourCount; ++tour) {
        TourNodeRecord header;
        std::string idPath, namePath;
        if (!m_file->ReadRecord(idPath, namePath, tour, kTourHeaderKey, header)) {
            WriteDefaultHeader(tour);
            // Read back so that the name shown below comes from the stored record, just as for a
            // tour that already had a header.
            m_file->ReadRecord(idPath, namePath, tour, kTourHeaderKey, header);
        }
        auto* item = new QTreeWidgetItem(m_root);
        item->setText(0, QString::fromStdString(TextFromField(header.name, sizeof header.name)));
        item->setIcon(0, tourIcon);
        item->setData(0, kValueRole, tour);
        item->setData(0, kLevelRole, kTourLevel);
        // Only tours get this flag. Tree widget items are not editable by default, so the root and
        // the entries stay fixed.
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        m_file->EnumEntries(tour, [&](const TourNodeRecord& record, const std::string& id, const std::string& name) {
            AddChannelEntry(item, tour, TourEntry{record, id, name});
        });
    }
    m_root->setExpanded(true);
    m_filling = false;
}

// Tour 1 is child 0. A number outside the existing children gives null.
QTreeWidgetItem* CTourCfgDlg::TourItem(int tour) const {
    return m_root && tour >= 1 && tour <= m_root->childCount() ? m_root->child(tour - 1) : nullptr;
}

int CTourCfgDlg::TourOf(QTreeWidgetItem* item) const {
    // An entry belongs to the tour above it. After this step the root, a null item or anything
    // else that is not a tour gives 0.
    if (Level(item) == kEntryLevel) item = item->parent();
    return Level(item) == kTourLevel ? item->data(0, kValueRole).toInt() : 0;
}

void CTourCfgDlg::AddChannelEntry(QTreeWidgetItem* tourItem, int, const TourEntry& entry) {
    for (int i = 0; i < tourItem->childCount(); ++i)
        if (KeyOf(tourItem->child(i)) == entry.record.nodeID) return;  // listed once
    // The old value is put back at the end instead of false, because LoadTours calls this with
    // m_filling already set and needs it to stay set.
    const bool filling = m_filling;
    m_filling = true;
    auto* item = new QTreeWidgetItem(tourItem);
    item->setText(0, QString::fromStdString(TextFromField(entry.record.name, sizeof entry.record.name)));
    item->setIcon(
        0, TreeIcon(entry.record.type == kTourEntryVideo ? "realtime\\cu_tree_POS.jpg" : "realtime\\cu_tree_reg.jpg"));
    item->setData(0, kValueRole, static_cast<uint>(entry.record.nodeID));
    item->setData(0, kLevelRole, kEntryLevel);
    m_filling = filling;
}

void CTourCfgDlg::AddNode(const NodeInfo& node) {
    if (!m_nodes) return;
    QTreeWidgetItem* selected = m_tours->currentItem();
    int tour = TourOf(selected);
    // With nothing or only the root selected, the node goes to tour 1, which is then selected so
    // the user sees where it went.
    if (tour == 0) {
        tour = 1;
        m_tours->setCurrentItem(TourItem(1));
    }
    QTreeWidgetItem* tourItem = TourItem(tour);
    // One node can yield several entries. Each is written on its own, and one that the file
    // refuses is not listed.
    for (const TourEntry& entry : TourEntriesFor(*m_nodes, node, m_dwell, m_streamLevel)) {
        // An entry already in the tour is written again (its values refreshed) and listed once.
        if (m_file->WriteRecord(entry.idPath, entry.namePath, tour, entry.record.nodeID, entry.record))
            AddChannelEntry(tourItem, tour, entry);
    }
    tourItem->setExpanded(true);
}

void CTourCfgDlg::RemoveSelected() {
    QTreeWidgetItem* selected = m_tours->currentItem();
    switch (Level(selected)) {
    case kRootLevel:
        ClearAll();
        break;
    case kTourLevel:
        // The header key is passed together with dropping the whole child list. The tour item
        // itself stays, so child positions still match tour numbers.
        m_file->RemoveEntries(TourOf(selected), kTourHeaderKey);
        // takeChildren only detaches the items and hands over their ownership, so they must be
        // deleted here.
        qDeleteAll(selected->takeChildren());
        break;
    case kEntryLevel:
        // Tour and key are read from the item, so the file has to be changed before the item is
        // deleted.
        m_file->RemoveEntries(TourOf(selected), KeyOf(selected));
        delete selected;
        break;
    default:
        break;
    }
}

// Empties every tour but keeps the tour items, and with them their names and positions in the
// tree.
void CTourCfgDlg::ClearAll() {
    m_file->RemoveEntries(kAllTours, kTourHeaderKey);
    for (int tour = 1; tour <= kTourCount; ++tour)
        if (QTreeWidgetItem* item = TourItem(tour)) qDeleteAll(item->takeChildren());
}

void CTourCfgDlg::MoveSelected(bool up) {
    QTreeWidgetItem* selected = m_tours->currentItem();
    if (Level(selected) != kEntryLevel) return;
    QTreeWidgetItem* tourItem = selected->parent();
    const int row = tourItem->indexOfChild(selected);
    const int other = up ? row - 1 : row + 1;
    // The ends do not wrap around. With three entries, moving row 0 up gives -1 and moving row 2
    // down gives 3, and both stop here.
    if (other < 0 || other >= tourItem->childCount()) return;
    QTreeWidgetItem* sibling = tourItem->child(other);
    // If the file refuses the swap, the tree is left untouched and the two stay in agreement.
    if (!m_file->SwapEntries(TourOf(selected), KeyOf(selected), KeyOf(sibling))) return;
    // The two items trade texts and keys, so the moved entry stays selected at its new place.
    m_filling = true;
    const QString text = selected->text(0);
    const QIcon icon = selected->icon(0);
    const QVariant key = selected->data(0, kValueRole);
    selected->setText(0, sibling->text(0));
    selected->setIcon(0, sibling->icon(0));
    // The key has to move along with the text, since later removals and moves find the record by
    // it.
    selected->setData(0, kValueRole, sibling->data(0, kValueRole));
    sibling->setText(0, text);
    sibling->setIcon(0, icon);
    sibling->setData(0, kValueRole, key);
    m_filling = false;
    // The sibling item now shows the moved entry. With A, B, C and B moved up, the item in row 0
    // becomes B, the one in row 1 becomes A, and the selection goes to row 0.
    m_tours->setCurrentItem(sibling);
}

bool CTourCfgDlg::RenameTour(int tour, const QString& name) {
    if (name.isEmpty() || tour < 1 || tour > kTourCount) return false;
    TourNodeRecord header;
    std::string idPath, namePath;
    // The stored header is read first so that its time and stream level survive and only the name
    // changes. Without one, a new header starts from the dialog's own values.
    if (!m_file->ReadRecord(idPath, namePath, tour, kTourHeaderKey, header)) {
        header = TourNodeRecord();
        header.type = kTourHeaderType;
        header.time = static_cast<uint16_t>(m_dwell);
        header.streamLevel = static_cast<uint8_t>(m_streamLevel);
    }
    // The limit counts characters, but the field holds UTF-8 bytes: 21 Chinese characters take 63.
    // The size of the field is therefore passed as well.
    CopyTextToField(header.name, sizeof header.name, name.left(kTourNameLimit).toStdString().c_str());
    return m_file->WriteRecord("", "", tour, kTourHeaderKey, header) != 0;
}

void CTourCfgDlg::OnItemRenamed(QTreeWidgetItem* item) {
    // Returns for changes made by code and for items that are not tours.
    if (m_filling || Level(item) != kTourLevel) return;
    const int tour = TourOf(item);
    TourNodeRecord header;
    std::string idPath, namePath;
    // The tree already shows the new text, so the old name can only come from the file, and it has
    // to be read before RenameTour writes there.
    const QString before = m_file->ReadRecord(idPath, namePath, tour, kTourHeaderKey, header)
                               ? QString::fromStdString(TextFromField(header.name, sizeof header.name))
                               : QString();
    if (!RenameTour(tour, item->text(0))) {
        // Setting the text back sends itemChanged again; the flag stops that second call at the
        // top of this method.
        m_filling = true;
        item->setText(0, before);  // an emptied name is no name: the old one stays
        m_filling = false;
    }
}

void CTourCfgDlg::SetTourParams(int tour, int dwell, int streamLevel) {
    TourNodeRecord header;
    std::string idPath, namePath;
    if (!m_file->ReadRecord(idPath, namePath, tour, kTourHeaderKey, header)) {
        WriteDefaultHeader(tour);
        m_file->ReadRecord(idPath, namePath, tour, kTourHeaderKey, header);
    }
    // The dwell time goes through ClampTourDwell before it is stored, while the stream level is
    // only narrowed to a byte. The name read above is written back unchanged.
    header.time = ClampTourDwell(dwell);
    header.streamLevel = static_cast<uint8_t>(streamLevel);
    m_file->WriteRecord("", "", tour, kTourHeaderKey, header);
}

void CTourCfgDlg::OpenTourParams(int tour) {
    TourNodeRecord header;
    std::string idPath, namePath;
    // A tour without a header gets the default one first, so the parameter dialog opens with
    // stored values even then.
    if (!m_file->ReadRecord(idPath, namePath, tour, kTourHeaderKey, header)) {
        WriteDefaultHeader(tour);
        m_file->ReadRecord(idPath, namePath, tour, kTourHeaderKey, header);
    }
    CWatchedWindow<CTourParamDlg> params(m_owner, header.time, header.streamLevel, this);
    // Any result other than IDOK leaves the header as it was read.
    if (params->DoModal() == IDOK) SetTourParams(tour, params->Dwell(), params->StreamLevel());
}

void CTourCfgDlg::ShowContextMenu(const QPoint& at) {
    QTreeWidgetItem* item = m_tours->itemAt(at);
    if (!item) return;
    // The clicked item becomes the current one, even where no menu follows, so that the buttons
    // then act on it too.
    m_tours->setCurrentItem(item);
    if (Level(item) != kTourLevel) return;
    CWatchedWindow<QMenu> menu(this);
    QAction* rename = menu->addAction(QString::fromStdWString(m_owner.TourText("realtime", "rename")));
    QAction* params = menu->addAction(QString::fromStdWString(m_owner.TourText("realtime", "tour_param")));
    // exec returns null when the menu is dismissed, and null equals neither action.
    QAction* chosen = menu->exec(m_tours->viewport()->mapToGlobal(at));
    // This only opens the name editor. The finished text arrives later through itemChanged in
    // OnItemRenamed.
    if (chosen == rename) m_tours->editItem(item, 0);
    if (chosen == params) OpenTourParams(TourOf(item));
}

LRESULT CTourCfgDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMMAND) {
        switch (LOWORD(wParam)) {
        case kAdd: {
            NodeInfo node{};
            // Without a device tree of its own or without a selected node, the button has no
            // effect.
            if (m_deviceTree && m_deviceTree->GetSelectedNode(&node)) AddNode(node);
            return 0;
        }
        case kRemove:
            RemoveSelected();
            return 0;
        case kClear:
            ClearAll();
            return 0;
        case kUp:
        case kDown:
            // Both arrows share one path, and the id decides the direction.
            MoveSelected(LOWORD(wParam) == kUp);
            return 0;
        case kOk:
            // Save comes before EndDialog, so it has run by the time the caller sees IDOK.
            m_file->Save();
            EndDialog(IDOK);
            return 0;
        default:
            break;
        }
    }
    // Commands not handled above and all other messages go on to the base class.
    return CTourDialogBase::WindowProc(msg, wParam, lParam);
}
