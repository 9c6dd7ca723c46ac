/*
 * Hosts two PTZ pages in one area, one visible at a time, and opens a third as a separate window
 * that follows the dialog when it moves. A selected window's channel record passes through
 * SetChannel, which sets the enabled state from its ptz field and then decides whether the pages
 * get the record. The preset window is created on first use, so m_ptzFlag and m_messageBox are
 * kept to bring it up to date at that point. Cancelling clears the pages and marks the dialog
 * closed, but only hides it.
 */
#include "plugins/rtvideo/dialogs/CPTZControlExDlg.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include "language/IZLanguage.h"
#include "palette/PtzPalette.h"
#include "platform/ui/DialogItems.h"
#include "platform/ui/UiLook.h"
#include "playwnd/IVideoPlayWnd.h"
#include "plugins/rtvideo/dialogs/CPTZControlPage.h"
#include "plugins/rtvideo/dialogs/CPTZPresetExPage.h"
#include "plugins/rtvideo/dialogs/CPTZPresetPage.h"
#include "plugins/rtvideo/dialogs/SelectedWindowMessage.h"

namespace {

constexpr const char* kTabPicture = "realtime\\cu_ptz_page.jpg";
constexpr const char* kShownTabPicture = "realtime\\cu_sel_ptz_page.jpg";

// Both picture arguments are the same, so a tab's picture tells only which page is shown.
void LookShown(CImgButton& tab, bool shown) {
    if (shown) {
        tab.SetImages(kShownTabPicture, kShownTabPicture);
        tab.SetTextColors(PtzPalette::kTabShownText, PtzPalette::kTabShownText);
    } else {
        tab.SetImages(kTabPicture, kTabPicture);
        tab.SetTextColors(PtzPalette::kTabHiddenText, PtzPalette::kTabShownText);
    }
}

// Null is accepted because EnablePages also passes the preset window, which may not have been
// created.
void EnableIfDifferent(QWidget* widget, bool enable) {
    if (widget && widget->isEnabled() != enable) widget->setEnabled(enable);
}

}  // namespace

CPTZControlExDlg::CPTZControlExDlg(IVideoPlayWnd* playWnd, PtzSession session, QWidget* parent)
    : CZPublicDlg(kPtzDialogId, parent), m_language(ZevoCreateLanguage()), m_playWnd(playWnd), m_session(session) {
    setObjectName(QStringLiteral("PTZControl"));
    m_control = std::make_unique<CPTZControlPage>(m_language, playWnd, session, this);
    m_cruise = std::make_unique<CPTZPresetPage>(m_language, playWnd, session, this);
    // Matches the initial m_cruiseShown of false; ShowTab returns early on an equal value, so the
    // two have to agree from the start.
    m_cruise->hide();
    auto text = [this](const wchar_t* key) {
        return QString::fromStdWString(m_language ? m_language->GetText(L"realtime", key) : std::wstring(key));
    };
    // The entries hold references to the members, so the loop below fills m_controlTab,
    // m_presetButton and m_cruiseTab themselves.
    const struct {
        std::unique_ptr<CImgButton>& button;
        int id;
        const wchar_t* key;
    } buttons[] = {{m_controlTab, kPtzControlTabId, L"PTZ_control"},
                   {m_presetButton, kPtzPresetButtonId, L"PTZ_pre_point"},
                   {m_cruiseTab, kPtzCruiseTabId, L"ptz_cruise"}};
    for (const auto& made : buttons) {
        made.button = std::make_unique<CImgButton>(12, this);
        SetDlgCtrlID(made.button.get(), made.id);
        made.button->setText(text(made.key));
        made.button->setAccessibleName(made.button->text());
    }
    m_presetButton->SetImages("realtime\\cu_wall_btn.jpg", "realtime\\cu_wall_sel_btn.jpg", 0, 0, false);
    LookShown(*m_controlTab, true);
    LookShown(*m_cruiseTab, false);
    SetCaptionText(text(L"ptz_ctrl"));
}

// The pages hold the language pointer, so they are destroyed before it is released; the members'
// own destruction would come too late.
CPTZControlExDlg::~CPTZControlExDlg() {
    m_preset.reset();
    m_cruise.reset();
    m_control.reset();
    if (m_language) m_language->Release();
}

bool CPTZControlExDlg::OnInitDialog() {
    CZPublicDlg::OnInitDialog();
    OkButton().hide();
    CancelButton().hide();
    return true;
}

void CPTZControlExDlg::ShowTab(bool cruise) {
    if (m_cruiseShown == cruise) return;
    m_cruiseShown = cruise;
    m_control->setVisible(!cruise);
    m_cruise->setVisible(cruise);
    LookShown(*m_controlTab, !cruise);
    LookShown(*m_cruiseTab, cruise);
}

void CPTZControlExDlg::OpenPresetWindow() {
    if (!m_preset) {
        // A window of its own beside the dialog, owned by it.
        m_preset = std::make_unique<CPTZPresetExPage>(m_language, m_playWnd, m_session, this);
        // The flag makes the child a top-level window that still belongs to the dialog. It is set
        // before show() because changing window flags hides a widget.
        m_preset->setWindowFlag(Qt::Tool);
        // EnablePages skipped this window while it did not exist, so the current state is applied
        // here.
        m_preset->setEnabled(m_ptzFlag != 0);
        if (m_messageBox) m_preset->SetMessageBox(m_messageBox);
    }
    // Shown before it is placed: PlacePresetWindow ignores a hidden window.
    m_preset->show();
    PlacePresetWindow();
}

