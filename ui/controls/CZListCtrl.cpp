/*
 * Turns a QTreeWidget into a flat report list addressed by row and column numbers. A row is one
 * top-level item, and its column 0 also holds the caller's data value and the check state, so both
 * travel with the row when it is sorted. Rows are painted here, and the parent is asked by message
 * for row colours and cell tips. Insertions, removals and check changes feed the header's
 * select-all box; m_sorting mutes the insert and remove signals while rows are moved in bulk.
 * SetSkinnedScrollBars must come before Init, which reads its flags.
 */
#include "controls/CZListCtrl.h"

#include "controls/CToolTipCtrl.h"
#include "controls/CZHScrollbar.h"
#include "controls/CZHeadCtrl.h"
#include "controls/CZVScrollbar.h"
#include "controls/SkinImage.h"
#include "palette/Palette.h"
#include "platform/ui/DialogItems.h"
#include "platform/ui/MessageHandler.h"
#include "platform/ui/UiLook.h"
#include "platform/ui/WindowHandle.h"
#include "platform/ui/WindowMessage.h"
#include "platform/ui/WindowMessages.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <functional>
#include <vector>

namespace {

// Qt leaves the roles from Qt::UserRole upwards to the application, so these two never collide
// with the text or alignment of column 0.
constexpr int kDataRole = Qt::UserRole;
constexpr int kCheckRole = Qt::UserRole + 1;
// Width of the check place in front of column 0's label in check-box mode.
constexpr int kCheckPlaceWidth = 20;
// Shared by drawRow and mousePressEvent, so that the clickable place of an icon stays where the
// icon is drawn.
constexpr int kTextIndent = 5;

Qt::Alignment AlignmentOf(int format) {
    // The low two bits hold the alignment and other format flags are masked off; a value that is
    // neither right nor centre is drawn left.
    switch (format & 3) {
    case LVCFMT_RIGHT:
        return Qt::AlignRight | Qt::AlignVCenter;
    case LVCFMT_CENTER:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

}  // namespace

CZListCtrl::CZListCtrl(QWidget* parent)
    : QTreeWidget(parent),
      m_selectBk(Palette::kListSelection),
      m_selectText(Palette::kListSelectionText),
      m_normalBk(Palette::kListFace),
      m_normalText(Palette::kListText) {
    // A report list: rows without tree decoration, whole rows selected.
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setIndentation(0);
    // Lets the view measure one row and use that height for the rest, which keeps long lists
    // quick; it requires rows of equal height.
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // A new QTreeWidget has one column, but InsertColumn counts from none.
    setColumnCount(0);

    // The header must exist before the signals below are connected, since their handlers use
    // m_header.
    m_header = new CZHeadCtrl(this);
    setHeader(m_header);
    m_header->setSectionsMovable(false);
    m_header->setStretchLastSection(false);

    QAbstractItemModel* m = model();
    connect(m, &QAbstractItemModel::rowsInserted, this, [this] {
        // SortItems and DeleteItems set m_sorting and take care of the box themselves, or leave it
        // as it was.
        if (!m_sorting) OnRowsInserted();
    });
    // This signal comes while the rows are still in the model, so the handler has to leave first
    // to last out of its count.
    connect(m, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this](const QModelIndex&, int first, int last) {
        if (!m_sorting) OnRowsAboutToBeRemoved(first, last);
    });
    // clear() resets the model without row removal signals, so the emptied list turns the box off
    // here.
    connect(m, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        if (m_header->HasSelectAllBox()) {
            m_header->SetSelectAllCheck(0);
            m_header->EnableSelectAll(false);
        }
    });
}

CZListCtrl::~CZListCtrl() {
    // The base classes clear the model after this object is gone: its
    // handlers must not run then.
    disconnect(model(), nullptr, this, nullptr);
}

void CZListCtrl::SetSkinnedScrollBars(bool horizontal, bool vertical) {
    m_skinnedHBar = horizontal;
    m_skinnedVBar = vertical;
}

