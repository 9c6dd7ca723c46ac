/*
 * Edits a cruise as a name and an ordered list of presets, and hands the result to the preset
 * page. OnInitDialog registers the dialog with the page and requests the presets before it fills
 * the boxes and, when modifying, the rows. From then on the list control is the working copy: the
 * buttons and in-place boxes change its rows, and BuildRecord reads them back on OK. OnOK saves
 * only a record that differs from m_opened. m_editRow and m_editColumn tie the visible in-place
 * box to its cell, so the methods that move, add or remove rows hide that box first.
 */
#include "plugins/rtvideo/dialogs/CPTZCruiseDlg.h"

#include <cstring>

#include "common/StringUtil.h"
#include "controls/CZComboBox.h"
#include "controls/CZEdit.h"
#include "controls/CZListCtrl.h"
#include "controls/CZTransStatic.h"
#include "language/IZLanguage.h"
#include "palette/PtzPalette.h"
#include "platform/ui/DialogItems.h"
#include "platform/ui/UiLook.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/WindowMessages.h"
#include "plugins/rtvideo/dialogs/CPTZPresetPage.h"

namespace {

constexpr int kCruiseNameChars = 64;
constexpr int kCruiseDefaultSpeed = 50;
constexpr int kCruiseDefaultDwell = 5;

// The layout, in pixels.
constexpr int kMargin = 10;
constexpr int kGap = 6;
constexpr int kControlHeight = 22;
// A control's 22 pixels plus 8 pixels of space to the next row.
constexpr int kRowPitch = 30;
constexpr int kNameEditWidth = 180;
constexpr int kComboWidth = 100;
constexpr int kListHeight = 200;
constexpr int kButtonStrip = 46;  // OK and Cancel below everything else

// Measures with the label's current font, so the font must be set before this is called; the 2
// extra pixels keep the last character clear of the edge.
int TextWidth(const CZTransStatic& label) { return label.fontMetrics().horizontalAdvance(label.text()) + 2; }

// Adds 1 to `last` with each number as both text and item data, so callers read values with
// currentData instead of relying on the index. For last 100 and selected 50 the current index
// becomes 49.
void FillNumbers(CZComboBox& box, int last, int selected) {
    for (int value = 1; value <= last; ++value) box.addItem(QString::number(value), value);
    box.setCurrentIndex(box.findData(selected));
}

}  // namespace

