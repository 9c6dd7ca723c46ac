/*
 * Edits the user's numbered list of cameras, with a camera tree on the left to add from and the
 * list on the right. The rows live in m_list; the list control is only a picture of them, redrawn
 * by Rebuild after a change. Opening the dialog starts a read on a worker, and editing stays
 * disabled until ShowLoaded has put the rows in. A cell is edited in a box laid over it, and
 * Commit closes that box before another action uses the list. Nothing is stored until OnSave sends
 * all the rows together.
 */
#include "plugins/tvwall/dialogs/CMKeyboardCfgDlg.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QGroupBox>

#include "common/StringUtil.h"
#include "controls/CImgButton.h"
#include "controls/CZCheckBox.h"
#include "controls/CZComboBox.h"
#include "controls/CZEdit.h"
#include "controls/CZListCtrl.h"
#include "controls/CZTransStatic.h"
#include "controls/ControlPlacement.h"
#include "language/TextTemplate.h"
#include "nodetree/IZNodeTree.h"
#include "palette/WallPalette.h"
#include "platform/ui/DialogItems.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/WindowHandle.h"
#include "plugins/tvwall/dialogs/IWallView.h"
#include "plugins/tvwall/models/CNullWallSink.h"
#include "plugins/tvwall/models/CWallConfig.h"

namespace {

// Indexed by stream level, 0 to 2; the level column and the combo box share this order.
const char* const kLevelKeys[3] = {"stream_main", "stream_subfirst", "stream_subsecond"};
const int kListButtonIds[5] = {CMKeyboardCfgDlg::kUpId, CMKeyboardCfgDlg::kDownId, CMKeyboardCfgDlg::kAddId,
                               CMKeyboardCfgDlg::kDeleteId, CMKeyboardCfgDlg::kClearId};
constexpr int kIncompleteId = 10030;

// The user's key numbers as the worker read them.
struct KeyNumbersRead {
    std::vector<ST_GUID_KEY_INFO> rows;
    bool cut = false;
};

// The loaded video channels below a node of the tree, in tree order. The
// tree answers 1 for a node it copied, 0 for none.
void CollectChannels(IZNodeTree& tree, int nodeId, std::vector<NodeInfo>& out) {
    // Ids of 0 or below end the walk. A node that can't be copied is skipped with its subtree, and
    // its siblings are still visited. Every other node that isn't a channel is descended into, so
    // cameras of devices in nested areas are found too.
    for (int child = tree.GetFirstChildId(nodeId); child > 0; child = tree.GetNextSiblingId(child)) {
        NodeInfo node{};
        if (tree.GetNodeInfo(child, &node) == 0) continue;
        if (node.kind == kNodeVideoChannel) {
            out.push_back(node);
        } else {
            CollectChannels(tree, child, out);
        }
    }
}

}  // namespace

CMKeyboardCfgDlg::CMKeyboardCfgDlg(IWallView& view, const TableSession& session, bool showKeyNumbers, QWidget* parent)
    : CZPublicDlg(kTemplateId, parent), m_view(view), m_session(session), m_showKeyNumbers(showKeyNumbers) {
    SetButtonTexts(QString::fromStdString(view.Text("public", "p_OK")),
                   QString::fromStdString(view.Text("public", "p_cancel")));
}

CMKeyboardCfgDlg::~CMKeyboardCfgDlg() = default;

std::wstring CMKeyboardCfgDlg::Text(const char* section, const char* key) const {
    return Utf8ToWide(m_view.Text(section, key));
}