void CZListCtrl::Init(BOOL checkBoxes) {
    // A repeated Init keeps the bars that exist, while the font and the normal colours go back to
    // their defaults.
    if (m_skinnedHBar && !m_hBar) {
        m_hBar = new CZHScrollbar(this);
        SetDlgCtrlID(m_hBar, 65556);
        m_hBar->SetOwnerList(this);
        setHorizontalScrollBar(m_hBar);
    }
    if (m_skinnedVBar && !m_vBar) {
        m_vBar = new CZVScrollbar(this);
        SetDlgCtrlID(m_vBar, 65557);
        m_vBar->SetOwnerList(this);
        setVerticalScrollBar(m_vBar);
    }
    setFont(MakeFont("宋体", 12));
    m_normalBk = Palette::kListFace;
    m_normalText = Palette::kListText;
    m_checkBoxMode = checkBoxes != FALSE;
    if (m_checkBoxMode) {
        LoadSkinImage("history\\cu_lt_tick.jpg", m_tick);
        m_header->CreateSelectAllBox();
    }
    viewport()->update();
}

void CZListCtrl::SetToolTip(CToolTipCtrl* toolTip) {
    m_toolTip = toolTip;
    // Without tracking, move events come only while a button is held, and the tip would not follow
    // the cursor.
    viewport()->setMouseTracking(toolTip != nullptr);
    if (!toolTip) return;
    // The whole list is a tool whose text is asked for: the tip of the cell
    // last supplied by the parent.
    toolTip->AddTool(viewport());
    SetMessageHandler(viewport(), [this](UINT msg, WPARAM, LPARAM lParam) -> LRESULT {
        if (msg != WM_NOTIFY || !lParam) return 0;
        auto* info = reinterpret_cast<NMTTDISPINFOW*>(lParam);
        if (info->hdr.code != TTN_NEEDTEXTW || m_tipText.empty()) return 0;
        // szText holds 80 characters, so a tip of 100 is cut to 79 and the last place is left for
        // the terminator.
        const size_t count = std::min<size_t>(m_tipText.size(), 79);
        std::wmemcpy(info->szText, m_tipText.data(), count);
        info->szText[count] = L'\0';
        info->lpszText = info->szText;
        return TRUE;
    });
}

void CZListCtrl::SetHeaderColors(COLORREF text, COLORREF line, COLORREF background) {
    m_header->SetColors(text, line, background);
}

void CZListCtrl::EnableGoMapIcons() {
    if (m_goMapIcon.isNull()) LoadSkinImagePremultiplied("history\\cu_gomap.png", m_goMapIcon);
    if (m_goMapIconGray.isNull()) LoadSkinImagePremultiplied("history\\cu_gomap_gray.png", m_goMapIconGray);
    m_goMapIcons = true;
    viewport()->update();
}

// ---- columns ---------------------------------------------------------------

int CZListCtrl::InsertColumn(int column, const std::wstring& heading, int format, int width) {
    const int count = columnCount();
    if (column < 0) return -1;
    // A position past the end appends: column 9 in a list of 3 becomes 3, and that is the index
    // returned.
    column = std::min(column, count);
    QTreeWidgetItem* head = headerItem();
    // Shift headings right of the new column; the model has no column insert.
    setColumnCount(count + 1);
    // Runs from right to left so that a column is copied before it is overwritten. Inserting at 1
    // into A, B, C moves C to 3, then B to 2, and leaves 1 free for the new heading.
    for (int c = count; c > column; --c) {
        head->setText(c, head->text(c - 1));
        head->setData(c, Qt::TextAlignmentRole, head->data(c - 1, Qt::TextAlignmentRole));
        m_header->resizeSection(c, m_header->sectionSize(c - 1));
        for (int r = 0; r < topLevelItemCount(); ++r) {
            QTreeWidgetItem* it = topLevelItem(r);
            // Text and alignment move, but the data value and the check state belong to the row
            // and must stay under column 0.
            it->setText(c, it->text(c - 1));
            it->setData(c, Qt::TextAlignmentRole, it->data(c - 1, Qt::TextAlignmentRole));
        }
    }
    head->setText(column, QString::fromStdWString(heading));
    // Stored as an int because drawRow reads it back with toInt.
    head->setData(column, Qt::TextAlignmentRole, static_cast<int>(AlignmentOf(format)));
    for (int r = 0; r < topLevelItemCount(); ++r) {
        QTreeWidgetItem* it = topLevelItem(r);
        it->setText(column, QString());
        it->setData(column, Qt::TextAlignmentRole, static_cast<int>(AlignmentOf(format)));
    }
    // A negative width leaves the section at the size it has now.
    if (width >= 0) SetColumnWidth(column, width);
    return column;
}