// Prefers the right side with one pixel between the windows, else the left. QRect::right() is left
// + width - 1: a dialog at x 700, 200 wide, has right() 899, so the window would start at 901. On
// a work area ending at 1000, 900 + 200 does not fit, and it moves to 700 - 1 - 200 = 499.
QRect CPTZControlExDlg::PresetWindowRect(const QRect& dialog, const QRect& workArea) {
    QRect placed(dialog.right() + 2, dialog.top(), dialog.width(), dialog.height());
    if (workArea.right() + 1 < dialog.right() + 1 + dialog.width()) placed.moveLeft(dialog.left() - 1 - dialog.width());
    if (placed.top() < 0) placed.moveTop(0);
    // For a work area 1000 high, a window 300 high at y 800 would end at 1100 and is moved up to
    // 700.
    if (placed.bottom() + 1 > workArea.height()) placed.moveTop(workArea.height() - placed.height());
    return placed;
}

void CPTZControlExDlg::PlacePresetWindow() {
    if (!m_preset || !m_preset->isVisible()) return;
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    // With no screen to ask, a 65536 pixel square stands in as the work area.
    const QRect workArea = screen ? screen->availableGeometry() : QRect(0, 0, 1 << 16, 1 << 16);
    m_preset->setGeometry(PresetWindowRect(frameGeometry(), workArea));
}

void CPTZControlExDlg::moveEvent(QMoveEvent* event) {
    CZPublicDlg::moveEvent(event);
    PlacePresetWindow();
}

// Null, or a record with an empty id, disables the pages and is still passed on, so they drop
// their channel. Every path returns 0.
int CPTZControlExDlg::SetChannel(const ZPlayChannelInfo* channel) {
    m_ptzFlag = channel ? channel->ptz : 0;
    EnablePages(m_ptzFlag != 0);
    // A channel without PTZ keeps the pages' channel, disabled.
    if (m_ptzFlag == 0 && channel && channel->channelId[0]) return 0;
    m_control->SetChannel(channel);
    m_cruise->SetChannel(channel);
    if (m_preset) m_preset->SetChannel(channel);
    return 0;
}

void CPTZControlExDlg::EnablePages(BOOL enable) {
    const bool on = enable != 0;
    for (QWidget* widget : std::initializer_list<QWidget*>{m_control.get(), m_cruise.get(), m_controlTab.get(),
                                                           m_presetButton.get(), m_cruiseTab.get(), m_preset.get()})
        EnableIfDifferent(widget, on);
}

// The record starts zeroed, so if nothing fills it SetChannel sees ptz 0 and an empty id, the same
// as no channel.
void CPTZControlExDlg::SelectWindow(int index) {
    ZPlayChannelInfo channel{};
    if (m_playWnd) m_playWnd->GetChannelInfo(index, &channel);
    SetChannel(&channel);
}

void CPTZControlExDlg::OnCancel() {
    m_ptzFlag = 0;
    EnablePages(FALSE);
    m_control->SetChannel(nullptr);
    m_cruise->SetChannel(nullptr);
    if (m_preset) {
        m_preset->SetChannel(nullptr);
        m_preset->hide();
    }
    // Set for the owner, which reads it through IsClosed; nothing here sets it back to false.
    m_closed = true;
    hide();
}

LRESULT CPTZControlExDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_SELECTED_WINDOW_CHANGED) {
        SelectWindow(static_cast<int>(wParam));
        return 0;
    }
    // Only clicks on the three buttons are handled here; other ids and notification codes go on to
    // the base class.
    if (msg == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case kPtzControlTabId:
            ShowTab(false);
            return 0;
        case kPtzCruiseTabId:
            ShowTab(true);
            return 0;
        case kPtzPresetButtonId:
            OpenPresetWindow();
            return 0;
        default:
            break;
        }
    }
    return CZPublicDlg::WindowProc(msg, wParam, lParam);
}

void CPTZControlExDlg::paintEvent(QPaintEvent* event) {
    CZPublicDlg::paintEvent(event);
    QPainter painter(this);
    painter.fillRect(GetClientArea(), ToQColor(PtzPalette::kDialogFace));
}

void CPTZControlExDlg::resizeEvent(QResizeEvent* event) {
    CZPublicDlg::resizeEvent(event);
    const QRect area = GetClientArea();
    const QPoint o = area.topLeft();
    const int cx = area.width(), cy = area.height();
    const int tabHeight = m_controlTab->GetImageHeight();
    m_controlTab->move(o.x() + 3, o.y() + 3);
    m_cruiseTab->move(o.x() + m_controlTab->width() + 6, o.y() + 3);
    // The pages start right below the tabs and end where the preset button begins. With cy 400 and
    // tabs 24 high they run from 27 for 350 pixels to 377, which is cy - 23; the 20 pixel button
    // then leaves 3 below it.
    const QRect pages(o.x() + 3, o.y() + tabHeight + 3, cx - 6, cy - tabHeight - 26);
    m_control->setGeometry(pages);
    m_cruise->setGeometry(pages);
    m_presetButton->setGeometry(o.x() + 3, o.y() + cy - 23, cx - 6, 20);
}

// Kept as well as passed on, so that a preset window opened later gets it too. The control page
// takes no message function.
void CPTZControlExDlg::SetMessageBox(std::function<void(const wchar_t* key)> show) {
    m_messageBox = std::move(show);
    m_cruise->SetMessageBox(m_messageBox);
    if (m_preset) m_preset->SetMessageBox(m_messageBox);
}

// Null until the preset window is first opened. Defined here because the conversion to QWidget*
// needs the complete page type.
QWidget* CPTZControlExDlg::PresetWindowWidget() const { return m_preset.get(); }
