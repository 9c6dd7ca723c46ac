/*
 * Shows five picture sliders and a default button for one play channel, and sends the values
 * through PictureParamModel when a slider is released. A change of window arrives as
 * WM_SELECTED_WINDOW_CHANGED, is looked up through the links and reaches BindChannel, which leaves
 * the sliders alone, switches them off or refills them from the model. The model holds the
 * device's values, while m_shown holds what the sliders read after displaying them; a send
 * compares the sliders with m_shown to tell a moved one from an untouched one. The controls exist
 * only after OnInitDialog, so binding and layout check for them first.
 */
#include "plugins/rtvideo/dialogs/CImageParamDlg.h"

#include <QPainter>

#include "common/StringUtil.h"
#include "controls/CZImgSliderCtrl.h"
#include "controls/CZTransStatic.h"
#include "controls/SkinImage.h"
#include "language/IZLanguage.h"
#include "pages/ParamPageModel.h"
#include "palette/VideoPagePalette.h"
#include "platform/ui/DialogItems.h"
#include "platform/ui/UiLook.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/WindowMessages.h"
#include "plugins/rtvideo/models/VideoParamLists.h"

namespace {

constexpr int kPictureClientWidth = 280;
// Labels get 72 pixels: the longer names of some languages do not fit in 50.
constexpr int kPictureLabelWidth = 72;
// 72 + 8 + 170 = 250: label, gap and slider. LayoutRows repeats the 8 and the 170, and
// OnInitDialog the 170, so these change together.
constexpr int kPictureRowWidth = kPictureLabelWidth + 8 + 170;
constexpr int kPictureClientHeight = 210;

}  // namespace

CImageParamDlg::CImageParamDlg(PictureDialogLinks links, IZLanguage* language, QWidget* parent)
    : CZPublicDlg(kTemplateId, parent), m_links(std::move(links)), m_language(language) {
    setModal(false);
    SetClientSize(kPictureClientWidth, kPictureClientHeight);
    // Loaded before the sliders exist, because OnInitDialog gives them pointers to these members.
    // The images are declared ahead of m_sliders and so are destroyed after the sliders that point
    // to them.
    LoadSkinImage("realtime\\cu_slider_bk.jpg", m_sliderBack);
    LoadSkinImage("realtime\\cu_slider_btn.jpg", m_thumb);
    LoadSkinImage("realtime\\cu_sel_slider_btn.jpg", m_thumbHeld);
}

// Defined here because destroying the unique_ptr members needs the complete control types, which
// the header only forward-declares.
CImageParamDlg::~CImageParamDlg() = default;

std::wstring CImageParamDlg::Text(const wchar_t* section, const wchar_t* key) const {
    return m_language ? m_language->GetText(section, key) : std::wstring();
}

bool CImageParamDlg::OnInitDialog() {
    CZPublicDlg::OnInitDialog();
    OkButton().hide();
    CancelButton().hide();
    SetCaptionText(QString::fromStdWString(Text(L"realtime", L"pic_param")));
    for (int row = 0; row < 5; ++row) {
        const QString name = QString::fromStdWString(Text(L"realtime", kImageSliderRows[row].key));
        auto& label = m_labels[static_cast<size_t>(row)];
        label = std::make_unique<CZTransStatic>(this);
        // Label ids go up in twos, 2096 to 2104, while slider ids are consecutive, 26001 to 26005.
        SetDlgCtrlID(label.get(), 2096 + 2 * row);
        label->SetWindowText(name);
        label->SetTextColor(VideoPagePalette::kPictureDialogText);
        label->show();
        auto& slider = m_sliders[static_cast<size_t>(row)];
        slider = std::make_unique<CZImgSliderCtrl>(this);
        slider->SetSharedBkImage(&m_sliderBack);
        slider->SetSharedThumbImages(&m_thumb, &m_thumbHeld);
        if (m_links.toolTip) slider->SetThumbToolTip(m_links.toolTip());
        slider->Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 170, m_sliderBack.height()}, this, kFirstSliderId + row);
        slider->setAccessibleName(name);
        slider->setFocusPolicy(Qt::StrongFocus);
    }
    // Made after all the rows: LayoutRows takes a non-null m_default as the sign that every label
    // and slider exists.
    m_default = std::make_unique<CImgButton>(12, this);
    SetDlgCtrlID(m_default.get(), IDC_DEFAULT);
    m_default->SetImages("realtime\\cu_property_btn.jpg", "realtime\\cu_property_sel_btn.jpg");
    m_default->setText(QString::fromStdWString(Text(L"public", L"default")));
    m_default->setAccessibleName(QString::fromStdWString(Text(L"public", L"default")));
    m_default->show();
    SwitchSlidersOff();
    LayoutRows();
    return true;
}