BOOL CZListCtrl::SetColumnWidth(int column, int width) {
    if (column < 0 || column >= columnCount()) return FALSE;
    // A request below the header's minimum is raised: 10 becomes 26, or 42 for column 0 with the
    // select-all box.
    m_header->resizeSection(column, std::max(width, m_header->MinimumWidth(column)));
    return TRUE;
}

int CZListCtrl::GetColumnWidth(int column) const {
    return column >= 0 && column < columnCount() ? m_header->sectionSize(column) : 0;
}

// ---- rows ------------------------------------------------------------------

int CZListCtrl::InsertItem(int row, const std::wstring& text) {
    if (row < 0) return -1;
    row = std::min(row, topLevelItemCount());
    auto* item = new QTreeWidgetItem;
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    item->setText(0, QString::fromStdWString(text));
    // Data and check state are set before the item joins the list, so the row is complete when the
    // insert signal runs.
    item->setData(0, kDataRole, QVariant::fromValue<qlonglong>(0));
    item->setData(0, kCheckRole, false);
    QTreeWidgetItem* head = headerItem();
    // InsertColumn aligns just the rows present at the time; a later row takes its alignment from
    // the heading.
    for (int c = 0; c < columnCount(); ++c)
        item->setData(c, Qt::TextAlignmentRole, head->data(c, Qt::TextAlignmentRole));
    insertTopLevelItem(row, item);  // the view owns it from here
    return row;
}

int CZListCtrl::InsertItems(int row, const std::vector<NewItem>& items) {
    if (row < 0) return -1;
    row = std::min(row, topLevelItemCount());
    if (items.empty()) return row;
    QTreeWidgetItem* head = headerItem();
    // The rows are built first and inserted in one call, so the view and the select-all box react
    // to the batch rather than to single rows.
    QList<QTreeWidgetItem*> made;
    made.reserve(static_cast<qsizetype>(items.size()));
    for (const NewItem& source : items) {
        auto* item = new QTreeWidgetItem;
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        for (int c = 0; c < columnCount(); ++c) {
            // Missing texts leave their cells empty and surplus ones are ignored: with 3 columns
            // and 2 texts the third cell is blank.
            if (static_cast<size_t>(c) < source.texts.size())
                item->setText(c, QString::fromStdWString(source.texts[static_cast<size_t>(c)]));
            item->setData(c, Qt::TextAlignmentRole, head->data(c, Qt::TextAlignmentRole));
        }
        item->setData(0, kDataRole, QVariant::fromValue<qlonglong>(source.data));
        item->setData(0, kCheckRole, false);
        made.push_back(item);
    }
    insertTopLevelItems(row, made);  // the view owns them from here
    return row;
}

void CZListCtrl::DeleteItems(std::vector<int> rows) {
    // Highest row first, because a removal shifts the rows below it: rows 2, 5, 2 become 5, 2, and
    // row 2 is still in place when its turn comes. Without removing duplicates, the second 2 would
    // delete the row that had moved up.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    if (rows.empty()) return;
    m_sorting = true;  // the select-all box follows once, below
    for (int row : rows) {
        if (row >= 0 && row < topLevelItemCount()) delete takeTopLevelItem(row);
    }
    m_sorting = false;
    if (!m_header->HasSelectAllBox()) return;
    const bool empty = topLevelItemCount() == 0;
    // EveryRowChecked is true for an empty list, so emptiness is tested first to keep the box
    // unchecked.
    m_header->SetSelectAllCheck(!empty && EveryRowChecked() ? 1 : 0);
    m_header->EnableSelectAll(!empty);
}

BOOL CZListCtrl::SetItemText(int row, int column, const std::wstring& text) {
    // topLevelItem gives null for a row out of range, which is why the row has no test of its own
    // here or in the methods below.
    QTreeWidgetItem* item = topLevelItem(row);
    if (!item || column < 0 || column >= columnCount()) return FALSE;
    item->setText(column, QString::fromStdWString(text));
    return TRUE;
}

