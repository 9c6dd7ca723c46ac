/*
 * Keeps a list control and a cached cruise set in step with the cruises stored on a PTZ camera.
 * Device traffic goes through RequestCruise, which runs the call by way of m_requester and copies
 * results into members only after it succeeded and the page still exists. The set is read when the
 * page first shows or when SetChannel brings another camera, with m_loaded keeping the first show
 * from asking again. Later adds, edits and deletes patch the set and the rows in place instead of
 * reading everything anew.
 */
#include "plugins/rtvideo/dialogs/CPTZPresetPage.h"

#include <QPainter>
#include <QPointer>
#include <algorithm>
#include <cstring>
#include <strings.h>
#include <vector>

#include "common/StringUtil.h"
#include "controls/CImgButton.h"
#include "controls/CWatchedWindow.h"
#include "controls/CZListCtrl.h"
#include "controls/ControlMessages.h"
#include "controls/ZMenuEx.h"
#include "device/config/IPTZCfg.h"
#include "language/IZLanguage.h"
#include "palette/PtzPalette.h"
#include "platform/ui/DialogItems.h"
#include "platform/ui/UiLook.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/WindowHandle.h"
#include "platform/ui/WindowMessages.h"
#include "plugins/rtvideo/dialogs/CPTZCruiseDlg.h"
#include "plugins/rtvideo/models/PresetPointList.h"

namespace {

constexpr int kCruiseListId = 2117;
constexpr int kCruiseAddId = 2191;
constexpr int kCruiseRunId = 2146;
constexpr int kCruiseStopId = 2147;

}  // namespace

CPTZPresetPage::CPTZPresetPage(IZLanguage* language, IVideoPlayWnd* playWnd, PtzSession session, QWidget* parent)
    : QWidget(parent), m_language(language), m_requester(playWnd, std::move(session)) {
    SetDlgCtrlID(this, kCruisePageId);
    auto text = [this](const wchar_t* section, const wchar_t* key) {
        return m_language ? m_language->GetText(section, key) : std::wstring(key);
    };
    m_list = std::make_unique<CZListCtrl>(this);
    SetDlgCtrlID(m_list.get(), kCruiseListId);
    m_list->InsertColumn(0, text(L"realtime", L"preset_id"), LVCFMT_LEFT, 40);
    m_list->InsertColumn(1, text(L"realtime", L"preset_name"), LVCFMT_LEFT, 110);
    m_list->setAccessibleName(QString::fromStdWString(text(L"realtime", L"ptz_cruise")));
    // The table holds references to the three owning members, so the loop below creates each
    // button directly in its member. resizeEvent uses all three without a check and relies on
    // this.
    const struct {
        std::unique_ptr<CImgButton>& button;
        int id;
        const wchar_t* key;
        const wchar_t* section;
    } buttons[] = {{m_add, kCruiseAddId, L"p_add", L"public"},
                   {m_run, kCruiseRunId, L"preset_do", L"realtime"},
                   {m_stop, kCruiseStopId, L"cruise_stop", L"realtime"}};
    for (const auto& made : buttons) {
        made.button = std::make_unique<CImgButton>(12, this);
        // The id is what WindowProc finds in the low word of WM_COMMAND when the button is
        // clicked.
        SetDlgCtrlID(made.button.get(), made.id);
        made.button->SetImages("realtime\\cu_ptz_btn.jpg", "realtime\\cu_sel_ptz_btn.jpg");
        made.button->SetTextColors(PtzPalette::kButtonText, PtzPalette::kButtonHoverText);
        made.button->setText(QString::fromStdWString(text(made.section, made.key)));
        made.button->setAccessibleName(made.button->text());
    }
    // The clicked item is ignored: OnCruiseAction works on the selected row, which is the row just
    // double clicked.
    QObject::connect(m_list.get(), &QTreeWidget::itemDoubleClicked, this,
                     [this](QTreeWidgetItem*) { OnCruiseAction(kCruiseRun); });
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(m_list.get(), &QWidget::customContextMenuRequested, this,
                     [this](const QPoint& at) { ShowRowMenu(at); });
}

