/*
 * Lists the presets of the selected camera and stores, deletes or calls them on the device. The
 * list control and m_presets hold the same presets and are changed together, while m_saved tells
 * which channel they belong to. RequestPresets carries each exchange with the device; the button
 * handlers check the input first and change the local copies only after it reports success. A
 * request can outlive the window, so after a result of 0 a caller must not touch members.
 */
#include "plugins/rtvideo/dialogs/CPTZPresetExPage.h"

#include <QPainter>
#include <QPointer>
#include <algorithm>
#include <vector>

#include "common/StringUtil.h"
#include "controls/CZComboBox.h"
#include "controls/CZEdit.h"
#include "controls/CZListCtrl.h"
#include "controls/CZTransStatic.h"
#include "device/config/IPTZCfg.h"
#include "language/IZLanguage.h"
#include "palette/PtzPalette.h"
#include "platform/ui/DialogItems.h"
#include "platform/ui/UiLook.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/WindowMessages.h"
#include "plugins/rtvideo/models/PresetPointList.h"

namespace {

constexpr int kPresetListId = 2116;
constexpr int kPresetNumberId = 2193;
constexpr int kPresetNameId = 2080;
constexpr int kPresetStoreId = 2107;
constexpr int kPresetDeleteId = 2143;
constexpr int kPresetCallId = 2199;

// The caller owns the button through the unique_ptr although it also has a Qt parent; the id is
// what WindowProc later receives in WM_COMMAND.
std::unique_ptr<CImgButton> MakePresetButton(QWidget* parent, int id, const std::wstring& text) {
    auto button = std::make_unique<CImgButton>(12, parent);
    SetDlgCtrlID(button.get(), id);
    button->SetImages("realtime\\cu_ptz_btn.jpg", "realtime\\cu_sel_ptz_btn.jpg");
    button->SetTextColors(PtzPalette::kButtonText, PtzPalette::kButtonHoverText);
    button->setText(QString::fromStdWString(text));
    button->setAccessibleName(button->text());
    return button;
}

}  // namespace

CPTZPresetExPage::CPTZPresetExPage(IZLanguage* language, IVideoPlayWnd* playWnd, PtzSession session, QWidget* parent)
    : CZPublicDlg(kPresetWindowId, parent), m_language(language), m_requester(playWnd, std::move(session)) {
    m_list = std::make_unique<CZListCtrl>(this);
    SetDlgCtrlID(m_list.get(), kPresetListId);
    m_list->InsertColumn(0, Text(L"realtime", L"preset_id"), LVCFMT_LEFT, 40);
    m_list->InsertColumn(1, Text(L"realtime", L"preset_name"), LVCFMT_LEFT, 110);
    m_list->setAccessibleName(QString::fromStdWString(Text(L"realtime", L"PTZ_pre_point")));
    m_number = std::make_unique<CZComboBox>(this);
    SetDlgCtrlID(m_number.get(), kPresetNumberId);
    for (int number = 1; number <= kMaxPresetNumber; ++number) m_number->addItem(QString::number(number), number);
    // A Qt combo box selects its first item when one is added, so the choice is cleared here;
    // SelectedNumber then gives 0 until the user picks a number or a row.
    m_number->setCurrentIndex(-1);
    m_name = std::make_unique<CZEdit>(this);
    SetDlgCtrlID(m_name.get(), kPresetNameId);
    m_numberLabel = std::make_unique<CZTransStatic>(this);
    m_numberLabel->SetTextColor(PtzPalette::kLabelText);
    m_numberLabel->SetWindowText(QString::fromStdWString(Text(L"realtime", L"PTZ_pre_point")));
    m_nameLabel = std::make_unique<CZTransStatic>(this);
    m_nameLabel->SetTextColor(PtzPalette::kLabelText);
    m_nameLabel->SetWindowText(QString::fromStdWString(Text(L"realtime", L"preset_name")));
    m_number->setAccessibleName(m_numberLabel->text());
    m_name->setAccessibleName(m_nameLabel->text());
    m_store = MakePresetButton(this, kPresetStoreId, Text(L"realtime", L"PTZ_pre_set"));
    m_delete = MakePresetButton(this, kPresetDeleteId, Text(L"public", L"p_del"));
    m_call = MakePresetButton(this, kPresetCallId, Text(L"realtime", L"preset_do"));
    QObject::connect(m_list.get(), &QTreeWidget::itemClicked, this,
                     [this](QTreeWidgetItem* item) { OnRowClicked(m_list->indexOfTopLevelItem(item)); });
    // Loads the row into the boxes first, because OnCall works on the number in the box and not on
    // the list's selection.
    QObject::connect(m_list.get(), &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        OnRowClicked(m_list->indexOfTopLevelItem(item));
        OnCall();
    });
}