// The order matters: controls and labels first, then the fonts, then LayOut, which measures texts
// in those fonts. The signals are connected last, and the preset boxes stay empty until
// OnInitDialog.
CPTZCruiseDlg::CPTZCruiseDlg(CPTZPresetPage& page, IZLanguage* language, int mode, int number, QWidget* parent)
    : CZPublicDlg(kCruiseEditorId, parent), m_page(page), m_language(language), m_mode(mode), m_number(number) {
    SetButtonTexts(QString::fromStdWString(Text(L"public", L"p_OK")),
                   QString::fromStdWString(Text(L"public", L"p_cancel")));
    m_name = std::make_unique<CZEdit>(this);
    SetDlgCtrlID(m_name.get(), 2082);
    m_name->SetLimitText(kCruiseNameChars);
    m_name->setAccessibleName(QString::fromStdWString(Text(L"realtime", L"preset_name")));
    m_points = std::make_unique<CZListCtrl>(this);
    SetDlgCtrlID(m_points.get(), 2116);
    m_points->InsertColumn(0, Text(L"realtime", L"preset_id"), LVCFMT_LEFT, 40);
    m_points->InsertColumn(1, Text(L"realtime", L"preset_name"), LVCFMT_LEFT, 80);
    m_points->InsertColumn(2, Text(L"realtime", L"PTZ_speed"), LVCFMT_LEFT, 60);
    m_points->InsertColumn(3, Text(L"realtime", L"ptz_dwelltime") + L"(" + Text(L"public", L"p_second") + L")",
                           LVCFMT_LEFT, 80);
    m_points->setAccessibleName(QString::fromStdWString(Text(L"realtime", L"cruise_group")));
    // The table holds references to the members, so the loop below creates each box directly in
    // its unique_ptr.
    const struct {
        std::unique_ptr<CZComboBox>& box;
        int id;
        const wchar_t* key;
    } boxes[] = {{m_numbers, 2190, L"PTZ_pre_point"},  {m_names, 2191, L"preset_name"},
                 {m_speed, 2207, L"PTZ_speed"},        {m_dwell, 2208, L"ptz_dwelltime"},
                 {m_speedInPlace, 3321, L"PTZ_speed"}, {m_dwellInPlace, 3322, L"ptz_dwelltime"}};
    for (const auto& made : boxes) {
        made.box = std::make_unique<CZComboBox>(this);
        SetDlgCtrlID(made.box.get(), made.id);
        made.box->setAccessibleName(QString::fromStdWString(Text(L"realtime", made.key)));
    }
    // Child widgets would otherwise appear together with the dialog, and InPlace takes a visible
    // box for a cell being edited.
    m_speedInPlace->hide();
    m_dwellInPlace->hide();
    // The list lies left of the preset boxes, so the left arrow adds the chosen preset to the
    // route and the right arrow takes a point out of it.
    const struct {
        std::unique_ptr<CImgButton>& button;
        int id;
        const wchar_t* text;
        const wchar_t* tip;
    } buttons[] = {{m_up, 2199, L"\u2191", L"cruise_pt_up"},
                   {m_down, 2201, L"\u2193", L"cruise_pt_down"},
                   {m_add, 2197, L"\u2190", L"cruise_pt_add"},
                   {m_delete, 2198, L"\u2192", L"cruise_pt_del"},
                   {m_clear, 2200, L">>", L"cruise_pt_clear"}};
    for (const auto& made : buttons) {
        made.button = std::make_unique<CImgButton>(12, this);
        SetDlgCtrlID(made.button.get(), made.id);
        made.button->SetImages("realtime\\cu_ptz_btn.jpg", "realtime\\cu_sel_ptz_btn.jpg");
        made.button->SetTextColors(PtzPalette::kButtonText, PtzPalette::kButtonHoverText);
        made.button->setText(QString::fromStdWString(made.text));
        made.button->SetToolTip(nullptr, Text(L"realtime", made.tip).c_str());
        made.button->setAccessibleName(QString::fromStdWString(Text(L"realtime", made.tip)));
    }
    CreateLabels();
    const QFont font = MakeFont("宋体", 12);
    // Only direct children are visited, and the image buttons keep their own font. This has to
    // come before LayOut, whose widths depend on the font.
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (!dynamic_cast<CImgButton*>(child)) child->setFont(font);
    LayOut();
    // Number and name boxes are filled in the same order, so equal indexes mean the same preset
    // and each box follows the other. The mutual calls end because setting an index that is
    // already current emits no signal.
    QObject::connect(m_numbers.get(), QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                     [this](int index) { m_names->setCurrentIndex(index); });
    QObject::connect(m_names.get(), QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                     [this](int index) { m_numbers->setCurrentIndex(index); });
    QObject::connect(m_points.get(), &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int column) {
        EditCell(m_points->indexOfTopLevelItem(item), column);
    });
    QObject::connect(m_points.get(), &QTreeWidget::itemClicked, this, [this] { HideInPlace(); });
    // The signal activated comes only from a choice by the user, so the setCurrentIndex in
    // EditCell does not write back into the cell. It also comes when the same value is chosen
    // again, which closes the box.
    for (CZComboBox* box : {m_speedInPlace.get(), m_dwellInPlace.get()}) {
        QObject::connect(box, QOverload<int>::of(&QComboBox::activated), this,
                         [this, box](int index) { ChooseInPlace(box->itemData(index).toInt()); });
    }
}

// Takes back the pointer that OnInitDialog gave to the page, so that the page does not keep the
// address of a destroyed editor.
CPTZCruiseDlg::~CPTZCruiseDlg() { m_page.SetOpenEditor(nullptr); }