std::wstring CZListCtrl::GetItemText(int row, int column) const {
    QTreeWidgetItem* item = topLevelItem(row);
    if (!item || column < 0 || column >= columnCount()) return std::wstring();
    return item->text(column).toStdWString();
}

BOOL CZListCtrl::SetItemData(int row, LPARAM data) {
    QTreeWidgetItem* item = topLevelItem(row);
    if (!item) return FALSE;
    // Kept as a 64-bit integer so that a pointer passed as LPARAM survives; SortItems reads the
    // same role.
    item->setData(0, kDataRole, QVariant::fromValue<qlonglong>(data));
    return TRUE;
}

LPARAM CZListCtrl::GetItemData(int row) const {
    QTreeWidgetItem* item = topLevelItem(row);
    return item ? static_cast<LPARAM>(item->data(0, kDataRole).toLongLong()) : 0;
}

BOOL CZListCtrl::DeleteItem(int row) {
    if (row < 0 || row >= topLevelItemCount()) return FALSE;
    // Taking the item out passes its ownership to the caller, hence the delete. The select-all box
    // is updated by the removal signal on the way.
    delete takeTopLevelItem(row);
    return TRUE;
}

BOOL CZListCtrl::DeleteAllItems() {
    // Removes the rows but keeps the columns and their headings.
    clear();
    return TRUE;
}

int CZListCtrl::GetItemCount() const { return topLevelItemCount(); }

BOOL CZListCtrl::SetCheck(int row, BOOL check) {
    QTreeWidgetItem* item = topLevelItem(row);
    if (!item) return FALSE;
    const bool oldCheck = item->data(0, kCheckRole).toBool();
    const bool newCheck = check != FALSE;
    // Repainting and the select-all update follow a real change; setting the same state again
    // still returns TRUE.
    if (oldCheck != newCheck) {
        // Must be stored before OnCheckChanged, which reads the rows' states back to decide on the
        // box.
        item->setData(0, kCheckRole, newCheck);
        viewport()->update(CheckSquare(row));
        OnCheckChanged(oldCheck, newCheck);
    }
    return TRUE;
}

BOOL CZListCtrl::GetCheck(int row) const {
    QTreeWidgetItem* item = topLevelItem(row);
    return item && item->data(0, kCheckRole).toBool() ? TRUE : FALSE;
}

BOOL CZListCtrl::SetItemSelected(int row, bool selected) {
    QTreeWidgetItem* item = topLevelItem(row);
    if (!item) return FALSE;
    item->setSelected(selected);
    return TRUE;
}

bool CZListCtrl::IsItemSelected(int row) const {
    QTreeWidgetItem* item = topLevelItem(row);
    return item && item->isSelected();
}

int CZListCtrl::GetSelectedCount() const { return static_cast<int>(selectedItems().size()); }

int CZListCtrl::GetNextSelectedItem(int after) const {
    // Pass -1 to start and the last result to go on: with rows 1 and 4 selected the answers are 1,
    // 4 and then -1.
    for (int row = std::max(after + 1, 0); row < topLevelItemCount(); ++row) {
        if (topLevelItem(row)->isSelected()) return row;
    }
    return -1;
}

BOOL CZListCtrl::EnsureVisible(int row) {
    QTreeWidgetItem* item = topLevelItem(row);
    if (!item) return FALSE;
    scrollToItem(item);
    return TRUE;
}

BOOL CZListCtrl::GetSubItemRect(int row, int column, RECT& rect) const {
    const QRect cell = CellRect(row, column);
    if (cell.isNull()) return FALSE;
    // Cell rectangles are in viewport coordinates; callers get them relative to the whole list,
    // header included. SubItemHitTest maps the other way.
    const QPoint origin = viewport()->mapTo(this, QPoint(0, 0));
    const QRect r = cell.translated(origin);
    rect = RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    return TRUE;
}

int CZListCtrl::SubItemHitTest(POINT point, int* column) const {
    const QPoint at = viewport()->mapFrom(this, QPoint(point.x, point.y));
    const QModelIndex index = indexAt(at);
    if (!index.isValid()) return -1;
    // Written on a hit alone, so after a result of -1 the caller's variable is unchanged.
    if (column) *column = index.column();
    return index.row();
}