// Defined here because the header only declares most of the control classes, and unique_ptr needs
// the complete types to delete them. The members go before the QWidget base, so each control has
// left its parent by the time the base deletes its remaining children.
CPTZPresetExPage::~CPTZPresetExPage() = default;

std::wstring CPTZPresetExPage::Text(const wchar_t* section, const wchar_t* key) const {
    return m_language ? m_language->GetText(section, key) : std::wstring(key);
}

// OK and Cancel are hidden because the window acts at once through its own buttons. The first list
// is read here for whichever channel the requester has selected.
bool CPTZPresetExPage::OnInitDialog() {
    CZPublicDlg::OnInitDialog();
    OkButton().hide();
    CancelButton().hide();
    SetCaptionText(QString::fromStdWString(Text(L"realtime", L"PTZ_pre_point")));
    CWaitCursor wait;
    RequestPresets(kPresetListRequest, nullptr, 0);
    return true;
}

// Without a message box set, the message is dropped.
void CPTZPresetExPage::Show(const wchar_t* key) {
    if (m_messageBox) m_messageBox(key);
}

// Returns 1 on success, and 0 when the request failed or the window was destroyed meanwhile. The
// callback writes only to locals, and members are used again only after the check of `alive`.
int CPTZPresetExPage::RequestPresets(int operation, const PresetPoint* row, int action) {
    // The request waits for the CMS: what it brings stays in locals until the window is known to stand.
    const QPointer<CPTZPresetExPage> alive(this);
    std::vector<PresetPoint> points;
    ZPlayChannelInfo asked{};
    const int result = m_requester.Run([&](IPTZCfg& ptz, const ZPlayChannelInfo& selected) {
        const std::string channelId = TextFromField(selected.channelId, sizeof selected.channelId);
        const std::string domainId = TextFromField(selected.domainId, sizeof selected.domainId);
        const std::string route = TextFromField(selected.domainRoute, sizeof selected.domainRoute);
        // Remembers the channel that was really asked, so that m_saved matches the list even if it
        // differs from the one SetChannel was given.
        asked = selected;
        if (operation == kPresetListRequest)
            return ReadPresetPoints(ptz, channelId.c_str(), domainId.c_str(), route.c_str(), points);
        return ptz.SetPresetPoint(channelId.c_str(), domainId.c_str(), route.c_str(), action, row);
    });
    if (!alive || result != 0) return 0;
    // The old rows are replaced only once a new list has arrived; a failed read changes nothing
    // here.
    if (operation == kPresetListRequest) {
        ClearList();
        for (const PresetPoint& point : points) {
            m_presets.Insert(point);
            AppendRow(point);
        }
        m_saved = asked;
    }
    return 1;
}

// Both are emptied together, since CheckStore and SendKnownPreset look into m_presets while the
// user sees the list.
void CPTZPresetExPage::ClearList() {
    m_list->DeleteAllItems();
    m_presets.Clear();
}