// Sliders may still be null here, since a channel can be unbound before OnInitDialog has run.
void CImageParamDlg::SwitchSlidersOff() {
    for (auto& slider : m_sliders)
        if (slider) slider->EnableSlider(FALSE);
}

void CImageParamDlg::BindChannel(const ZPlayChannelInfo* channel, const DeviceAbilityRecord* ability) {
    // The command object and session id are fetched afresh for each bind, before the model may
    // need them to read the picture.
    m_model.SetSession(m_links.command ? m_links.command() : nullptr, m_links.sessionId ? m_links.sessionId() : "");
    const PictureParamModel::Bind result = m_model.BindChannel(channel, ability);
    // Same channel: the sliders stay as they are, including one the operator is dragging.
    if (result == PictureParamModel::Bind::Kept) return;
    if (result == PictureParamModel::Bind::Unbound) {
        SwitchSlidersOff();
        return;
    }
    ShowSliders();
}

void CImageParamDlg::ShowSliders() {
    if (!IsInitialised()) return;
    for (int row = 0; row < 5; ++row) {
        CZImgSliderCtrl* slider = Slider(row);
        // Values never read are not offered: a nudge would send them.
        slider->EnableSlider(m_model.SliderShown(row) && m_model.HasValues() ? TRUE : FALSE);
        // Ranges go in before ShowCurrent sets the positions, so each position meets the range of
        // the new channel and not the previous one's.
        slider->SetRange(PictureParamModel::Field(m_model.Lowest(), row),
                         PictureParamModel::Field(m_model.Highest(), row));
        slider->SetAvailablePos(PictureParamModel::Field(m_model.Highest(), row));
        slider->SetPageStep(-1);
    }
    ShowCurrent();
}

// The sliders are read back because one may not be able to show its value: a device value of 120
// on a range ending at 100 would read 100. Storing 100 in m_shown lets SendSliders see that the
// slider was not moved and keep 120.
void CImageParamDlg::ShowCurrent() {
    for (int row = 0; row < 5; ++row) Slider(row)->SetPos(PictureParamModel::Field(m_model.Current(), row));
    m_shown = SliderValues();
}

// Starts from the model's values, so a field that has no slider passes through unchanged.
DisplayParameter CImageParamDlg::SliderValues() const {
    DisplayParameter values = m_model.Current();
    for (int row = 0; row < 5; ++row) PictureParamModel::SetField(values, row, Slider(row)->GetPos());
    return values;
}

bool CImageParamDlg::SelectedChannel(ZPlayChannelInfo* channel) const {
    const int index = m_links.selectedWindow ? m_links.selectedWindow() : -1;
    return index >= 0 && m_links.channelOf && m_links.channelOf(index, channel);
}

// One release sends the whole set of values, not just the slider that moved. With no selected
// channel the model gets null in its place.
void CImageParamDlg::SendSliders() {
    ZPlayChannelInfo selected{};
    const bool hasSelected = SelectedChannel(&selected);
    if (hasSelected && !FollowsSelected(selected)) return;
    // A slider left where it showed the device's value (one past its range) keeps that value.
    const DisplayParameter shownNow = SliderValues();
    const DisplayParameter values = KeepUntouched(shownNow, m_shown, m_model.Current());
    // On failure the sliders return to the model's values. On success m_shown takes the slider
    // positions, not the values sent, because the next comparison is again between positions.
    if (!m_model.SendValues(hasSelected ? &selected : nullptr, values))
        ShowCurrent();
    else
        m_shown = shownNow;
}