BOOL CZListCtrl::SortItems(PFNLVCOMPARE compare, LPARAM sortData) {
    if (!compare) return FALSE;
    QTreeWidgetItem* current = currentItem();
    std::vector<std::pair<QTreeWidgetItem*, bool>> rows;
    // Sorting changes no check state, so the select-all box can stay as it is while the rows leave
    // and come back.
    m_sorting = true;
    while (topLevelItemCount() > 0) {
        QTreeWidgetItem* item = topLevelItem(0);
        // Read before the row is taken out, because leaving the model drops it from the selection.
        const bool selected = item->isSelected();
        rows.emplace_back(takeTopLevelItem(0), selected);
    }
    // The callback compares the rows' data values, not their row numbers, and a negative result
    // puts the first one ahead. Rows that compare equal keep their order.
    std::stable_sort(rows.begin(), rows.end(), [compare, sortData](const auto& a, const auto& b) {
        const LPARAM da = static_cast<LPARAM>(a.first->data(0, kDataRole).toLongLong());
        const LPARAM db = static_cast<LPARAM>(b.first->data(0, kDataRole).toLongLong());
        return compare(da, db, sortData) < 0;
    });
    for (auto& row : rows) addTopLevelItem(row.first);
    for (auto& row : rows) row.first->setSelected(row.second);
    // The items were moved, not deleted, so the pointer is still good. NoUpdate restores the focus
    // row without disturbing the selection just put back.
    if (current) setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
    m_sorting = false;
    return TRUE;
}

// ---- drawing ---------------------------------------------------------------

ListRowStyleInfo CZListCtrl::AskRowStyle(int row) const {
    ListRowStyleInfo info;
    // Zeroed so that a parent which does not answer leaves useColors at 0 and the list's own
    // colours apply. The message goes out on each drawing of a row, so the parent's handler should
    // be quick.
    std::memset(&info, 0, sizeof info);
    info.item = row;
    if (QWidget* parent = parentWidget())
        SendMessage(WindowHandle(parent), WM_LIST_GETROWSTYLE, 0, reinterpret_cast<LPARAM>(&info));
    return info;
}

QRect CZListCtrl::CellRect(int row, int column) const {
    QTreeWidgetItem* item = topLevelItem(row);
    if (!item || column < 0 || column >= columnCount()) return QRect();
    const QRect rowRect = visualItemRect(item);
    if (rowRect.isNull()) return QRect();
    // The horizontal place comes from the header and follows its scrolling and widths; a null
    // rectangle tells callers there is no such cell.
    return QRect(m_header->sectionViewportPosition(column), rowRect.top(), m_header->sectionSize(column),
                 rowRect.height());
}

QRect CZListCtrl::LabelRect(int row, int column) const {
    QRect cell = CellRect(row, column);
    // The label of column 0 gives up the check place: a cell starting at x 0 has its label start
    // at 20.
    if (column == 0 && m_checkBoxMode && !cell.isNull()) cell.setLeft(cell.left() + kCheckPlaceWidth);
    return cell;
}

QRect CZListCtrl::CheckSquare(int row) const {
    const QRect cell = CellRect(row, 0);
    if (cell.isNull()) return QRect();
    // In a row 20 high the square starts 4 below the top and spans x 5 to 16, inside the 20 pixels
    // of the check place.
    return QRect(cell.left() + 5, cell.top() + (cell.height() - 12) / 2, 12, 12);
}

