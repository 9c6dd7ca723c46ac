/*
 * Links one window of a play window to this dialog: the decoder also renders into the dialog, and
 * the rectangle chosen there becomes the digital zoom of the source window. The decoder is fetched
 * anew for each operation and released right after it. ReleaseWindow undoes the link but needs
 * m_playWnd and m_source to find the decoder, so Forget has to come after it.
 */
#include "plugins/rtvideo/view/CVideoZoomDlg.h"

#include "common/CWinMutexLock.h"
#include "controls/CAlphaWndCluster.h"
#include "platform/ui/DialogItems.h"
#include "platform/ui/WindowHandle.h"
#include "playctrl/IZevoPlayCtrl.h"
#include "playwnd/IVideoPlayWnd.h"

namespace {

// The window's decoder, released when it goes out of scope.
struct DecoderRef {
    explicit DecoderRef(IZevoPlayCtrl* decoder) : decoder(decoder) {}
    ~DecoderRef() {
        if (decoder != nullptr) decoder->Release();
    }
    DecoderRef(const DecoderRef&) = delete;
    DecoderRef& operator=(const DecoderRef&) = delete;
    IZevoPlayCtrl* decoder;
};
}  // namespace

CVideoZoomDlg::CVideoZoomDlg(QWidget* parent) : CCellZoomDlg(kTemplateId, parent) {}

CVideoZoomDlg::~CVideoZoomDlg() {
    ReleaseWindow();
    Forget();
}

void CVideoZoomDlg::AttachWindow(IVideoPlayWnd* playWnd, int index) {
    CWinMutexLock lock(m_mutex);
    // ReleaseWindow takes m_mutex again while it is held here, so the mutex must let its owning
    // thread enter twice.
    if (m_source != nullptr) ReleaseWindow();
    m_playWnd = playWnd;
    m_source = playWnd != nullptr ? playWnd->GetVideoHwnd(index) : nullptr;
    DecoderRef decoder(m_source != nullptr ? playWnd->GetDecoderByHwnd(m_source) : nullptr);
    // Starts with a size of 0, so a decoder that fills in nothing counts as having no picture.
    ZVideoInfo info{0, 0, -1};
    if (decoder.decoder != nullptr) decoder.decoder->GetVideoInfo(&info, m_source);
    if (decoder.decoder == nullptr || info.width < 1 || info.height < 1) {
        // No picture yet: nothing to zoom into.
        Forget();
        hide();
        return;
    }
    decoder.decoder->SetPlayRender(RenderWindow(), m_source);
    StartDrawing(info.width, info.height);
}

void CVideoZoomDlg::ReleaseWindow() {
    CWinMutexLock lock(m_mutex);
    if (m_playWnd != nullptr && m_source != nullptr) {
        DecoderRef decoder(m_playWnd->GetDecoderByHwnd(m_source));
        if (decoder.decoder != nullptr) {
            decoder.decoder->ClosePlayRender(RenderWindow());
            // The null rectangle takes the zoom off the source window.
            decoder.decoder->SetDigitalZoom(m_source, nullptr);
        }
    }
    m_editor->ClearAreas();
}

void CVideoZoomDlg::Forget() {
    m_playWnd = nullptr;
    m_source = nullptr;
}

void CVideoZoomDlg::ZoomTo(RECT* source) {
    CWinMutexLock lock(m_mutex);
    if (m_playWnd == nullptr || m_source == nullptr) return;
    DecoderRef decoder(m_playWnd->GetDecoderByHwnd(m_source));
    if (decoder.decoder != nullptr) decoder.decoder->SetDigitalZoom(m_source, source);
}

void CVideoZoomDlg::OnCancel() {
    ReleaseWindow();
    Forget();
    hide();
}

// Unlike OnCancel, this only forgets the window and hides, without any call to the decoder.
void CVideoZoomDlg::DropCell() {
    Forget();
    hide();
}
