/*
 * Builds the PTZ buttons from the kPtzButtons table and turns their notices into commands for the
 * selected window's channel. A button of kind Held sends its command on press and a stop on
 * release; one of kind Clicked sends a single command. Both take the speed from the slider and go
 * through SendPTZCommand, which combines the channel id of the selected window with the domain and
 * route saved by SetChannel. The wait cursor of a held button lasts from press to release, and
 * m_waiting records that it must be given back.
 */
#include "plugins/rtvideo/dialogs/CPTZControlPage.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <algorithm>

#include "common/StringUtil.h"
#include "controls/CImgButton.h"
#include "controls/CZImgSliderCtrl.h"
#include "controls/CZTransStatic.h"
#include "controls/ControlMessages.h"
#include "device/config/IPTZCfg.h"
#include "language/IZLanguage.h"
#include "palette/PtzPalette.h"
#include "platform/ui/DialogItems.h"
#include "platform/ui/UiLook.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/WindowMessages.h"

namespace {

// Index 0 labels the speed slider; 1 to 3 label the lens rows, in the order of rowIds in
// resizeEvent.
constexpr int kLabelIds[4] = {2186, 2187, 2188, 2189};
constexpr const wchar_t* kLabelKeys[4] = {L"PTZ_speed", L"PTZ_iris", L"PTZ_zoom", L"PTZ_focus"};

}  // namespace

// The language is borrowed: the page reads texts from it and does not release it.
CPTZControlPage::CPTZControlPage(IZLanguage* language, IVideoPlayWnd* playWnd, PtzSession session, QWidget* parent)
    : QWidget(parent), m_language(language), m_requester(playWnd, std::move(session)) {
    SetDlgCtrlID(this, kPtzControlPageId);
    CreateControls();
}

// Override cursors form an application-wide stack, so one left behind would outlast the page.
CPTZControlPage::~CPTZControlPage() {
    // A page closed while a button was held gives the cursor back.
    if (m_waiting) QApplication::restoreOverrideCursor();
}

void CPTZControlPage::CreateControls() {
    for (size_t i = 0; i < kPtzButtonCount; ++i) {
        const PtzButton& row = kPtzButtons[i];
        auto button = std::make_unique<CImgButton>(12, this);
        SetDlgCtrlID(button.get(), row.id);
        button->SetImages(row.normal, row.selected);
        // Without a language object the key itself becomes the tip, as it does for the labels.
        const std::wstring tip =
            m_language ? m_language->GetText(L"realtime", Utf8ToWide(row.tipKey).c_str()) : Utf8ToWide(row.tipKey);
        button->SetToolTip(nullptr, tip.c_str());
        m_buttons.push_back(std::move(button));
    }
    for (int i = 0; i < 4; ++i) {
        m_labels[i] = std::make_unique<CZTransStatic>(this);
        SetDlgCtrlID(m_labels[i].get(), kLabelIds[i]);
        m_labels[i]->SetTextColor(PtzPalette::kLabelText);
        m_labels[i]->SetWindowText(
            QString::fromStdWString(m_language ? m_language->GetText(L"realtime", kLabelKeys[i]) : kLabelKeys[i]));
    }
    m_slider = std::make_unique<CZImgSliderCtrl>(this);
    SetDlgCtrlID(m_slider.get(), kPtzSpeedSliderId);
    m_slider->SetBkImage("realtime\\cu_slider_bk.jpg");
    m_slider->SetThumbImages("realtime\\cu_slider_btn.jpg", "realtime\\cu_sel_slider_btn.jpg");
    // The range is set before the position, so the default speed is placed on the 1 to 100 scale.
    m_slider->SetRange(1, 100);
    m_slider->SetAvailablePos(100);
    m_slider->SetPos(kPtzDefaultSpeed);
    m_slider->setAccessibleName(m_labels[0]->text());
}

// Gives null for an id that is not in the table. resizeEvent uses the result unchecked, so every
// id it names needs an entry in kPtzButtons.
CImgButton* CPTZControlPage::Button(int id) const {
    for (const auto& button : m_buttons)
        if (GetDlgCtrlID(button.get()) == id) return button.get();
    return nullptr;
}

int CPTZControlPage::Speed() const { return m_slider->GetPos(); }

void CPTZControlPage::SetSpeed(int speed) { m_slider->SetPos(speed); }

// The speed returns to its default on each call, even for the same channel. The same channel keeps
// the record already saved, so changed domain fields under an unchanged channel are not picked up.
int CPTZControlPage::SetChannel(const ZPlayChannelInfo* channel) {
    m_slider->SetPos(kPtzDefaultSpeed);
    if (channel) {
        if (!IsSameCameraChannel(m_saved.channelId, channel->channelId)) m_saved = *channel;
    } else if (m_saved.channelId[0]) {
        m_saved = ZPlayChannelInfo{};
    }
    return 0;
}

int CPTZControlPage::SendPTZCommand(int command, int param) {
    // The channel is the selected window's; its domain and route are those of the saved channel.
    const std::string domainId = TextFromField(m_saved.domainId, sizeof m_saved.domainId);
    const std::string route = TextFromField(m_saved.domainRoute, sizeof m_saved.domainRoute);
    return m_requester.Run([&](IPTZCfg& ptz, const ZPlayChannelInfo& selected) {
        const std::string channelId = TextFromField(selected.channelId, sizeof selected.channelId);
        return ptz.ControlPTZCmd(channelId.c_str(), domainId.c_str(), route.c_str(), command, param);
    });
}