// Defined here because the header only forward-declares the list and button classes, and
// unique_ptr needs the complete types to delete them.
CPTZPresetPage::~CPTZPresetPage() = default;

void CPTZPresetPage::showEvent(QShowEvent* event) {
    // The set of the selected window's channel is asked for the first time the page shows.
    if (!m_loaded) {
        // Set before the request, so a failed read is not repeated at the next show. SetChannel
        // sets it too.
        m_loaded = true;
        CWaitCursor wait;
        if (RequestCruise(kCruiseGetSet, nullptr)) FillList();
    }
    QWidget::showEvent(event);
}

// Returns 1 when the device call gave 0, and 0 otherwise. The camera is the one m_requester hands
// to the lambda, not one chosen by the caller.
int CPTZPresetPage::RequestCruise(int code, CruiseWay* way, int number, int action) {
    // The request waits for the CMS: what it brings stays in locals until the page is known to stand.
    const QPointer<CPTZPresetPage> alive(this);
    std::vector<PresetPoint> points;
    CruiseWaySet set{};
    CruiseWay asked{};
    // Work is done on a copy that goes back to the caller only on success, so a failed request
    // leaves the caller's record as it was.
    if (way) asked = *way;
    ZPlayChannelInfo channel{};
    const int result = m_requester.Run([&](IPTZCfg& ptz, const ZPlayChannelInfo& selected) {
        const std::string channelId = TextFromField(selected.channelId, sizeof selected.channelId);
        const std::string domainId = TextFromField(selected.domainId, sizeof selected.domainId);
        const std::string route = TextFromField(selected.domainRoute, sizeof selected.domainRoute);
        // These pointers reach into the three strings above, which live until the lambda returns
        // and so outlast the call.
        const char *id = channelId.c_str(), *domain = domainId.c_str(), *path = route.c_str();
        // Remembers which channel was really asked, so that m_saved later names the camera the set
        // came from.
        channel = selected;
        switch (code) {
        case kCruiseListPresets:
            return ReadPresetPoints(ptz, id, domain, path, points);
        case kCruiseGetSet:
            return ptz.GetCruiseWaySet(id, domain, path, &set);
        case kCruiseGetWay:
            return ptz.GetCruiseWay(id, domain, path, &asked);
        case kCruiseAdd: {
            // Only the HIK adapter's devices take the number proposed here.
            const std::string decoder = TextFromField(selected.decoder, sizeof selected.decoder);
            // The comparison ignores case. For other adapters the number goes out as 0. The call
            // gets the record by address, and the caller later sees whatever number it then holds.
            if (strcasecmp(decoder.c_str(), "ZevoPlayCtrlHIK") != 0) asked.cruiseNo = 0;
            return ptz.AddCruiseWay(id, domain, path, &asked);
        }
        case kCruiseModify:
            return ptz.ModifyCruiseWay(id, domain, path, &asked);
        case kCruiseSetAction:
            // The number travels as one byte, so callers must stay within 0 to 255.
            return ptz.SetCruiseWay(id, domain, path, action, static_cast<uint8_t>(number));
        default:
            return kPtzNotSent;
        }
    });
    // If the page was deleted during the wait, nothing below may run, since it all touches
    // members.
    if (!alive || result != 0) return 0;
    if (way) *way = asked;
    if (code == kCruiseGetSet) {
        // Set and channel change together, because SetChannel compares a new channel with m_saved
        // to decide whether this set still applies.
        m_cruises.Set() = set;
        m_saved = channel;
    }
    if (code == kCruiseListPresets) {
        m_presets.Clear();
        for (const PresetPoint& point : points) m_presets.Insert(point);
        // An editor that is open now gets the fresh points at once; without one they just wait in
        // m_presets.
        if (m_editor) m_editor->SetPresetsAndSet(m_presets, m_cruises.Set());
    }
    return 1;
}