// The order of this table is the order in which LayOut unpacks m_labels; a change here must be
// made there too, or texts land beside the wrong controls.
void CPTZCruiseDlg::CreateLabels() {
    const struct {
        int id;
        const wchar_t* key;
    } labels[] = {{2209, L"cruise_group"}, {2212, L"preset_group"}, {2211, L"preset_name"},  {2187, L"PTZ_pre_point"},
                  {2188, L"preset_name"},  {2214, L"PTZ_speed"},    {2215, L"ptz_dwelltime"}};
    for (size_t i = 0; i < m_labels.size(); ++i) {
        m_labels[i] = std::make_unique<CZTransStatic>(this);
        SetDlgCtrlID(m_labels[i].get(), labels[i].id);
        m_labels[i]->SetWindowText(QString::fromStdWString(Text(L"realtime", labels[i].key)));
    }
}

// Works from left to right: list, buttons, preset boxes. Each column starts where the measured
// width of the one before it ends, and the dialog is sized last from the rightmost edge.
void CPTZCruiseDlg::LayOut() {
    // Client coordinates: the frame's margins stay when the dialog is sized.
    const QPoint o = GetClientArea().topLeft();
    const int labelHeight = m_labels[0]->fontMetrics().height() + 2;
    // Centres a label on the 22-pixel control beside it: a label 16 pixels high starts 3 pixels
    // below the control's top.
    auto placeLabel = [&](CZTransStatic& label, int x, int controlTop, int width) {
        label.setGeometry(o.x() + x, o.y() + controlTop + (kControlHeight - labelHeight) / 2, width, labelHeight);
    };
    // Bound by reference, since the unique_ptrs cannot be copied; the names follow the table in
    // CreateLabels.
    auto& [route, presetGroup, nameLabel, numberLabel, presetNameLabel, speedLabel, dwellLabel] = m_labels;

    // The cruise's name.
    int top = kMargin;
    const int nameWidth = TextWidth(*nameLabel);
    placeLabel(*nameLabel, kMargin, top, nameWidth);
    m_name->setGeometry(o.x() + kMargin + nameWidth + kGap, o.y() + top, kNameEditWidth, kControlHeight);
    int right = kMargin + nameWidth + kGap + kNameEditWidth;

    // The route: its title over the list of points.
    top += kControlHeight + 12;
    // Column widths of 40, 80, 60 and 80 give 264 with the frame.
    int listWidth = 4;  // the frame
    for (int column = 0; column < m_points->columnCount(); ++column) listWidth += m_points->columnWidth(column);
    route->setGeometry(o.x() + kMargin, o.y() + top, std::max(listWidth, TextWidth(*route)), labelHeight);
    const int listTop = top + labelHeight + 4;
    m_points->setGeometry(o.x() + kMargin, o.y() + listTop, listWidth, kListHeight);

    // Add, delete, up, down and clear between the route and the presets.
    const int buttonsLeft = kMargin + listWidth + kMargin;
    int buttonTop = listTop + kMargin;
    int buttonsWidth = 0;
    for (CImgButton* button : {m_add.get(), m_delete.get(), m_up.get(), m_down.get(), m_clear.get()}) {
        button->move(o.x() + buttonsLeft, o.y() + buttonTop);
        buttonTop += button->height() + kMargin;
        buttonsWidth = std::max(buttonsWidth, button->width());
    }

    // The presets: their title, then a label and a combo box a row.
    const int presetLeft = buttonsLeft + buttonsWidth + kMargin;
    int labelWidth = 0;
    for (const auto* label : {numberLabel.get(), presetNameLabel.get(), speedLabel.get(), dwellLabel.get()})
        labelWidth = std::max(labelWidth, TextWidth(*label));
    const int rowWidth = std::max(labelWidth + kGap + kComboWidth, TextWidth(*presetGroup));
    presetGroup->setGeometry(o.x() + presetLeft, o.y() + top, rowWidth, labelHeight);
    const std::pair<CZTransStatic*, CZComboBox*> rows[] = {{numberLabel.get(), m_numbers.get()},
                                                           {presetNameLabel.get(), m_names.get()},
                                                           {speedLabel.get(), m_speed.get()},
                                                           {dwellLabel.get(), m_dwell.get()}};
    // The rows start level with the top of the list, not with its title.
    int rowTop = listTop;
    for (const auto& [label, box] : rows) {
        placeLabel(*label, presetLeft, rowTop, labelWidth);
        box->setGeometry(o.x() + presetLeft + labelWidth + kGap, o.y() + rowTop, kComboWidth, kControlHeight);
        rowTop += kRowPitch;
    }
    right = std::max(right, presetLeft + rowWidth);
    // The height is fixed by the list, not by the preset rows or the buttons. With a label height
    // of 16 the list starts at 44 + 16 + 4 = 64, and the client height is 64 + 200 + 46 = 310.
    SetClientSize(right + kMargin, listTop + kListHeight + kButtonStrip);
}