void CZListCtrl::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const int row = index.row();
    const ListRowStyleInfo style = AskRowStyle(row);
    const int columns = columnCount();
    if (columns == 0) return;

    const QRect first = CellRect(row, 0);
    // Starts with no width and grows to the right edge of the last column, so the area beyond the
    // columns is not filled. Columns of 60 and 40 starting at 0 give a right edge of 99.
    QRect rowRect(first.left(), option.rect.top(), 0, option.rect.height());
    for (int c = 0; c < columns; ++c)
        rowRect.setRight(
            std::max(rowRect.right(), m_header->sectionViewportPosition(c) + m_header->sectionSize(c) - 1));

    QRect fill = rowRect;
    // The check place keeps the viewport's background, even in a selected row.
    if (m_checkBoxMode) fill.setLeft(LabelRect(row, 0).left());

    const bool selected = selectionModel()->isRowSelected(row, index.parent());
    const bool useColors = style.useColors == 1;
    COLORREF text;
    COLORREF bk;
    // Selection wins over the row colours supplied by the parent, but accent text and icons
    // further down still apply to a selected row.
    if (selected) {
        text = m_selectText;
        bk = m_selectBk;
    } else {
        text = useColors ? style.text : m_normalText;
        bk = useColors ? style.bk : m_normalBk;
    }
    painter->save();
    painter->fillRect(fill, ToQColor(bk));
    painter->setFont(font());

    const bool showIcons = useColors && m_goMapIcons && style.iconState != -1 && !m_goMapIcon.isNull();
    for (int c = 0; c < columns; ++c) {
        QRect cell = LabelRect(row, c);
        cell.setLeft(cell.left() + kTextIndent);
        COLORREF cellText = text;
        // The parent's column masks carry one bit per column, so column 2 is tested with 4;
        // columns from 16 on get neither icon nor accent.
        if (useColors && c < 16) {
            if (showIcons && (style.iconColumns & (1u << c))) {
                const QImage& icon = style.iconState == 1 ? m_goMapIcon : m_goMapIconGray;
                // The normal icon's size is used for the grey one too, matching the place tested
                // in mousePressEvent. With an icon 16 wide the text moves right by 19.
                const QSize size = m_goMapIcon.size();
                const QPoint at(cell.left(), cell.top() + (cell.height() - size.height()) / 2);
                if (!icon.isNull()) painter->drawImage(at, icon);
                cell.setLeft(cell.left() + size.width() + 3);
            }
            if (style.accentColumns & (1u << c)) cellText = style.accentText;
        }
        const QString label = index.sibling(row, c).data(Qt::DisplayRole).toString();
        // Vertical centring is added here so that a cell with no stored alignment is still centred
        // in its row.
        const Qt::Alignment align =
            Qt::Alignment(index.sibling(row, c).data(Qt::TextAlignmentRole).toInt()) | Qt::AlignVCenter;
        painter->setPen(ToQColor(cellText));
        painter->drawText(cell, static_cast<int>(align) | Qt::TextSingleLine,
                          painter->fontMetrics().elidedText(label, Qt::ElideRight, std::max(cell.width(), 0)));
    }

    // Grid lines under and between the cells.
    painter->setPen(ToQColor(Palette::kListGridLine));
    // Drawn after the fill and the texts, which would otherwise cover the lines.
    painter->drawLine(rowRect.left(), rowRect.bottom(), rowRect.right(), rowRect.bottom());
    for (int c = 0; c < columns; ++c) {
        const int x = m_header->sectionViewportPosition(c) + m_header->sectionSize(c) - 1;
        painter->drawLine(x, rowRect.top(), x, rowRect.bottom());
    }

    if (m_checkBoxMode) {
        const QRect square = CheckSquare(row);
        painter->setPen(ToQColor(Palette::kListCheckFrame));
        painter->setBrush(Qt::NoBrush);
        // A one pixel outline reaches one pixel past the rectangle's size, so it is shrunk by 1 to
        // stay within the 12 by 12 square.
        painter->drawRect(square.adjusted(0, 0, -1, -1));
        if (GetCheck(row) && !m_tick.isNull()) {
            QRect tick(QPoint(0, 0), m_tick.size());
            tick.moveCenter(square.center());
            painter->drawImage(tick.topLeft(), m_tick);
        }
    }
    painter->restore();
}

// ---- mouse -----------------------------------------------------------------

bool CZListCtrl::ToggleCheckAt(const QPoint& point) {
    const QModelIndex index = indexAt(point);
    if (!index.isValid()) return false;
    const int row = index.row();
    // Clicks beside the square, even inside the check place, leave the state alone.
    if (!CheckSquare(row).contains(point)) return false;
    SetCheck(row, GetCheck(row) ? FALSE : TRUE);
    return true;
}

bool CZListCtrl::HitLabel(const QPoint& point, int& row, int& column) const {
    const QModelIndex index = indexAt(point);
    if (!index.isValid()) return false;
    row = index.row();
    column = index.column();
    // row and column are filled in even when the result is false, as for a point in the check
    // place of column 0.
    return LabelRect(row, column).contains(point);
}