// Each row carries its cruise number as item data, and the other methods find cruises by that, not
// by row index. Cruises 1, 3 and 7 sit in rows 0, 1 and 2 with data 1, 3 and 7.
void CPTZPresetPage::FillList() {
    m_list->DeleteAllItems();
    for (const CruiseRow& cruise : m_cruises.Rows()) {
        const int row = m_list->InsertItem(m_list->GetItemCount(), std::to_wstring(cruise.number));
        m_list->SetItemText(row, 1, Utf8ToWide(cruise.name));
        m_list->SetItemData(row, cruise.number);
    }
}

// Gives 0 when no row is selected, which OnCruiseAction treats as nothing to do.
int CPTZPresetPage::SelectedNumber() const {
    const int row = m_list->GetNextSelectedItem();
    return row < 0 ? 0 : static_cast<int>(m_list->GetItemData(row));
}

void CPTZPresetPage::OnCruiseAction(int action) {
    const int number = SelectedNumber();
    if (number <= 0) return;
    CWaitCursor wait;
    // Run and stop end here, and so does a failed delete: set and row are dropped only after the
    // device accepted the deletion.
    if (!RequestCruise(kCruiseSetAction, nullptr, number, action) || action != kCruiseDelete) return;
    m_cruises.Remove(number);
    for (int i = 0; i < m_list->GetItemCount(); ++i) {
        if (m_list->GetItemData(i) == number) {
            m_list->DeleteItem(i);
            // The rows behind the deleted one have moved up, so the loop must not go on with the
            // old index.
            break;
        }
    }
}

int CPTZPresetPage::FindCruise(CruiseWay* way, int number) {
    const CruiseWay* known = m_cruises.Find(number);
    // A set flag means the entry can be used without asking the device. SaveCruise sets it on the
    // records it stores.
    if (known && known->flag) {
        *way = *known;
        return 1;
    }
    std::memset(way, 0, sizeof *way);
    way->cruiseNo = static_cast<uint8_t>(number);
    if (!RequestCruise(kCruiseGetWay, way)) return 0;
    // A cruise that is not in the set is still returned to the caller but not added to the set.
    if (known) m_cruises.Store(*way, false);
    return 1;
}

void CPTZPresetPage::SetRowName(int number, const std::string& name) {
    for (int i = 0; i < m_list->GetItemCount(); ++i) {
        if (m_list->GetItemData(i) == number) {
            m_list->SetItemText(i, 1, Utf8ToWide(name));
            return;
        }
    }
    // No row has this number yet, so one is appended whatever the order: with 1 and 3 listed,
    // number 2 becomes the third row.
    const int row = m_list->InsertItem(m_list->GetItemCount(), std::to_wstring(number));
    m_list->SetItemText(row, 1, Utf8ToWide(name));
    m_list->SetItemData(row, number);
}

// The record is taken by value, so the flag and number set here do not reach the caller's copy.
int CPTZPresetPage::SaveCruise(int mode, CruiseWay way) {
    way.flag = 1;
    CWaitCursor wait;
    if (mode == kCruiseAdd) {
        // This is only a proposal. After the request the number in way is the one used for the set
        // and the row.
        way.cruiseNo = static_cast<uint8_t>(m_cruises.FirstFreeNumber());
        if (!RequestCruise(kCruiseAdd, &way)) return 0;
        // A set that is full by now takes no further entry, but the result is still 1 because the
        // device request succeeded.
        if (m_cruises.Count() >= kMaxCruiseWays) return 1;
        m_cruises.Store(way, true);
    } else {
        if (!RequestCruise(kCruiseModify, &way)) return 0;
        m_cruises.Store(way, false);
    }
    SetRowName(way.cruiseNo, TextFromField(way.cruiseName, sizeof way.cruiseName));
    return 1;
}

int CPTZPresetPage::SetChannel(const ZPlayChannelInfo* channel) {
    if (!channel || !channel->channelId[0]) {
        m_list->DeleteAllItems();
        m_saved = ZPlayChannelInfo{};
        return 0;
    }
    // Selecting the same camera again costs no request and keeps the rows.
    if (IsSameCameraChannel(m_saved.channelId, channel->channelId)) return 0;
    m_saved = *channel;
    m_list->DeleteAllItems();
    m_cruises.Clear();
    m_loaded = true;
    CWaitCursor wait;
    if (RequestCruise(kCruiseGetSet, nullptr)) FillList();
    return 0;
}