bool CMKeyboardCfgDlg::OnInitDialog() {
    SetClientSize(650, 420);
    CZPublicDlg::OnInitDialog();
    const QString caption = QString::fromStdWString(Text("TVWall", "set_keyid"));
    SetCaptionText(caption);
    setAccessibleName(caption);
    const QRect client = GetClientArea();
    const QRect treeBox(client.left() + 10, client.top() + 10, 250, 350);
    // Room for the three columns, the list's frame and its vertical scroll bar.
    const QRect listBox(client.left() + 320, client.top() + 10, 320, 350);
    for (const QRect& box : {treeBox, listBox}) {
        auto* group = new QGroupBox(this);
        CreateControl(group, this, box, box == treeBox ? 10002 : 10003);
    }
    m_tree = ZevoCreateNodeTree();
    const RECT treeRect{treeBox.left() + 5, treeBox.top() + 10, treeBox.right() - 5, treeBox.bottom() - 5};
    if (m_tree && m_tree->Create(WindowHandle(this), &treeRect, kTreeId) == 0) {
        m_tree->SetNotifyWindow(WindowHandle(this));
        m_tree->SetShowOptions(1, 1);
        m_tree->SetText(m_session.domainId.c_str(), 2);
        m_tree->SetText(m_session.domainName.c_str(), 3);
        m_tree->Init(m_session.command, m_session.sessionId.c_str(), m_session.rootAreaId.c_str(),
                     m_session.rootAreaName.c_str());
        // The tree window and the list inside it carry the tree's name.
        const QString name = QString::fromStdString(m_view.Text("TVWall", "camera_tree"));
        if (QWidget* window = WidgetFromHandle(m_tree->GetHwnd())) {
            window->setAccessibleName(name);
            for (QAbstractItemView* list : window->findChildren<QAbstractItemView*>())
                if (list->accessibleName().isEmpty()) list->setAccessibleName(name);
        }
    } else {
        // Without a tree the dialog still opens and the list can be edited; OnAdd checks for null
        // and does nothing.
        m_tree = nullptr;
    }

    m_listCtrl = new CZListCtrl(this);
    CreateControl(m_listCtrl, this, listBox.adjusted(5, 10, -5, -5), kListId);
    m_listCtrl->Init(FALSE);
    m_listCtrl->InsertColumn(0, Text("realtime", "preset_id"), LVCFMT_LEFT, 40);
    m_listCtrl->InsertColumn(1, Text("alarm", "lt_guname"), LVCFMT_LEFT, 160);
    m_listCtrl->InsertColumn(2, Text("realtime", "streamlevel"), LVCFMT_LEFT, 80);
    m_listCtrl->setAccessibleName(QString::fromStdWString(Text("TVWall", "set_keyid")));
    // The item's index serves as the row in m_list, which holds because Rebuild inserts the rows
    // in the same order. A null item gives -1, which EditCell turns away.
    connect(m_listCtrl, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item, int column) { EditCell(m_listCtrl->indexOfTopLevelItem(item), column); });
    // A click or right click anywhere on the list, its empty part too, commits an edit.
    m_listCtrl->viewport()->installEventFilter(this);

    const struct {
        int id;
        const char* text;
        const char* tip;
        void (CMKeyboardCfgDlg::*run)();
    } buttons[] = {
        {kUpId, "↑", "pt_up", &CMKeyboardCfgDlg::OnUp},
        {kDownId, "↓", "pt_down", &CMKeyboardCfgDlg::OnDown},
        {kAddId, "→", "pt_add", &CMKeyboardCfgDlg::OnAdd},
        {kDeleteId, "←", "pt_del", &CMKeyboardCfgDlg::OnDelete},
        {kClearId, "ㄍ", "pt_clear", &CMKeyboardCfgDlg::OnClear},
    };
    // The five buttons sit 34 pixels apart: 90, 124, 158, 192 and 226 below the top of the tree's
    // box.
    int y = treeBox.top() + 90;
    for (const auto& each : buttons) {
        auto* button = new CImgButton(12, this);
        CreateControl(button, this, QRect(treeBox.right() + 14, y, 40, 24), each.id);
        button->SetImages("realtime\\cu_ptz_btn.jpg", "realtime\\cu_sel_ptz_btn.jpg");
        button->SetTextColors(WallPalette::kKeyListButtonText);
        button->setText(QString::fromUtf8(each.text));
        const QString tip = QString::fromStdWString(Text("realtime", each.tip));
        button->setToolTip(tip);
        button->setAccessibleName(tip);
        // Copied because the click handler runs long after the loop and its table are gone;
        // capturing a reference to the entry would dangle.
        const auto run = each.run;
        connect(button, &QAbstractButton::clicked, this, [this, run] { (this->*run)(); });
        y += 34;
    }
    m_showKeyIds = new CZCheckBox(this);
    CreateControl(m_showKeyIds, this, QRect(client.left() + 10, client.bottom() - 40, 200, 20), kShowKeyIdsId);
    m_showKeyIds->setText(QString::fromStdWString(Text("TVWall", "show_keyid")));
    m_showKeyIds->setAccessibleName(m_showKeyIds->text());
    m_showKeyIds->SetCheck(m_showKeyNumbers ? 1 : 0);
    m_incomplete = new CZTransStatic(this);
    CreateControl(m_incomplete, this, QRect(listBox.left() + 5, listBox.bottom() + 5, listBox.width() - 10, 20),
                  kIncompleteId);
    m_incomplete->hide();
    // Comes last because ShowLoaded needs the list, the buttons and the note label, and it runs at
    // once when the worker can't start.
    Load();
    return true;
}