// Without a language object the key itself is shown, so the controls still have a text.
std::wstring CPTZCruiseDlg::Text(const wchar_t* section, const wchar_t* key) const {
    return m_language ? m_language->GetText(section, key) : std::wstring(key);
}

// Keeps copies of both, so the editor does not depend on the caller's objects afterwards. It fills
// no control: OnInitDialog reads m_presets once, after its request, and OnOK uses m_set for the
// name check.
void CPTZCruiseDlg::SetPresetsAndSet(const CPresetMap& presets, const CruiseWaySet& set) {
    m_presets = presets;
    m_set.Set() = set;
}

// The page must know the editor before the request starts, and m_presets must be filled before the
// loop that builds the boxes and before AppendRow looks up names.
bool CPTZCruiseDlg::OnInitDialog() {
    CZPublicDlg::OnInitDialog();
    SetCaptionText(QString::fromStdWString(Text(L"realtime", m_mode == kCruiseAdd ? L"cruise_add" : L"cruise_edit")));
    m_page.SetOpenEditor(this);
    {
        // The inner block ends the wait cursor as soon as the request is over.
        CWaitCursor wait;
        m_page.RequestCruise(kCruiseListPresets, nullptr);
    }
    // One pass fills both boxes, which keeps their indexes equal as the linked signals require.
    for (const auto& [number, point] : m_presets.Points()) {
        m_numbers->addItem(QString::number(number), number);
        m_names->addItem(QString::fromStdString(TextFromField(point.presetName, sizeof point.presetName)), number);
    }
    if (m_numbers->count() > 0) m_numbers->setCurrentIndex(0);
    FillNumbers(*m_speed, 100, kCruiseDefaultSpeed);
    FillNumbers(*m_dwell, 60, kCruiseDefaultDwell);
    FillNumbers(*m_speedInPlace, 100, kCruiseDefaultSpeed);
    FillNumbers(*m_dwellInPlace, 60, kCruiseDefaultDwell);
    // When adding, m_opened stays zeroed, so the record built on OK differs from it at least in
    // its flag of 1 and is saved.
    if (m_mode == kCruiseModify && m_number > 0 && m_page.FindCruise(&m_opened, m_number)) {
        m_name->setText(QString::fromStdString(TextFromField(m_opened.cruiseName, sizeof m_opened.cruiseName)));
        // The count comes from the stored record, so the size of the points array limits the loop
        // as well.
        for (int i = 0; i < m_opened.pointCount && i < kMaxCruisePoints; ++i)
            AppendRow(m_opened.points[i].presetNo, m_opened.points[i].speed, m_opened.points[i].dwellTime);
    }
    m_name->setFocus();
    return true;
}