// Ids outside the table and buttons of another kind get 0 and send nothing. Of the handled
// notices, only a press is answered with IBN_TRACK_RELEASE.
LRESULT CPTZControlPage::OnButtonNotice(int id, UINT code) {
    const PtzButton* row = FindPtzButton(id);
    if (!row || row->kind != PtzButtonKind::Held) return 0;
    if (code == IBN_PRESSED) {
        // Pushed once however many presses arrive before a release, because the release pops only
        // one: two presses and one release still leave the cursor stack balanced.
        if (!m_waiting) QApplication::setOverrideCursor(Qt::WaitCursor);
        m_waiting = true;
        SendPTZCommand(row->command, Speed());
        return IBN_TRACK_RELEASE;
    }
    if (code == IBN_RELEASED) {
        // A press whose command failed is still followed by the stop.
        SendPTZCommand(kPtzStopCommand, 0);
        if (m_waiting) QApplication::restoreOverrideCursor();
        m_waiting = false;
    }
    return 0;
}

void CPTZControlPage::OnButtonClicked(int id) {
    const PtzButton* row = FindPtzButton(id);
    // A click from a Held button is ignored, since OnButtonNotice already sends its command and
    // stop.
    if (!row || row->kind != PtzButtonKind::Clicked) return;
    CWaitCursor wait;
    SendPTZCommand(row->command, Speed());
}

LRESULT CPTZControlPage::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NOTIFY && lParam) {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        // The result goes back to the sender, which is how a pressed button receives
        // IBN_TRACK_RELEASE.
        return OnButtonNotice(static_cast<int>(header->idFrom), header->code);
    }
    if (msg == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) OnButtonClicked(LOWORD(wParam));
    return 0;
}

void CPTZControlPage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), ToQColor(PtzPalette::kPageFace));
}

void CPTZControlPage::resizeEvent(QResizeEvent*) {
    const int cx = width();
    CImgButton* left = Button(2001);
    const int w = left->GetImageWidth(), h = left->GetImageHeight();
    // Three columns and two gaps of 10, centred. For a page 210 wide and buttons of 30, a is (210
    // - 90 - 20) / 2 = 50 and the columns start at 50, 90 and 130. Button 2001 supplies the size
    // for the whole pad, so its pictures are expected to match the others.
    const int a = (cx - 3 * w - 20) / 2;
    const int pad[3][3] = {{2147, 2185, 2150}, {2001, 2145, 2004}, {2149, 2146, 2152}};
    // With h 30 the rows start at 15, 55 and 95, again 10 apart.
    const int rows[3] = {15, h + 25, 2 * h + 35};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) Button(pad[r][c])->move(a + c * (w + 10), rows[r]);
    const int speedTop = rows[2] + h + 15;
    // The labels are as wide as their texts need (30 at least): the speed
    // label and the slider are centred together, and the lens rows leave
    // room for the widest of their labels between minus and plus.
    auto textWidth = [](const QLabel& label) { return label.fontMetrics().horizontalAdvance(label.text()) + 2; };
    const int labelHeight = std::max(13, m_labels[0]->fontMetrics().height());
    const int speedWidth = std::max(30, textWidth(*m_labels[0]));
    // With cx 210 and a label 30 wide this gives (210 - 30 - 5 - 105) / 2 = 35: the slider runs
    // from 70 to 175 and leaves 35 on the right as well.
    const int labelLeft = (cx - speedWidth - 5 - 105) / 2;
    m_labels[0]->setGeometry(labelLeft, speedTop, speedWidth, labelHeight);
    m_slider->setGeometry(labelLeft + speedWidth + 5, speedTop + 3, 105, std::max(m_slider->GetBkHeight(), 10));
    CImgButton* plus = Button(2016);
    const int p = plus->GetImageWidth(), pitch = plus->GetImageHeight() + 10;
    int lensWidth = 30;
    // All three lens rows share the widest label, which keeps their buttons in two straight
    // columns.
    for (int r = 1; r < 4; ++r) lensWidth = std::max(lensWidth, textWidth(*m_labels[r]));
    const int between = lensWidth + 20;  // minus to plus: the label with 10 pixels each side
    // For buttons 20 wide and a label of 30, between is 50 and x0 is (210 - 40 - 50) / 2 = 60. The
    // minus button covers 60 to 80, the label 90 to 120 and the plus button 130 to 150.
    const int x0 = (cx - 2 * p - between) / 2;
    const int rowIds[3][2] = {{2017, 2016}, {2019, 2018}, {2021, 2020}};
    for (int r = 0; r < 3; ++r) {
        const int top = speedTop + 28 + r * pitch;
        Button(rowIds[r][0])->move(x0, top);
        Button(rowIds[r][1])->move(x0 + p + between, top);
        // Row r takes label r + 1, because label 0 belongs to the speed slider. The label is
        // centred on the button's height.
        m_labels[r + 1]->setGeometry(x0 + p + 10, top + (plus->GetImageHeight() - labelHeight) / 2, lensWidth,
                                     labelHeight);
    }
    // These two buttons flank the first lens row, one pixel higher and 10 pixels outside it. In
    // the example above, 2014 ends at 50 and 2015 starts at 160.
    const int irisTop = speedTop + 28 - 1;
    Button(2014)->move(x0 - 10 - Button(2014)->GetImageWidth(), irisTop);
    Button(2015)->move(x0 + 2 * p + between + 10, irisTop);
}