bool CMKeyboardCfgDlg::ShowKeyNumbers() const { return m_showKeyIds && m_showKeyIds->GetCheck() != 0; }

void CMKeyboardCfgDlg::Load() {
    m_loading = true;
    EnableEditing(false);
    m_listCtrl->DeleteAllItems();
    // The loading line exists only in the control, not in m_list, so a double click on it fails
    // EditCell's row check. ShowLoaded's Rebuild removes it.
    m_listCtrl->InsertItem(0, L"");
    m_listCtrl->SetItemText(0, 1, Text("TVWall", "wall_loading"));
    // Up to ten pages from a slow CMS: read by a list-only client on the
    // worker, so input goes on; the close drops the read between pages.
    const CWallConfig& config = m_view.Config();
    // The connection values are copied here, before the worker starts, so the read uses its own
    // CWallConfig and leaves the view's alone. The worker's function must not touch widgets or
    // m_list; the second function does both, so it belongs on the user-interface thread.
    const bool started = m_worker.Run(
        "wall-keys",
        [this, command = config.Command(), session = config.SessionId(), domain = config.CuDomain(),
         user = config.User()] {
            CNullWallSink sink;
            CWallConfig lists(sink);
            lists.AttachForLists(command, session, domain, [this] { return m_worker.StopRequested(); });
            lists.SetUser(user);
            KeyNumbersRead read;
            lists.LoadUserGuids(read.rows);
            read.cut = lists.ListIncomplete();
            return read;
        },
        [this](KeyNumbersRead read) { ShowLoaded(read.rows, read.cut); });
    if (!started) ShowLoaded({}, true);  // nothing read: said so, and the dialog stays usable
}

void CMKeyboardCfgDlg::ShowLoaded(const std::vector<ST_GUID_KEY_INFO>& rows, bool cut) {
    m_loading = false;
    for (const ST_GUID_KEY_INFO& row : rows) m_list.Append(row);
    Rebuild(-1);
    EnableEditing(true);
    // A cut read still shows the rows that arrived and unlocks editing; the note adds how many
    // there are.
    if (!cut) return;
    const QString note = QString::fromStdString(
        FillTemplate(m_view.Text("TVWall", "list_incomplete"), {}, {static_cast<long long>(rows.size())}));
    m_incomplete->SetWindowText(note);
    m_incomplete->setAccessibleName(note);
    m_incomplete->show();
}

QString CMKeyboardCfgDlg::IncompleteText() const {
    // isHidden tells whether the label itself was hidden, whereas isVisible would also be false
    // while the dialog isn't on screen.
    return m_incomplete && !m_incomplete->isHidden() ? m_incomplete->text() : QString();
}

// OK is locked along with the list buttons, but Cancel isn't, so the user can leave during a slow
// read.
void CMKeyboardCfgDlg::EnableEditing(bool enable) {
    for (int id : kListButtonIds)
        if (QWidget* button = GetDlgItem(this, id)) button->setEnabled(enable);
    OkButton().setEnabled(enable);
}

