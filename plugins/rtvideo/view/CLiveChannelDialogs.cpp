/*
 * Manages two dialogs that are made on demand, kept for reuse and destroyed together. The zoom
 * dialog opens only while the window's decoder is borrowed, and its state is then read back
 * through GetZoomState, on which GetDigitalZoom is built. The information dialog is filled afresh
 * from the play window at each showing. After Close or Drop the next use makes new dialogs, with
 * whatever parent the view names then.
 */
#include "plugins/rtvideo/view/CLiveChannelDialogs.h"

#include <QGuiApplication>
#include <QScreen>

#include "controls/CAlphaWndCluster.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/WindowHandle.h"
#include "playwnd/IVideoPlayWnd.h"
#include "plugins/api/IZClientTable.h"
#include "plugins/rtvideo/view/CVideoPosDlg.h"
#include "plugins/rtvideo/view/CVideoZoomDlg.h"
#include "plugins/rtvideo/view/ILiveChannelDialogsView.h"

namespace {

// Centres a top-level dialog on the screen it is on.
void CentreOnScreen(QWidget& dialog) {
    QScreen* screen = dialog.screen() != nullptr ? dialog.screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    const QRect area = screen->availableGeometry();
    // A 400 by 300 dialog on an area centred at (960, 520) moves to (760, 370).
    dialog.move(area.center() - QPoint(dialog.width() / 2, dialog.height() / 2));
}

}  // namespace

CLiveChannelDialogs::CLiveChannelDialogs(ILiveChannelDialogsView& view) : m_view(view) {}

CLiveChannelDialogs::~CLiveChannelDialogs() = default;

int CLiveChannelDialogs::OpenDigitalZoom(int index) {
    CWaitCursor wait;
    return m_view.WithDecoder(
               index,
               [&](IZevoPlayCtrl&, HWND) {
                   // Centred only when it is made, so a reopened dialog keeps the place the
                   // operator gave it. Every call attaches it to the window asked for.
                   if (!m_zoomDlg) {
                       m_zoomDlg = std::make_unique<CVideoZoomDlg>(m_view.DialogParent());
                       m_zoomDlg->setToolTip(QString::fromStdWString(m_view.Text("realtime", "zoomtip")));
                       CentreOnScreen(*m_zoomDlg);
                   }
                   m_zoomDlg->show();
                   m_zoomDlg->AttachWindow(m_view.PlayWnd(), index);
               })
               ? 1
               : 0;
}

int CLiveChannelDialogs::ShowChannelInfo(int index, int flag) {
    ZPlayChannelInfo info{};
    std::string text1, text2;
    IVideoPlayWnd* playWnd = m_view.PlayWnd();
    // Channel and texts must both be readable before the flag is looked at, so locating the
    // channel in the tree fails with 0 under the same conditions as the dialog.
    if (!playWnd || playWnd->GetChannelInfo(index, &info) != 0 || playWnd->GetWndTexts(index, &text1, &text2) != 0)
        return 0;
    if (flag == 1) {
        m_view.LocateChannelOf(index);
        return 1;
    }
    if (!m_posDlg) {
        m_posDlg = std::make_unique<CVideoPosDlg>(m_view.Language(), m_view.DialogParent());
        m_posDlg->SetButtonTexts(QString::fromStdWString(m_view.Text("public", "p_OK")),
                                 QString::fromStdWString(m_view.Text("public", "p_cancel")));
    }
    m_posDlg->SetChannelInfo(info, text1, text2);
    m_posDlg->show();
    // Follows show, when the size used for centring is settled, and is repeated at every showing,
    // unlike the zoom dialog's.
    CentreOnScreen(*m_posDlg);
    return 1;
}

int CLiveChannelDialogs::GetZoomState(HWND* window, int* count, HWND* render, RECT* areas) {
    // An existing dialog is not enough: it must be visible and zooming. On 0 only the window is
    // written, as null; count and render keep the caller's values.
    if (!m_zoomDlg || !m_zoomDlg->isVisible() || !m_zoomDlg->IsZooming()) {
        if (window) *window = nullptr;
        return 0;
    }
    if (window) *window = WindowHandle(m_zoomDlg.get());
    if (render) *render = m_zoomDlg->RenderWindow();
    // The count goes in as the room in areas and comes out as the editor's answer; without an
    // areas array it becomes 0.
    if (count) *count = areas ? m_zoomDlg->Editor()->GetAreas(areas, *count) : 0;
    return 1;
}

bool CLiveChannelDialogs::GetDigitalZoom(HWND* render, RECT* area) {
    RECT first{0, 0, 0, 0};
    // Room for one area, so the editor is asked for no more than the first.
    int count = 1;
    if (!GetZoomState(nullptr, &count, render, &first)) return false;
    if (area) *area = first;
    return true;
}

void CLiveChannelDialogs::OnTableVisibility(intptr_t value) {
    // The zoom dialog shows again only while it zooms a window.
    if (m_zoomDlg) m_zoomDlg->setVisible(value != 0 && m_zoomDlg->IsZooming());
    // A closed information dialog must not come back with the table.
    if (m_posDlg && value == 0) m_posDlg->hide();
}

void CLiveChannelDialogs::Close() {
    if (m_zoomDlg) m_zoomDlg->OnCancel();
    m_zoomDlg.reset();
    m_posDlg.reset();
}

void CLiveChannelDialogs::Drop() {
    m_zoomDlg.reset();
    m_posDlg.reset();
}
