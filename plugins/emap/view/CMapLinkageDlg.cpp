/*
 * Shows alarm linkage records as list rows and keeps what the rows need later in m_rows, keyed by
 * the record's seq, which is also the list item's data. Batches come in through ApplyLinkageRows;
 * the list's style, tip and icon messages and the delete button arrive in WindowProc, which looks
 * the row up and asks the owner where the map or the queue is concerned. m_currentCount has to
 * equal the number of rows marked inCurrentArea, so adding, removing and changing the area all
 * adjust it before ShowCounters.
 */
#include "plugins/emap/view/CMapLinkageDlg.h"

#include <QPainter>
#include <algorithm>

#include <cstring>

#include "common/StringUtil.h"
#include "controls/CImgButton.h"
#include "controls/CZEdit.h"
#include "controls/CZListCtrl.h"
#include "controls/CZTransStatic.h"
#include "controls/ControlPlacement.h"
#include "palette/EMapTabPalette.h"
#include "platform/ui/DialogItems.h"
#include "platform/ui/UiLook.h"
#include "platform/ui/WindowMessages.h"
#include "plugins/emap/view/ILinkageListOwner.h"
#include "plugins/emap/view/WideText.h"

namespace {

// Five fixed columns, 0 to 4, then four for linked channels, 5 to 8.
constexpr int kColumns = 9;
constexpr int kFirstLinkColumn = 5;
// The index here is also the index into m_kindLabels, so this order and the constructor's list of
// kinds must change together.
constexpr uint32_t kKindBits[4] = {1, 2, 4, 8};


std::wstring FieldText(const char* field, size_t size) { return Utf8ToWide(TextFromField(field, size)); }

}  // namespace

CMapLinkageDlg::CMapLinkageDlg(ILinkageListOwner& owner, CToolTipCtrl* tooltips, QWidget* parent)
    : QWidget(parent), m_owner(owner), m_language(ZevoCreateLanguage()) {
    const char* kinds[4] = {"md", "lost", "hide", "io"};
    for (int i = 0; i < 4; ++i) m_kindLabels[i] = Text("alarm", kinds[i]);
    if (m_language) m_tipPrefix = m_language->GetTextA("EMap", "belong_map1");

    m_list = new CZListCtrl(this);
    // Controls start with an empty rectangle; resizeEvent gives them their places.
    CreateControl(m_list, this, QRect(), IDC_LINKAGE_LIST);
    m_list->SetToolTip(tooltips);
    m_list->SetHeaderColors(EMapTabPalette::kHeaderText, EMapTabPalette::kHeaderLine, EMapTabPalette::kHeaderFace);
    m_list->Init(TRUE);
    const char* headings[kFirstLinkColumn] = {"gu_name", "belong_area", "alarm_type", "alarm_time", "belong_map"};
    const int widths[kFirstLinkColumn] = {165, 120, 70, 130, 120};
    for (int c = 0; c < kFirstLinkColumn; ++c)
        m_list->InsertColumn(c, Text("EMap", headings[c]), LVCFMT_LEFT, widths[c]);
    // The alarm kinds' names need more than their usual width in some languages.
    int kindWidth = widths[2];
    // A label 80 pixels wide needs 96 with the margin and so widens the column from 70 to 96;
    // shorter ones leave it alone.
    for (const std::wstring& kind : m_kindLabels)
        kindWidth = std::max(kindWidth, m_list->fontMetrics().horizontalAdvance(WideText(kind)) + 16);
    m_list->setColumnWidth(2, kindWidth);
    for (int n = 1; n <= 4; ++n) {
        // For n = 1 the heading joins "linkage" with the text of "p_n1" and goes to column 5; n =
        // 4 ends at column 8.
        const std::string key = "p_n" + std::to_string(n);
        m_list->InsertColumn(kFirstLinkColumn + n - 1, Text("EMap", "linkage") + Text("public", key.c_str()),
                             LVCFMT_LEFT, 145);
    }
    m_list->EnableGoMapIcons();
    m_list->setAccessibleName(WideText(Text("EMap", "linkage_list")));

    auto label = [this](int id, const std::wstring& text) {
        auto* control = new CZTransStatic(this);
        CreateControl(control, this, QRect(), id);
        control->SetWindowText(WideText(text));
    };
    auto edit = [this](int id, const std::wstring& name) {
        auto* control = new CZEdit(this);
        CreateControl(control, this, QRect(), id);
        control->setReadOnly(true);
        control->setAccessibleName(WideText(name));
        return control;
    };
    const std::wstring unit = Text("EMap", "unit_num");
    label(IDC_LINKAGE_TOTAL_LABEL, Text("EMap", "linkage_total"));
    m_total = edit(IDC_LINKAGE_TOTAL, Text("EMap", "linkage_total"));
    label(IDC_LINKAGE_TOTAL_UNIT, unit);
    label(IDC_LINKAGE_CURRENT_LABEL, Text("EMap", "linkage_curnum"));
    m_current = edit(IDC_LINKAGE_CURRENT, Text("EMap", "linkage_curnum"));
    label(IDC_LINKAGE_CURRENT_UNIT, unit);
    label(IDC_LINKAGE_AREA_LABEL, Text("EMap", "cur_area"));
    m_area = edit(IDC_LINKAGE_AREA, Text("EMap", "cur_area"));
    m_delete = new CImgButton(12, this);
    CreateControl(m_delete, this, QRect(), IDC_LINKAGE_DELETE);
    m_delete->SetImages("realtime\\cu_property_btn.jpg", "realtime\\cu_property_sel_btn.jpg");
    m_delete->setText(WideText(Text("public", "p_del")));
    m_delete->setAccessibleName(WideText(Text("public", "p_del")));
    // Reads the list and writes both count fields, so it has to come after they are created.
    ShowCounters();
}