// Deleting all items loses the selection, so callers pass the row to select again, or -1 for none.
// After row 3 moves up, for example, OnUp passes 2.
void CMKeyboardCfgDlg::Rebuild(int selected) {
    m_listCtrl->DeleteAllItems();
    for (int i = 0; i < m_list.Count(); ++i) {
        const ST_GUID_KEY_INFO& row = m_list.Rows()[static_cast<size_t>(i)];
        m_listCtrl->InsertItem(i, std::to_wstring(row.uKeyID));
        m_listCtrl->SetItemText(i, 1, Utf8ToWide(TextFromField(row.name, sizeof row.name)));
        // A stored level above 2 is shown with the text of level 0, which keeps the index inside
        // the array; the row itself isn't changed.
        m_listCtrl->SetItemText(i, 2, Text("realtime", kLevelKeys[row.level <= 2 ? row.level : 0]));
    }
    if (selected >= 0 && selected < m_list.Count()) {
        m_listCtrl->SetItemSelected(selected, true);
        m_listCtrl->EnsureVisible(selected);
    }
}

int CMKeyboardCfgDlg::SelectedRow() const { return m_listCtrl ? m_listCtrl->GetNextSelectedItem(-1) : -1; }

void CMKeyboardCfgDlg::AddNode(const NodeInfo& node) {
    // Cameras of another domain are ignored without a message.
    if (TextFromField(node.domainId, sizeof node.domainId) != m_session.domainId) return;
    if (node.kind == kNodeVideoChannel) {
        const int row = m_list.AddChannel(node, m_list.FirstFreeNumber());
        Rebuild(row);
        return;
    }
    std::vector<NodeInfo> channels;
    if (node.kind == kNodeDevice) {
        // A device gives only its direct video channels, added as one batch. An area is searched
        // to its full depth and its channels are added one by one.
        for (int child = m_tree->GetFirstChildId(node.nodeId); child > 0; child = m_tree->GetNextSiblingId(child)) {
            NodeInfo each{};
            if (m_tree->GetNodeInfo(child, &each) != 0 && each.kind == kNodeVideoChannel) channels.push_back(each);
        }
        m_list.AddChannels(channels);
    } else if (node.kind == kNodeArea) {
        CollectChannels(*m_tree, node.nodeId, channels);
        // The free number is asked for again on each pass, since the channel added before may have
        // taken the last one.
        for (const NodeInfo& channel : channels) m_list.AddChannel(channel, m_list.FirstFreeNumber());
    }
    Rebuild(-1);
}

void CMKeyboardCfgDlg::OnAdd() {
    Commit();
    NodeInfo node{};
    // The tree answers 1 when a node is selected, 0 when none is.
    if (!m_tree || m_tree->GetSelectedNode(&node) == 0 || m_list.FirstFreeNumber() == 0) return;
    AddNode(node);
}

void CMKeyboardCfgDlg::OnUp() {
    // Commit goes first because it may rebuild the list and move the selection; a row read before
    // it could be stale. OnDown and OnDelete keep the same order.
    Commit();
    const int row = SelectedRow();
    if (m_list.MoveUp(row)) Rebuild(row - 1);
}

void CMKeyboardCfgDlg::OnDown() {
    Commit();
    const int row = SelectedRow();
    if (m_list.MoveDown(row)) Rebuild(row + 1);
}

void CMKeyboardCfgDlg::OnDelete() {
    Commit();
    const int row = SelectedRow();
    if (!m_list.Remove(row)) return;
    // The selection stays at the same index, where the next row has moved up. Deleting row 4 of
    // five leaves four rows and selects row 3; deleting the only row gives -1, no selection.
    Rebuild(row < m_list.Count() ? row : m_list.Count() - 1);
}

void CMKeyboardCfgDlg::OnClear() {
    Commit();
    // Empties only the list in the dialog; Cancel still leaves the stored numbers as they were.
    m_list.Clear();
    Rebuild(-1);
}