// The name comes from the current presets, not from the cruise's record, and is empty for a preset
// that is no longer known. The item data carries the preset number that BuildRecord reads.
void CPTZCruiseDlg::AppendRow(int preset, int speed, int dwell) {
    const int row = m_points->InsertItem(m_points->GetItemCount(), std::to_wstring(preset));
    const PresetPoint* known = m_presets.Find(preset);
    m_points->SetItemText(row, 1, known ? Utf8ToWide(TextFromField(known->presetName, sizeof known->presetName)) : L"");
    m_points->SetItemText(row, 2, std::to_wstring(speed));
    m_points->SetItemText(row, 3, std::to_wstring(dwell));
    m_points->SetItemData(row, preset);
}

// Returns null when no cell is being edited, and also while the dialog itself is hidden, because
// isVisible takes the parents into account.
CZComboBox* CPTZCruiseDlg::InPlace() const {
    if (m_speedInPlace->isVisible()) return m_speedInPlace.get();
    if (m_dwellInPlace->isVisible()) return m_dwellInPlace.get();
    return nullptr;
}

// Resetting the row to -1 makes a later ChooseInPlace write nothing.
void CPTZCruiseDlg::HideInPlace() {
    m_speedInPlace->hide();
    m_dwellInPlace->hide();
    m_editRow = m_editColumn = -1;
}

// Closes an open box first, so a double click on the number or name column, or outside the rows,
// just ends the editing.
void CPTZCruiseDlg::EditCell(int row, int column) {
    HideInPlace();
    if (row < 0 || row >= m_points->GetItemCount() || (column != 2 && column != 3)) return;
    CZComboBox* box = column == 2 ? m_speedInPlace.get() : m_dwellInPlace.get();
    RECT cell{};
    m_points->GetSubItemRect(row, column, cell);
    // The cell's rectangle is relative to the list's viewport while the box is a child of the
    // dialog, so the position has to be mapped.
    const QPoint at = m_points->viewport()->mapTo(this, QPoint(cell.left, cell.top));
    box->setGeometry(at.x(), at.y(), cell.right - cell.left, std::max<int>(cell.bottom - cell.top, 20));
    // A value that the box does not offer, such as 0, gives index -1 and leaves the box without a
    // choice; the cell keeps its text until the user picks one.
    box->setCurrentIndex(box->findData(StrToInt(WideToUtf8(m_points->GetItemText(row, column)))));
    box->show();
    box->raise();
    m_editRow = row;
    m_editColumn = column;
}

// Writes before hiding, because HideInPlace clears the row and column used here.
void CPTZCruiseDlg::ChooseInPlace(int value) {
    if (m_editRow >= 0 && m_editRow < m_points->GetItemCount())
        m_points->SetItemText(m_editRow, m_editColumn, std::to_wstring(value));
    HideInPlace();
}

// Exchanges the texts and the item data together; otherwise a row would show one preset and be
// saved as another. The selection goes to b, so repeated presses of up or down keep moving the
// same point.
void CPTZCruiseDlg::SwapRows(int a, int b) {
    for (int column = 0; column < 4; ++column) {
        const std::wstring text = m_points->GetItemText(a, column);
        m_points->SetItemText(a, column, m_points->GetItemText(b, column));
        m_points->SetItemText(b, column, text);
    }
    const LPARAM data = m_points->GetItemData(a);
    m_points->SetItemData(a, m_points->GetItemData(b));
    m_points->SetItemData(b, data);
    m_points->SetItemSelected(a, false);
    m_points->SetItemSelected(b, true);
    m_points->EnsureVisible(b);
}

void CPTZCruiseDlg::MovePoint(int step) {
    HideInPlace();
    const int row = m_points->GetNextSelectedItem();
    const int target = row + step;
    // The test of `row` is needed besides that of `target`: with nothing selected, row -1 and step
    // 1 would give the valid target 0.
    if (row < 0 || target < 0 || target >= m_points->GetItemCount()) return;
    SwapRows(row, target);
}

void CPTZCruiseDlg::AddPoint() {
    HideInPlace();
    if (m_numbers->currentIndex() < 0 || m_points->GetItemCount() >= kMaxCruisePoints) return;
    AppendRow(m_numbers->currentData().toInt(), m_speed->currentData().toInt(), m_dwell->currentData().toInt());
    // Steps to the next preset, so repeated presses add them in turn. With three presets, index 2
    // wraps to 0; the name box follows through its signal.
    m_numbers->setCurrentIndex((m_numbers->currentIndex() + 1) % m_numbers->count());
}