CMapLinkageDlg::~CMapLinkageDlg() = default;

// Without a language object the texts are empty and the window still works.
std::wstring CMapLinkageDlg::Text(const char* section, const char* key) const {
    return m_language ? Utf8ToWide(m_language->GetTextA(section, key)) : std::wstring();
}

// Goes from a list position to its stored state through the item data, because positions shift
// with each insertion or deletion while seq stays. Null for a position outside the list or a seq
// not stored; the pointer is dead once that entry is erased.
const CMapLinkageDlg::LinkageRow* CMapLinkageDlg::RowData(int row) const {
    if (row < 0 || row >= m_list->GetItemCount()) return nullptr;
    auto found = m_rows.find(static_cast<int>(m_list->GetItemData(row)));
    return found == m_rows.end() ? nullptr : &found->second;
}

bool CMapLinkageDlg::RowIsCurrent(int row) const {
    const LinkageRow* data = RowData(row);
    return data && data->inCurrentArea;
}

std::vector<std::wstring> CMapLinkageDlg::RowTexts(const AlarmLinkRecord& record) const {
    std::vector<std::wstring> texts(kColumns);
    texts[0] = FieldText(record.guName, sizeof record.guName);
    texts[1] = FieldText(record.domainId, sizeof record.domainId) + L":" +
               FieldText(record.defenceName, sizeof record.defenceName);
    // The lowest matching bit wins: alarmType 6 holds bits 2 and 4 and shows the "lost" label.
    // With none of the four bits set the cell stays empty.
    for (int i = 0; i < 4; ++i) {
        if (record.alarmType & kKindBits[i]) {
            texts[2] = m_kindLabels[i];
            break;
        }
    }
    texts[3] = FieldText(record.alarmTime, sizeof record.alarmTime);
    texts[4] = FieldText(record.mapName, sizeof record.mapName);
    // Entry i lands in column 5 + i, so no more than four entries fit the nine texts.
    const int links = UsableLinkEntries(record);
    for (int i = 0; i < links; ++i)
        texts[static_cast<size_t>(kFirstLinkColumn + i)] = FieldText(record.links[i].guName, sizeof record.links[i].guName);
    return texts;
}

CMapLinkageDlg::LinkageRow CMapLinkageDlg::MakeRow(const AlarmLinkRecord& record) const {
    LinkageRow row;
    row.seq = record.seq;
    row.defenceId = record.defenceId;
    row.domainId = TextFromField(record.domainId, sizeof record.domainId);
    // Bit c stands for an icon in column c. Column 0 has one in each row; with two links the mask
    // becomes 1 + 32 + 64 = 97.
    row.iconColumns = 1;
    const int links = UsableLinkEntries(record);
    for (int i = 0; i < links; ++i) row.iconColumns |= static_cast<uint16_t>(1u << (kFirstLinkColumn + i));
    // Areas of two domains may share an id: the row is current only in the shown area's own domain.
    row.inCurrentArea = m_currentAreaId != -1 && row.defenceId == m_currentAreaId && row.domainId == m_currentDomainId;
    return row;
}

void CMapLinkageDlg::AddLinkageRow(const AlarmLinkRecord& record) { ApplyLinkageRows({}, {record}); }