// The item data holds the preset number, by which OnStore and OnDelete find the row again.
void CPTZPresetExPage::AppendRow(const PresetPoint& point) {
    const int row = m_list->InsertItem(m_list->GetItemCount(), std::to_wstring(point.presetNo));
    m_list->SetItemText(row, 1, Utf8ToWide(TextFromField(point.presetName, sizeof point.presetName)));
    m_list->SetItemData(row, point.presetNo);
}

// Preset numbers start at 1, so 0 can stand for no choice.
int CPTZPresetExPage::SelectedNumber() const {
    return m_number->currentIndex() < 0 ? 0 : m_number->currentData().toInt();
}

void CPTZPresetExPage::OnStore() {
    const int number = SelectedNumber();
    const std::string name = WideToUtf8(m_name->text().toStdWString());
    // CheckStore returns the key of the message to show, or null when number and name can be
    // stored.
    if (const char* wrong = m_presets.CheckStore(number, name)) {
        Show(Utf8ToWide(wrong).c_str());
        return;
    }
    const PresetPoint row = CPresetMap::MakeRow(number, name);
    CWaitCursor wait;
    if (!RequestPresets(kPresetSetRequest, &row, kPresetActionSet)) return;
    // Must be asked before Store, which adds the number and would make each preset look known. A
    // known preset gets its new name in place; a new one is appended at the end, whatever its
    // number.
    const bool known = m_presets.Find(number) != nullptr;
    m_presets.Store(number, name);
    const std::wstring shown = Utf8ToWide(TextFromField(row.presetName, sizeof row.presetName));
    if (known) {
        for (int i = 0; i < m_list->GetItemCount(); ++i)
            if (m_list->GetItemData(i) == number) m_list->SetItemText(i, 1, shown);
    } else {
        AppendRow(row);
    }
}

// Serves both delete and call. A missing choice shows a message, while a number that is not in
// m_presets returns false silently.
bool CPTZPresetExPage::SendKnownPreset(int action) {
    const int number = SelectedNumber();
    if (number == 0) {
        Show(L"preset_sel");
        return false;
    }
    const PresetPoint* known = m_presets.Find(number);
    if (!known) return false;  // not in the list: nothing is sent
    // A copy, because `known` points into m_presets, which ClearList can empty while the request
    // waits.
    const PresetPoint row = *known;
    CWaitCursor wait;
    return RequestPresets(kPresetSetRequest, &row, action) != 0;
}

void CPTZPresetExPage::OnDelete() {
    // Taken before the request, so the preset removed afterwards is the one chosen when the button
    // was pressed, even if the box changes meanwhile.
    const int number = SelectedNumber();
    if (!SendKnownPreset(kPresetActionDelete)) return;
    m_presets.Remove(number);
    for (int i = 0; i < m_list->GetItemCount(); ++i) {
        if (m_list->GetItemData(i) != number) continue;
        m_list->DeleteItem(i);
        // After the deletion, i is the row that followed: deleting row 2 of five selects the
        // former row 3. Loading it into the boxes lets repeated presses delete downwards. When the
        // last row goes, nothing is selected and the boxes keep their contents.
        if (i < m_list->GetItemCount()) {
            m_list->SetItemSelected(i, true);
            m_list->EnsureVisible(i);
            OnRowClicked(i);
        }
        break;
    }
}

void CPTZPresetExPage::OnCall() { SendKnownPreset(kPresetActionCall); }

void CPTZPresetExPage::OnRowClicked(int row) {
    if (row < 0 || row >= m_list->GetItemCount()) return;
    m_number->setCurrentIndex(m_number->findData(static_cast<int>(m_list->GetItemData(row))));
    m_name->setText(QString::fromStdWString(m_list->GetItemText(row, 1)));
}