void CZListCtrl::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        // The press still goes on to the base class below, so a click on the square also selects
        // its row.
        if (m_checkBoxMode) ToggleCheckAt(at);
        int row = -1;
        int column = -1;
        if (m_goMapIcons && !m_goMapIcon.isNull() && HitLabel(at, row, column)) {
            const QRect label = LabelRect(row, column);
            const QSize size = m_goMapIcon.size();
            // The same arithmetic as in drawRow. It does not ask whether this cell shows an icon,
            // so the parent has to judge that from the row and column.
            const QRect place(label.left() + kTextIndent, label.top() + (label.height() - size.height()) / 2,
                              size.width(), size.height());
            if (place.contains(at) && parentWidget()) {
                // The row is in the low word and the column in the high word: row 3, column 2
                // gives 0x00020003. This runs before the base class sees the press, so the parent
                // still finds the previous selection.
                SendMessage(WindowHandle(parentWidget()), WM_LIST_ICONCLICK, MAKEWPARAM(row, column), 0);
            }
        }
    }
    QTreeWidget::mousePressEvent(event);
}

void CZListCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
    // Qt reports the second press of a quick pair as a double click, so the toggle is repeated
    // here; otherwise two fast clicks would change the check once.
    if (event->button() == Qt::LeftButton) ToggleCheckAt(event->position().toPoint());
    QTreeWidget::mouseDoubleClickEvent(event);
}

void CZListCtrl::mouseMoveEvent(QMouseEvent* event) {
    if (m_toolTip) UpdateCellTip(event->position().toPoint());
    QTreeWidget::mouseMoveEvent(event);
}

void CZListCtrl::UpdateCellTip(const QPoint& viewportPoint) {
    int row = -1;
    int column = -1;
    if (!HitLabel(viewportPoint, row, column) || !parentWidget()) {
        // Cleared off a label so that the tooltip handler does not offer the text of the last
        // cell.
        m_tipText.clear();
        return;
    }
    ListCellTipInfo info;
    // A parent that does not answer leaves showTip at 0, which means no tip.
    std::memset(&info, 0, sizeof info);
    info.item = row;
    info.subItem = column;
    SendMessage(WindowHandle(parentWidget()), WM_LIST_GETCELLTIP, 0, reinterpret_cast<LPARAM>(&info));
    if (!info.showTip) {
        m_tipText.clear();
        return;
    }
    info.text[sizeof info.text - 1] = '\0';  // read only up to the field's width
    m_tipText = QString::fromUtf8(info.text).toStdWString();
}

// ---- select-all box --------------------------------------------------------

bool CZListCtrl::EveryRowChecked(int skipFirst, int skipLast) const {
    for (int row = 0; row < topLevelItemCount(); ++row) {
        // Both ends are included: with rows 0 to 4 and a skipped range of 1 to 2, rows 0, 3 and 4
        // are looked at. With none left to look at the answer is true.
        if (row >= skipFirst && row <= skipLast) continue;
        if (!GetCheck(row)) return false;
    }
    return true;
}

void CZListCtrl::OnRowsInserted() {
    if (!m_header->HasSelectAllBox()) return;
    // New rows come in unchecked, so the box can be cleared without looking through the list.
    m_header->SetSelectAllCheck(0);
    m_header->EnableSelectAll(true);
}

void CZListCtrl::OnRowsAboutToBeRemoved(int first, int last) {
    if (!m_header->HasSelectAllBox()) return;
    // The leaving rows are still counted by the list: 5 rows less the range 1 to 2 leave 5 - 2 =
    // 3.
    const int remaining = topLevelItemCount() - (last - first + 1);
    if (remaining <= 0) {
        m_header->SetSelectAllCheck(0);
        m_header->EnableSelectAll(false);
        return;
    }
    // Removing the last unchecked row can turn the box on, so the remaining rows are examined.
    m_header->SetSelectAllCheck(EveryRowChecked(first, last) ? 1 : 0);
}

void CZListCtrl::OnCheckChanged(bool oldCheck, bool newCheck) {
    if (!m_header->HasSelectAllBox() || oldCheck == newCheck) return;
    // One unchecked row is enough to clear the box, whereas setting it needs a look at the whole
    // list.
    if (!newCheck)
        m_header->SetSelectAllCheck(0);
    else
        m_header->SetSelectAllCheck(EveryRowChecked() ? 1 : 0);
}
