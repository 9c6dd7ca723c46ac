/*
 * Opens, places and rebinds the picture-parameter dialog for the window selected in the live view.
 * Open() rebuilds m_binding from scratch and hands over to Show(), which makes the dialog on first
 * use, shows it and binds it to that record. Later changes of selection reach a visible dialog
 * through TellSelection(). Unbind() clears the record without touching the dialog, Cancel() works
 * on the dialog without touching the record, and Close() destroys the dialog.
 */
#include "plugins/rtvideo/view/CLivePictureDialog.h"

#include "common/GuIdField.h"
#include "common/StringUtil.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/WindowHandle.h"
#include "platform/ui/WindowMessage.h"
#include "playwnd/IVideoPlayWnd.h"
#include "plugins/api/UserRights.h"
#include "plugins/rtvideo/dialogs/CImageParamDlg.h"
#include "plugins/rtvideo/organ/COrganDevDlg.h"
#include "plugins/rtvideo/view/ILivePictureView.h"

CLivePictureDialog::CLivePictureDialog(ILivePictureView& view) : m_view(view) {}

CLivePictureDialog::~CLivePictureDialog() = default;

void CLivePictureDialog::Open() {
    COrganDevDlg* panel = m_view.Panel();
    if (!m_view.IsLinkUp() || !panel) return;
    if (!panel->CheckRight(kRightDeviceParameters)) return;
    // Bound to the selected window's channel, or to none when no window
    // plays; the capability record only when the device gives it.
    m_binding = Binding();
    IVideoPlayWnd* playWnd = m_view.PlayWnd();
    const int selected = m_view.GetViewSelectedWindow();
    // GetChannelInfo reports success with 0. On this path bound and hasAbility are both still
    // false, so Show() binds the dialog to two null pointers.
    if (!playWnd || selected < 0 || playWnd->GetChannelInfo(selected, &m_binding.channel) != 0) {
        Show();
        return;
    }
    m_binding.bound = true;
    const std::string channelId = TextFromField(m_binding.channel.channelId, sizeof(m_binding.channel.channelId));
    const int channelNumber = StrToInt(GetGuIdField(channelId, 5));
    CWaitCursor wait;
    // Here nonzero means success, the reverse of GetChannelInfo. A device that gives no record
    // still gets its dialog, bound to the channel alone.
    m_binding.hasAbility = panel->GetDeviceAbility(&m_binding.channel, channelNumber, &m_binding.ability) != 0;
    Show();
}

void CLivePictureDialog::Show() {
    if (!m_dialog) {
        PictureDialogLinks links;
        // The links ask the view at each call, because the dialog is kept between openings and the
        // session, panel or play window may differ by then.
        links.command = [this] { return m_view.CommandChannel(); };
        links.sessionId = [this] { return m_view.SessionId(); };
        links.selectedWindow = [this] { return m_view.GetViewSelectedWindow(); };
        links.channelOf = [this](int index, ZPlayChannelInfo* out) {
            IVideoPlayWnd* playWnd = m_view.PlayWnd();
            return index >= 0 && playWnd && playWnd->GetChannelInfo(index, out) == 0;
        };
        links.ability = [this](const ZPlayChannelInfo& channel, int number, DeviceAbilityRecord* out) {
            COrganDevDlg* panel = m_view.Panel();
            return panel && panel->GetDeviceAbility(&channel, number, out) != 0;
        };
        links.toolTip = [this] { return m_view.GetToolTip(); };
        m_dialog = std::make_unique<CImageParamDlg>(std::move(links), m_view.Language(), m_view.ViewWidget());
        m_dialog->setWindowFlag(Qt::Window);
    }
    // Placed before it shows, so its window appears where it stays (no jump
    // an assistive tool could read in between); shown before its sliders are
    // bound, so they exist; placed again in case showing changed its size.
    const QPoint corner = m_view.BottomRightAboveBar();
    // Qt moves a widget by its top left corner, so the size, read anew at each call, is taken off
    // the bottom right one: (1200, 700) and a 300 by 400 dialog give (900, 300).
    const auto place = [&] { m_dialog->move(corner - QPoint(m_dialog->width(), m_dialog->height())); };
    place();
    m_dialog->show();
    place();
    m_dialog->BindChannel(m_binding.bound ? &m_binding.channel : nullptr,
                          m_binding.hasAbility ? &m_binding.ability : nullptr);
    m_dialog->raise();
    m_dialog->activateWindow();
}

void CLivePictureDialog::TellSelection(int index) {
    if (!m_dialog || !m_dialog->isVisible()) return;
    // A negative index unbinds at once. A real one is posted, so this returns before the dialog
    // handles it.
    if (index < 0)
        m_dialog->BindChannel(nullptr, nullptr);
    else
        PostMessage(WindowHandle(m_dialog.get()), WM_SELECTED_WINDOW_CHANGED, static_cast<WPARAM>(index), 0);
}

void CLivePictureDialog::Unbind() { m_binding = Binding(); }

void CLivePictureDialog::Cancel() {
    if (m_dialog && m_dialog->isVisible()) m_dialog->OnCancel();
}

void CLivePictureDialog::Close() { m_dialog.reset(); }