void CMKeyboardCfgDlg::EditCell(int row, int column) {
    // Only the number and the stream level can be edited; a double click on the name just closes
    // an open edit. For a valid cell no Commit is needed here, because the first press of the
    // double click already ran it through eventFilter.
    if (row < 0 || row >= m_list.Count() || (column != 0 && column != 2)) {
        Commit();
        return;
    }
    RECT cell{};
    m_listCtrl->GetSubItemRect(row, column, cell);
    // The cell comes in the list's own coordinates (below its header): the box covers it exactly.
    const QPoint origin = m_listCtrl->mapTo(this, QPoint(cell.left, cell.top));
    const QRect place(origin, QSize(cell.right - cell.left, cell.bottom - cell.top));
    // Both boxes are created on first use and then shared by all rows, so this field is what ties
    // an open box to its row.
    m_editRow = row;
    if (column == 0) {
        if (!m_numberEdit) {
            m_numberEdit = new CZEdit(this);
            CreateControl(m_numberEdit, this, place, kNumberEditId);
            m_numberEdit->setMaxLength(3);
            m_numberEdit->setAlignment(Qt::AlignCenter);
            m_numberEdit->setInputMask(QStringLiteral("000"));
            m_numberEdit->setAccessibleName(QString::fromStdWString(Text("realtime", "preset_id")));
            connect(m_numberEdit, &QLineEdit::returnPressed, this, [this] { Commit(); });
        }
        m_numberEdit->setGeometry(place);
        m_numberEdit->setText(QString::number(m_list.Rows()[static_cast<size_t>(row)].uKeyID));
        m_numberEdit->show();
        m_numberEdit->setFocus();
        return;
    }
    if (!m_levelCombo) {
        m_levelCombo = new CZComboBox(this);
        CreateControl(m_levelCombo, this, place, kLevelComboId);
        m_levelCombo->setAccessibleName(QString::fromStdWString(Text("realtime", "streamlevel")));
        for (int level = 0; level < 3; ++level)
            m_levelCombo->addItem(QString::fromStdWString(Text("realtime", kLevelKeys[level])), level);
        // The row is read from m_editRow at the time of the pick, since the connection is made
        // once and serves later rows too. The activated signal comes only from a user's choice, so
        // the setCurrentIndex call below doesn't change a level.
        connect(m_levelCombo, QOverload<int>::of(&QComboBox::activated), this, [this](int index) {
            if (m_list.SetLevel(m_editRow, m_levelCombo->itemData(index).toInt())) Rebuild(m_editRow);
        });
    }
    m_levelCombo->setGeometry(place);
    m_levelCombo->setCurrentIndex(0);
    m_levelCombo->show();
    m_levelCombo->showPopup();
}

// Harmless when no box is open, so callers needn't check. If Renumber refuses the number, the list
// stays as it was and the typed text is dropped. The combo box only has to be hidden, because its
// choice was applied when it was picked.
void CMKeyboardCfgDlg::Commit() {
    if (m_numberEdit && m_numberEdit->isVisible() && m_editRow >= 0) {
        int row = m_editRow;
        if (m_list.Renumber(row, m_numberEdit->text().toInt())) Rebuild(row);
        m_numberEdit->hide();
    }
    if (m_levelCombo && m_levelCombo->isVisible()) m_levelCombo->hide();
    m_editRow = -1;
}

bool CMKeyboardCfgDlg::OnSave() {
    if (m_loading) return false;  // the list read so far is not the user's list: it would replace it
    Commit();
    SaveGuidsResult saved;
    {
        // The inner block ends the wait cursor before a failure message can appear, which is why
        // the result is declared outside it.
        CWaitCursor wait;
        saved = m_view.Config().SaveUserGuids(m_list.Rows());
    }
    if (saved.result != 0) {
        m_view.ShowRequestFailure(saved.result);
        // The dialog stays open with the edits still in m_list, so the user can press OK again.
        return false;
    }
    OnOK();
    return true;
}

bool CMKeyboardCfgDlg::eventFilter(QObject* watched, QEvent* event) {
    // The press is passed on after the commit, so it still selects the row under it. Rebuild may
    // have redrawn the rows by then.
    if (m_listCtrl && watched == m_listCtrl->viewport() && event->type() == QEvent::MouseButtonPress) Commit();
    return CZPublicDlg::eventFilter(watched, event);
}

LRESULT CMKeyboardCfgDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMMAND) {
        const int id = static_cast<int>(wParam & 0xFFFF);
        // OnSave decides whether the dialog closes, so OK must not reach the base class. This path
        // doesn't look at the button's enabled state, so OnSave checks m_loading itself.
        if (id == IDC_PUBLIC_OK) {
            OnSave();
            return 0;
        }
        if (id == IDC_PUBLIC_CANCEL) {
            OnCancel();
            return 0;
        }
    }
    return CZPublicDlg::WindowProc(msg, wParam, lParam);
}
