/*
 * Keeps one PTZ dialog for the live view and points it at the selected window's channel. Open()
 * checks the link and the right, replaces a dialog that was closed, then binds and shows it.
 * Afterwards the view reports changes: a new selection is posted to the dialog, stopped windows
 * take its channel away, and visibility and enabled state are passed on to it and its preset
 * window.
 */
#include "plugins/rtvideo/view/CLivePtzDialog.h"

#include "common/StringUtil.h"
#include "device/config/ConfigRecords.h"
#include "language/TextTemplate.h"
#include "platform/ui/WindowConstants.h"
#include "platform/ui/WindowHandle.h"
#include "platform/ui/WindowMessage.h"
#include "playwnd/IVideoPlayWnd.h"
#include "plugins/api/IZClientTable.h"
#include "plugins/api/UserRights.h"
#include "plugins/rtvideo/dialogs/CPTZControlExDlg.h"
#include "plugins/rtvideo/dialogs/SelectedWindowMessage.h"
#include "plugins/rtvideo/view/ILivePtzView.h"
#include "plugins/rtvideo/view/LiveRights.h"

CLivePtzDialog::CLivePtzDialog(ILivePtzView& view) : m_view(view) {}

CLivePtzDialog::~CLivePtzDialog() = default;

void CLivePtzDialog::Open() {
    if (!m_view.IsLinkUp()) return;
    if (!RequireRight(m_view, m_view, kRightPtz, m_view.ViewWidget())) return;
    IVideoPlayWnd* playWnd = m_view.PlayWnd();
    // A closed dialog is not reused. The new one gets the command channel and session id of this
    // moment, while a dialog still open keeps those it was made with.
    if (m_dialog && m_dialog->IsClosed()) m_dialog.reset();
    if (!m_dialog) {
        m_dialog = std::make_unique<CPTZControlExDlg>(playWnd, PtzSession{m_view.CommandChannel(), m_view.SessionId()},
                                                      m_view.DialogParent());
        m_dialog->setWindowFlag(Qt::Tool);
        m_dialog->SetMessageBox([this](const wchar_t* key) {
            // The full cruise set is a warning that names its limit; the rest are refusals of input.
            const bool full = std::wstring(key) == L"cruise_way_max";
            const std::wstring text =
                FillTemplate(m_view.Text("realtime", WideToUtf8(key).c_str()), {}, {full ? kMaxCruiseWays : 0});
            m_view.ShowMessageBox(m_dialog.get(), text, m_view.Text("public", "p_prompt"),
                                  full ? MB_ICONEXCLAMATION : MB_ICONHAND);
        });
        m_dialog->resize(220, 420);
        // At the bottom right of the view, just above the bottom bar.
        const QPoint corner = m_view.BottomRightAboveBar();
        // The size set above is taken off the corner: (1000, 800) gives a top left of (780, 380).
        // A dialog still open is not moved again.
        m_dialog->move(corner.x() - m_dialog->width(), corner.y() - m_dialog->height());
    }
    ZPlayChannelInfo channel{};
    const int selected = playWnd ? playWnd->GetSelectedWindow() : -1;
    const bool bound = selected >= 0 && playWnd->GetChannelInfo(selected, &channel) == 0;
    // Also runs for a dialog that is already open, so a null channel replaces the old binding when
    // no window is selected or the selected one has no channel.
    m_dialog->SetChannel(bound ? &channel : nullptr);
    m_dialog->show();
    m_dialog->raise();
    m_dialog->activateWindow();
}

void CLivePtzDialog::TellSelection(int index) {
    if (m_dialog && !m_dialog->IsClosed())
        PostMessage(WindowHandle(m_dialog.get()), WM_SELECTED_WINDOW_CHANGED, static_cast<WPARAM>(index), 0);
}

void CLivePtzDialog::StopChannels() {
    if (!m_dialog) return;
    // The dialog itself stays, with its pages off, until a later call binds it again.
    m_dialog->EnablePages(FALSE);
    m_dialog->SetChannel(nullptr);
}

void CLivePtzDialog::Cancel() {
    if (m_dialog && !m_dialog->IsClosed()) m_dialog->OnCancel();
}

void CLivePtzDialog::Show(intptr_t value) {
    // The minimise and restore codes come in the same parameter as the flag and must not be read
    // as one. Of the other values, 0 hides and the rest show.
    if (value == kSysCommandMinimise || value == kSysCommandRestore || !m_dialog || m_dialog->IsClosed()) return;
    m_dialog->setVisible(value != 0);
    if (QWidget* preset = m_dialog->PresetWindowWidget()) preset->setVisible(value != 0);
}

void CLivePtzDialog::Enable(intptr_t value) {
    if (!m_dialog) return;
    m_dialog->setEnabled(value != 0);
    // The preset window only follows when it is switched off, or on for a PTZ channel.
    QWidget* preset = m_dialog->PresetWindowWidget();
    // With value 1 and PtzFlag() 0 a disabled preset window stays disabled; with value 0 an
    // enabled one is switched off whatever the flag.
    if (preset && preset->isEnabled() != (value != 0) && (value == 0 || m_dialog->PtzFlag() != 0))
        preset->setEnabled(value != 0);
}

void CLivePtzDialog::Close() { m_dialog.reset(); }