LRESULT CPTZPresetPage::WindowProc(UINT msg, WPARAM wParam, LPARAM) {
    if (msg == WM_CHECKBOX_CLICKED) return 0;
    // The high word holds the notification code and the low word the control id.
    if (msg == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        if (LOWORD(wParam) == kCruiseAddId) OnAdd();
        if (LOWORD(wParam) == kCruiseRunId) OnCruiseAction(kCruiseRun);
        if (LOWORD(wParam) == kCruiseStopId) OnCruiseAction(kCruiseStop);
    }
    return 0;
}

void CPTZPresetPage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), ToQColor(PtzPalette::kPageFace));
}

void CPTZPresetPage::resizeEvent(QResizeEvent*) {
    const int cx = width(), cy = height();
    m_list->setGeometry(0, 0, cx, 200);
    // The three buttons share one width, wide enough for the longest text.
    const int w =
        std::max({m_add->TextFitWidth(), m_run->TextFitWidth(), m_stop->TextFitWidth(), m_run->GetImageWidth()});
    for (CImgButton* button : {m_add.get(), m_run.get(), m_stop.get()}) button->WidenToText(w);
    // Three buttons and two gaps of 10 are centred. With cx 300 and w 80, left is (300 - 240 - 20)
    // / 2 = 20, the buttons start at 20, 110 and 200, and 20 remain on the right.
    const int left = (cx - 3 * w - 20) / 2;
    const int top = 200 + (cy - 200 - m_run->height()) / 2;
    m_add->move(left, top);
    m_run->move(left + w + 10, top);
    m_stop->move(left + 2 * (w + 10), top);
}

void CPTZPresetPage::ShowMessage(const wchar_t* key) {
    if (m_messageBox) m_messageBox(key);
}

void CPTZPresetPage::RunEditor(int mode, int number) {
    CWatchedWindow<CPTZCruiseDlg> editor(*this, m_language, mode, number, this);
    // With a hook set, the editor is handed over and destroyed on return without a modal loop.
    if (m_editorHook) {
        m_editorHook(*editor);
        return;
    }
    editor->DoModal();
}

void CPTZPresetPage::OnAdd() {
    if (m_cruises.Count() >= kMaxCruiseWays) {
        ShowMessage(L"cruise_way_max");
        return;
    }
    RunEditor(kCruiseAdd, 0);
}

void CPTZPresetPage::OnEdit(int row) {
    // The row was taken before the menu opened, so it is checked against the present row count.
    if (row < 0 || row >= m_list->GetItemCount()) return;
    const int number = static_cast<int>(m_list->GetItemData(row));
    if (number > 0) RunEditor(kCruiseModify, number);
}

void CPTZPresetPage::ShowRowMenu(const QPoint& at) {
    QTreeWidgetItem* item = m_list->itemAt(at);
    if (!item) return;
    const int row = m_list->indexOfTopLevelItem(item);
    // Deleting goes through the selection while editing gets the row itself, so the clicked row
    // must be selected first.
    m_list->SetItemSelected(row, true);
    auto text = [this](const wchar_t* key) {
        return m_language ? m_language->GetText(L"public", key) : std::wstring(key);
    };
    ZMenuEx menu;
    menu.AppendMenu(MF_STRING, kCmdEditCruise, text(L"p_edit"));
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING, kCmdDeleteCruise, text(L"p_del"));
    const QPoint global = m_list->viewport()->mapToGlobal(at);
    // With TPM_RETURNCMD the chosen id comes back as the result instead of as WM_COMMAND. A
    // dismissed menu gives 0, which matches neither command.
    const UINT chosen = menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, global.x(), global.y(),
                                            WindowHandle(this));
    if (chosen == kCmdEditCruise) OnEdit(row);
    if (chosen == kCmdDeleteCruise) OnCruiseAction(kCruiseDelete);
}