// Removals run before additions, so a seq named in both lists loses its old row and gets a new one
// on top.
void CMapLinkageDlg::ApplyLinkageRows(const std::vector<int>& removed, const std::vector<AlarmLinkRecord>& added) {
    if (!removed.empty()) {
        // The sorted copy lets one pass over the list test each row by binary search, instead of
        // one pass for each removed seq.
        std::vector<int> gone = removed;
        std::sort(gone.begin(), gone.end());
        std::vector<int> rows;
        rows.reserve(removed.size());
        // Positions are only collected here and deleted together afterwards, so they stay valid
        // during the pass. It ends early once as many rows are found as were asked for; a seq not
        // in the list just adds nothing.
        for (int row = 0; row < m_list->GetItemCount() && rows.size() < removed.size(); ++row) {
            const LinkageRow* data = RowData(row);
            if (!data || !std::binary_search(gone.begin(), gone.end(), data->seq)) continue;
            if (data->inCurrentArea) --m_currentCount;
            m_rows.erase(data->seq);
            rows.push_back(row);
        }
        m_list->DeleteItems(std::move(rows));
    }
    // Newest first: the last added goes on top.
    std::vector<CZListCtrl::NewItem> items;
    items.reserve(added.size());
    for (auto record = added.rbegin(); record != added.rend(); ++record) {
        // Keeps one row for each seq. It also catches a repeat inside the batch, and as the walk
        // runs from the back, the later of two equal records is the one kept.
        if (m_rows.count(record->seq)) continue;
        const LinkageRow row = MakeRow(*record);
        if (row.inCurrentArea) ++m_currentCount;
        // Stored before the list gets the items, so that a style or tip request for a new row
        // finds its data.
        m_rows[record->seq] = row;
        items.push_back({RowTexts(*record), record->seq});
    }
    m_list->InsertItems(0, items);
    ShowCounters();
}

// Count and stored entry go first, while the item data still leads to them; afterwards the
// position belongs to another row. The counters are not shown anew here, so callers finish with
// ShowCounters.
void CMapLinkageDlg::DeleteRow(int row) {
    const LinkageRow* data = RowData(row);
    if (data) {
        if (data->inCurrentArea) --m_currentCount;
        m_rows.erase(data->seq);
    }
    m_list->DeleteItem(row);
}

// Stops at the first match, as a seq has one row at most; an unknown seq changes nothing.
void CMapLinkageDlg::RemoveLinkageRow(int seq) {
    for (int row = m_list->GetItemCount() - 1; row >= 0; --row) {
        const LinkageRow* data = RowData(row);
        if (!data || data->seq != seq) continue;
        DeleteRow(row);
        break;
    }
    ShowCounters();
}

// Marks the stored rows anew instead of rebuilding the list, counting again from zero. Id and
// domain must both match: with area 3 of domain A shown, a row of area 3 in domain B is not
// current. An areaId of -1 stands for no area and leaves no row current.
void CMapLinkageDlg::SetCurrentArea(const std::wstring& areaName, const std::string& domainId,
                                    const std::string& domainName, int areaId) {
    if (areaId == m_currentAreaId && domainId == m_currentDomainId) return;
    m_currentCount = 0;
    m_currentAreaId = areaId;
    m_currentDomainId = domainId;
    for (auto& [seq, row] : m_rows) {
        row.inCurrentArea = areaId != -1 && row.defenceId == areaId && row.domainId == domainId;
        if (row.inCurrentArea) ++m_currentCount;
    }
    // The cell texts do not depend on the area, only the row style does, so a repaint is enough.
    m_list->viewport()->update();
    ShowCounters();
    // Domain "North" with area "Gate" reads North\Gate; without a domain name the area stands
    // alone.
    m_area->setText(WideText(domainName.empty() ? areaName : Utf8ToWide(domainName) + L"\\" + areaName));
}

void CMapLinkageDlg::ShowCounters() {
    m_total->setText(QString::number(m_list->GetItemCount()));
    m_current->setText(QString::number(m_currentCount));
}

void CMapLinkageDlg::DeleteTicked() {
    // The row count is read again on each pass because deletions shrink the list.
    for (int row = 0; row < m_list->GetItemCount();) {
        if (!m_list->GetCheck(row)) {
            ++row;
            continue;
        }
        // The owner is told first, since DeleteRow erases the entry that holds seq and domain.
        if (const LinkageRow* data = RowData(row)) m_owner.RemoveLinkage(data->seq, m_currentAreaId, data->domainId);
        DeleteRow(row);  // the next row moves into this index
    }
    ShowCounters();
}