void CPTZCruiseDlg::DeletePoint() {
    HideInPlace();
    const int row = m_points->GetNextSelectedItem();
    if (row < 0) return;
    m_points->DeleteItem(row);
    const int count = m_points->GetItemCount();
    // Selects the row that moved up into the gap, or the new last row: after deleting row 3 of
    // rows 0 to 3, min(3, 2) selects row 2.
    if (count > 0) m_points->SetItemSelected(std::min(row, count - 1), true);
}

void CPTZCruiseDlg::ClearPoints() {
    HideInPlace();
    m_points->DeleteAllItems();
}

// Turns the rows into a record. It starts zeroed because OnOK compares the record byte by byte, so
// unused points must hold the same zeros each time. The number is 0 for a new cruise.
CruiseWay CPTZCruiseDlg::BuildRecord() const {
    CruiseWay way{};
    way.flag = 1;
    way.cruiseNo = static_cast<uint8_t>(m_number);
    CopyTextToField(way.cruiseName, sizeof way.cruiseName, WideToUtf8(m_name->text().toStdWString()).c_str());
    const int count = std::min(m_points->GetItemCount(), kMaxCruisePoints);
    way.pointCount = static_cast<uint8_t>(count);
    for (int i = 0; i < count; ++i) {
        PresetPoint& point = way.points[i];
        // The number comes from the item data, while speed and dwell time are parsed from the cell
        // texts that ChooseInPlace changes. The boxes offer at most 100 and 60, which fit into a
        // byte.
        point.presetNo = static_cast<uint8_t>(m_points->GetItemData(i));
        CopyTextToField(point.presetName, sizeof point.presetName, WideToUtf8(m_points->GetItemText(i, 1)).c_str());
        point.speed = static_cast<uint8_t>(StrToInt(WideToUtf8(m_points->GetItemText(i, 2))));
        point.dwellTime = static_cast<uint8_t>(StrToInt(WideToUtf8(m_points->GetItemText(i, 3))));
    }
    return way;
}

// Checks name, points and duplicate name in that order and reports the first failure, leaving the
// dialog open. The name is read back from the record's field, so the test applies to the text that
// would be saved.
void CPTZCruiseDlg::OnOK() {
    const CruiseWay way = BuildRecord();
    const std::string name = TextFromField(way.cruiseName, sizeof way.cruiseName);
    m_refusal.clear();
    if (name.empty()) {
        m_refusal = "cruisename_empty";
    } else if (m_points->GetItemCount() == 0) {
        m_refusal = "cruisepoint_empty";
    } else if (m_set.NameTaken(name, m_number)) {
        m_refusal = "cruisename_exist";
    }
    if (!m_refusal.empty()) {
        m_page.ShowMessage(Utf8ToWide(m_refusal).c_str());
        return;
    }
    // An unchanged cruise sends no request, yet the dialog still closes with IDOK.
    if (std::memcmp(&way, &m_opened, sizeof way) != 0) m_page.SaveCruise(m_mode, way);
    EndDialog(IDOK);
}

// Maps the control ids set in the constructor to their actions. The ids count only within this
// dialog: 2199 moves a point up here but calls a preset in the preset window.
LRESULT CPTZCruiseDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case 2199:
            MovePoint(-1);
            return 0;
        case 2201:
            MovePoint(1);
            return 0;
        case 2197:
            AddPoint();
            return 0;
        case 2198:
            DeletePoint();
            return 0;
        case 2200:
            ClearPoints();
            return 0;
        case IDC_PUBLIC_OK:
            OnOK();
            return 0;
        case IDC_PUBLIC_CANCEL:
            OnCancel();
            return 0;
        default:
            break;
        }
    }
    return CZPublicDlg::WindowProc(msg, wParam, lParam);
}