// Needs a selected channel, unlike SendSliders. Success refreshes ranges and positions from the
// model; failure leaves the sliders where they are.
void CImageParamDlg::ApplyDefaults() {
    CWaitCursor wait;
    ZPlayChannelInfo selected{};
    if (!SelectedChannel(&selected) || !FollowsSelected(selected)) return;
    if (m_model.ApplyDefaults(&selected)) ShowSliders();
}

// Call only after SelectedChannel returned true: that proves the selectedWindow link is set, and
// it is called below without a check. An unbound model also gives true, which leaves the decision
// to the model.
bool CImageParamDlg::FollowsSelected(const ZPlayChannelInfo& selected) {
    if (!m_model.IsBound() || m_model.Follows(selected)) return true;
    // The selected window plays another channel now: show its values, send nothing.
    OnSelectedWindowChanged(m_links.selectedWindow());
    return false;
}

// An index without a channel record, such as -1 for no window, unbinds. A missing capability
// record does not: the channel is still bound, with a null ability.
void CImageParamDlg::OnSelectedWindowChanged(int index) {
    ZPlayChannelInfo channel{};
    if (!m_links.channelOf || !m_links.channelOf(index, &channel)) {
        BindChannel(nullptr, nullptr);
        return;
    }
    const int number = ChannelNumberOf(TextFromField(channel.channelId, sizeof channel.channelId));
    DeviceAbilityRecord ability{};
    const bool hasAbility = m_links.ability && m_links.ability(channel, number, &ability);
    BindChannel(&channel, hasAbility ? &ability : nullptr);
}

void CImageParamDlg::OnCancel() {
    // The next open binds afresh.
    m_model.Unbind();
    SwitchSlidersOff();
    hide();
}

LRESULT CImageParamDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NOTIFY && lParam) {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        const int id = static_cast<int>(header->idFrom);
        // Accepts ids 26001 to 26005. Other notifications are swallowed too and do not reach the
        // base class.
        if (header->code == NM_RELEASEDCAPTURE && id >= kFirstSliderId && id < kFirstSliderId + 5) SendSliders();
        return 0;
    }
    if (msg == WM_COMMAND && LOWORD(wParam) == IDC_DEFAULT) {
        ApplyDefaults();
        return 0;
    }
    if (msg == WM_SELECTED_WINDOW_CHANGED) {
        // Posted before a close: a closed dialog binds no channel again.
        if (isVisible()) OnSelectedWindowChanged(static_cast<int>(wParam));
        return 0;
    }
    return CZPublicDlg::WindowProc(msg, wParam, lParam);
}

void CImageParamDlg::resizeEvent(QResizeEvent* event) {
    CZPublicDlg::resizeEvent(event);
    LayoutRows();
}

// Can be called by a resize before the images or controls exist, and then does nothing.
void CImageParamDlg::LayoutRows() {
    if (m_sliderBack.isNull() || !m_default) return;
    const QRect client = GetClientArea();
    const int h = m_sliderBack.height();
    // The seven gaps are one above each of the five rows, one above the button and one below it. A
    // client height of 210 gives (210 - 78) / 7 = 18.
    const int gap = (client.height() - 78) / 7;
    const int x = client.left() + (client.width() - kPictureRowWidth) / 2;
    for (int row = 0; row < 5; ++row) {
        // With a gap of 18 and a slider 10 high, row 2 starts at 18 + 2 * 28 = 74 and the button
        // at 18 + 4 * 28 + 10 + 18 = 158.
        const int top = client.top() + gap + row * (gap + h);
        m_labels[static_cast<size_t>(row)]->setGeometry(x, top, kPictureLabelWidth, h);
        m_sliders[static_cast<size_t>(row)]->setGeometry(x + kPictureLabelWidth + 8, top, 170, h);
    }
    const QSize button = m_default->size();
    m_default->setGeometry(client.left() + (client.width() - button.width()) / 2,
                           client.top() + gap + 4 * (gap + h) + h + gap, button.width(), button.height());
}

void CImageParamDlg::paintEvent(QPaintEvent* event) {
    CZPublicDlg::paintEvent(event);
    QPainter painter(this);
    painter.fillRect(GetClientArea(), ToQColor(VideoPagePalette::kPictureDialogFace));
}