void CMapLinkageDlg::ClickIcon(int row, int column) {
    auto found = m_rows.end();
    if (row >= 0 && row < m_list->GetItemCount()) found = m_rows.find(static_cast<int>(m_list->GetItemData(row)));
    if (found == m_rows.end()) return;
    LinkageRow& data = found->second;
    // Only icons in rows of the current area react. The range check comes before the shift, so a
    // negative column never reaches it. With a mask of 97, column 6 tests bit 64 and passes, while
    // column 2 tests bit 4 and is ignored.
    if (!data.inCurrentArea || column < 0 || column >= kColumns || !(data.iconColumns & (1u << column))) return;
    const int seq = data.seq;
    // Remembered for the row's lifetime: the style request hands these columns out as accented,
    // and a change of area does not reset them.
    data.visitedColumns |= static_cast<uint16_t>(1u << column);
    m_list->viewport()->update();
    m_owner.GoToLinkage(m_currentAreaId, seq, column, data.domainId);
}

LRESULT CMapLinkageDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_COMMAND:
        if (LOWORD(wParam) == IDC_LINKAGE_DELETE) DeleteTicked();
        return 0;
    case WM_LIST_GETROWSTYLE: {
        auto* info = reinterpret_cast<ListRowStyleInfo*>(lParam);
        const LinkageRow* data = info ? RowData(info->item) : nullptr;
        // For a row without stored data the request is left unfilled.
        if (!data) return 0;
        // State 1 marks the rows whose icons ClickIcon accepts, so look and behaviour go by the
        // same flag.
        info->iconState = data->inCurrentArea ? 1 : 0;
        info->iconColumns = data->iconColumns;
        info->accentColumns = data->visitedColumns;
        info->bk = EMapTabPalette::kRowFace;
        info->text = EMapTabPalette::kRowText;
        info->accentText = EMapTabPalette::kVisitedText;
        info->useColors = 1;
        return 0;
    }
    case WM_LIST_GETCELLTIP: {
        auto* info = reinterpret_cast<ListCellTipInfo*>(lParam);
        const LinkageRow* data = info ? RowData(info->item) : nullptr;
        if (!data) return 0;
        // The map name comes from the owner at the time of asking, not from the row; without one
        // no tip is shown.
        const std::optional<std::string> mapName = m_owner.LinkageTip(data->seq, info->subItem);
        if (!mapName) return 0;
        // The text is cut to 63 before the copy, and size() + 1 takes the terminating zero along.
        const std::string tip = StrLeft(m_tipPrefix + *mapName, 63);
        std::memcpy(info->text, tip.c_str(), tip.size() + 1);
        info->showTip = 1;
        return 0;
    }
    case WM_LIST_ICONCLICK:
        // The low word carries the row, the high word the column.
        ClickIcon(LOWORD(wParam), HIWORD(wParam));
        return 0;
    default:
        return 0;
    }
}

void CMapLinkageDlg::resizeEvent(QResizeEvent*) {
    const int cx = width();
    const int cy = height();
    // In a window lower than the bottom line the list gets height 0 instead of a negative one.
    m_list->setGeometry(0, 0, cx, std::max(0, cy - kBottomLine));
    // The bottom line left to right; a label is as wide as its text needs, at least its usual width.
    struct Place {
        int id;
        int width;
        bool label;
    };
    // The label flag must agree with how the constructor made the control, because flagged ones
    // are cast to CZTransStatic to measure their text.
    const Place line[] = {{IDC_LINKAGE_AREA_LABEL, 75, true},     {IDC_LINKAGE_AREA, 240, false},
                          {IDC_LINKAGE_CURRENT_LABEL, 140, true}, {IDC_LINKAGE_CURRENT, 50, false},
                          {IDC_LINKAGE_CURRENT_UNIT, 25, true},   {IDC_LINKAGE_TOTAL_LABEL, 75, true},
                          {IDC_LINKAGE_TOTAL, 50, false},         {IDC_LINKAGE_TOTAL_UNIT, 25, true}};
    int x = 5;
    for (const Place& place : line) {
        QWidget* control = GetDlgItem(this, place.id);
        // An absent control takes no room, and the following ones move left.
        if (!control) continue;
        if (place.label) {
            const int needed =
                control->fontMetrics().horizontalAdvance(static_cast<CZTransStatic*>(control)->text()) + 4;
            // A 75-pixel label whose text needs 90 gets 90, and everything after it moves 15 to
            // the right.
            const int w = std::max(place.width, needed);
            control->setGeometry(x, cy - 22, w, 14);
            x += w + 5;
        } else {
            control->setGeometry(x, cy - 25, place.width, 20);
            x += place.width + 5;
        }
    }
    // With all labels at their usual widths x ends at 725 and the button starts at 730, so wider
    // labels push it along. The 590 counts only when skipped controls leave x short.
    m_delete->setGeometry(std::max(590, x + 5), cy - kBottomLine + (kBottomLine - m_delete->GetImageHeight()) / 2,
                          m_delete->GetImageWidth(), m_delete->GetImageHeight());
}

void CMapLinkageDlg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), ToQColor(EMapTabPalette::kLinkageFace));
}