// Follows the selected window; each path returns 0. A null channel or an empty id clears the list
// once, and the same camera as before causes no request.
int CPTZPresetExPage::SetChannel(const ZPlayChannelInfo* channel) {
    if (!channel || !channel->channelId[0]) {
        if (m_saved.channelId[0]) {
            ClearList();
            m_saved = ZPlayChannelInfo{};
        }
        return 0;
    }
    if (IsSameCameraChannel(m_saved.channelId, channel->channelId)) return 0;
    // Set before the request, so another call for this camera is ignored even if the request
    // fails. The old rows go first too, so they are not shown for the new camera while it waits.
    m_saved = *channel;
    ClearList();
    CWaitCursor wait;
    RequestPresets(kPresetListRequest, nullptr, 0);
    return 0;
}

LRESULT CPTZPresetExPage::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case kPresetStoreId:
            OnStore();
            return 0;
        case kPresetDeleteId:
            OnDelete();
            return 0;
        case kPresetCallId:
            OnCall();
            return 0;
        default:
            break;
        }
    }
    return CZPublicDlg::WindowProc(msg, wParam, lParam);
}

// The second fill leaves a 3-pixel border of the dialog colour, the same inset at which
// resizeEvent places the list.
void CPTZPresetExPage::paintEvent(QPaintEvent* event) {
    CZPublicDlg::paintEvent(event);
    QPainter painter(this);
    const QRect area = GetClientArea();
    painter.fillRect(area, ToQColor(PtzPalette::kDialogFace));
    painter.fillRect(area.adjusted(3, 3, -3, -3), ToQColor(PtzPalette::kPageFace));
}

// Positions are fixed downwards and centred across. The label centres 213 and 241 are the middles
// of the 22-pixel boxes at 202 and 230.
void CPTZPresetExPage::resizeEvent(QResizeEvent* event) {
    CZPublicDlg::resizeEvent(event);
    const QRect area = GetClientArea();
    const int cx = area.width(), cy = area.height();
    const QPoint o = area.topLeft();
    m_list->setGeometry(o.x() + 3, o.y() + 3, cx - 6, 190);
    // The labels are as wide as the longer text (40 at least); label, gap and box are centred.
    const int labelWidth = std::max({40, m_numberLabel->fontMetrics().horizontalAdvance(m_numberLabel->text()) + 2,
                                     m_nameLabel->fontMetrics().horizontalAdvance(m_nameLabel->text()) + 2});
    const int labelHeight = std::max(13, m_numberLabel->fontMetrics().height());
    // Centres label, 6-pixel gap and 80-pixel box as one block: for cx 200 and a label of 40, b is
    // 37 and the box ends at 163, again 37 from the edge.
    const int b = (cx - labelWidth - 6 - 80) / 2;
    m_numberLabel->setGeometry(o.x() + b, o.y() + 213 - labelHeight / 2, labelWidth, labelHeight);
    m_number->setGeometry(o.x() + b + labelWidth + 6, o.y() + 202, 80, 22);
    m_nameLabel->setGeometry(o.x() + b, o.y() + 241 - labelHeight / 2, labelWidth, labelHeight);
    m_name->setGeometry(o.x() + b + labelWidth + 6, o.y() + 230, 80, 22);
    // The three buttons share one width, wide enough for the longest text.
    const int w =
        std::max({m_store->TextFitWidth(), m_delete->TextFitWidth(), m_call->TextFitWidth(), m_store->GetImageWidth()});
    for (CImgButton* button : {m_store.get(), m_delete.get(), m_call.get()}) button->WidenToText(w);
    // Three widths and two gaps of 6 are centred: with cx 200 and w 50 the buttons start at 19, 75
    // and 131.
    const int left = (cx - 3 * w - 12) / 2;
    // The name box ends at 252, and the buttons are centred in the height left below it.
    const int top = 252 + (cy - 252 - m_store->height()) / 2;
    m_store->move(o.x() + left, o.y() + top);
    m_delete->move(o.x() + left + w + 6, o.y() + top);
    m_call->move(o.x() + left + 2 * (w + 6), o.y() + top);
}
