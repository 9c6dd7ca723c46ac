// The live view's PTZ dialog: opened from the bottom bar (3329) and the
// context menu, for a user with the PTZ right, bound to the selected window.
#include <QScreen>

#include "client/api/IZClientTable.h"
#include "common/StringUtil.h"
#include "device/config/ConfigRecords.h"
#include "language/TextTemplate.h"
#include "platform/ui/WindowHandle.h"
#include "platform/ui/WindowMessage.h"
#include "playwnd/IVideoPlayWnd.h"
#include "plugins/rtvideo/dialogs/CPTZControlExDlg.h"
#include "plugins/rtvideo/dialogs/SelectedWindowMessage.h"
#include "plugins/rtvideo/view/CZRTVideoView.h"
#include "plugins/rtvideo/view/LiveViewPrompts.h"

void CZRTVideoView::OpenPtzDialog() {
    if (!m_linkUp) return;
    if (!IsInSemicolonList(m_rights, kPtzRight)) {
        ShowMessageBox(this, Text("public", "p_right_control"), Text("public", "p_prompt"), kMessageStyleWarning);
        return;
    }
    if (m_ptzDialog && m_ptzDialog->IsClosed()) m_ptzDialog.reset();
    if (!m_ptzDialog) {
        QWidget* parent = m_fullScreen && m_playWidget ? m_playWidget.data() : this;
        m_ptzDialog = std::make_unique<CPTZControlExDlg>(m_playWnd, PtzSession{m_command, m_sessionId}, parent);
        m_ptzDialog->setWindowFlag(Qt::Tool);
        m_ptzDialog->SetMessageBox([this](const wchar_t* key) {
            // The full cruise set is a warning that names its limit; the rest are refusals of input.
            const bool full = std::wstring(key) == L"cruise_way_max";
            const std::wstring text =
                FillTemplate(Text("realtime", WideToUtf8(key).c_str()), {}, {full ? kMaxCruiseWays : 0});
            ShowMessageBox(m_ptzDialog.get(), text, Text("public", "p_prompt"),
                           full ? kMessageStyleWarning : kMessageStyleError);
        });
        m_ptzDialog->resize(220, 420);
        // At the bottom right of the view, just above the bottom bar.
        const QPoint corner = mapToGlobal(QPoint(width(), height() - m_bottomBar.height()));
        m_ptzDialog->move(corner.x() - m_ptzDialog->width(), corner.y() - m_ptzDialog->height());
    }
    ZPlayChannelInfo channel{};
    const int selected = m_playWnd ? m_playWnd->GetSelectedWindow() : -1;
    const bool bound = selected >= 0 && m_playWnd->GetChannelInfo(selected, &channel) == 0;
    m_ptzDialog->SetChannel(bound ? &channel : nullptr);
    m_ptzDialog->show();
    m_ptzDialog->raise();
    m_ptzDialog->activateWindow();
}

void CZRTVideoView::TellPtzDialogSelection(int index) {
    if (m_ptzDialog && !m_ptzDialog->IsClosed())
        PostMessage(WindowHandle(m_ptzDialog.get()), WM_SELECTED_WINDOW_CHANGED, static_cast<WPARAM>(index), 0);
}

void CZRTVideoView::StopPtzChannels() {
    if (!m_ptzDialog) return;
    m_ptzDialog->EnablePages(FALSE);
    m_ptzDialog->SetChannel(nullptr);
}

void CZRTVideoView::ShowPtzDialogs(intptr_t value) {
    if (value == kSysCommandMinimise || value == kSysCommandRestore || !m_ptzDialog || m_ptzDialog->IsClosed()) return;
    m_ptzDialog->setVisible(value != 0);
    if (QWidget* preset = m_ptzDialog->PresetWindowWidget()) preset->setVisible(value != 0);
}

void CZRTVideoView::EnablePtzDialogs(intptr_t value) {
    if (!m_ptzDialog) return;
    m_ptzDialog->setEnabled(value != 0);
    // The preset window only follows when it is switched off, or on for a PTZ channel.
    QWidget* preset = m_ptzDialog->PresetWindowWidget();
    if (preset && preset->isEnabled() != (value != 0) && (value == 0 || m_ptzDialog->PtzFlag() != 0))
        preset->setEnabled(value != 0);
}
