#include "plugins/rtvideo/view/CVideoZoomDlg.h"

#include <memory>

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

CVideoZoomDlg::CVideoZoomDlg(QWidget* parent) : CZoomEditorDlg(kTemplateId, parent) {}

CVideoZoomDlg::~CVideoZoomDlg() {
    ReleaseWindow();
    Forget();
}

void CVideoZoomDlg::AttachWindow(IVideoPlayWnd* playWnd, int index) {
    CWinMutexLock lock(m_mutex);
    if (m_video != nullptr) ReleaseWindow();
    m_playWnd = playWnd;
    m_video = playWnd != nullptr ? playWnd->GetVideoHwnd(index) : nullptr;
    DecoderRef decoder(m_video != nullptr ? playWnd->GetDecoderByHwnd(m_video) : nullptr);
    ZVideoInfo info{0, 0, -1};
    if (decoder.decoder != nullptr) decoder.decoder->GetVideoInfo(&info, m_video);
    if (decoder.decoder == nullptr || info.width < 1 || info.height < 1) {
        // No picture yet: nothing to zoom into.
        Forget();
        hide();
        return;
    }
    decoder.decoder->SetPlayRender(RenderWindow(), m_video);
    m_editor->SetReferenceSize(info.width, info.height);
    if (m_editor->GetAreaCount() < m_editor->GetMaxAreas()) m_editor->SetDrawingArmed(true);
}

void CVideoZoomDlg::ReleaseWindow() {
    CWinMutexLock lock(m_mutex);
    if (m_playWnd != nullptr && m_video != nullptr) {
        DecoderRef decoder(m_playWnd->GetDecoderByHwnd(m_video));
        if (decoder.decoder != nullptr) {
            decoder.decoder->ClosePlayRender(RenderWindow());
            decoder.decoder->SetDigitalZoom(m_video, nullptr);
        }
    }
    m_editor->ClearAreas();
}

void CVideoZoomDlg::Forget() {
    m_playWnd = nullptr;
    m_video = nullptr;
}

void CVideoZoomDlg::ZoomTo(const RECT* source) {
    CWinMutexLock lock(m_mutex);
    if (m_playWnd == nullptr || m_video == nullptr) return;
    DecoderRef decoder(m_playWnd->GetDecoderByHwnd(m_video));
    if (decoder.decoder != nullptr) decoder.decoder->SetDigitalZoom(m_video, source);
}

void CVideoZoomDlg::OnCancel() {
    ReleaseWindow();
    Forget();
    hide();
}

LRESULT CVideoZoomDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_AREA_CHANGED) {
        // The rectangle is ours to free.
        std::unique_ptr<RECT> area(reinterpret_cast<RECT*>(lParam));
        if (wParam == 1 || area) ZoomTo(wParam == 1 ? nullptr : area.get());
        return area || wParam == 1 ? 0 : 1;
    }
    if (msg == WM_PLAY_RENDER_CLOSED) {
        CWinMutexLock lock(m_mutex);
        if (lParam != 0 && m_video != nullptr) {
            m_video = reinterpret_cast<HWND>(lParam);  // the cells swapped: follow the picture
        } else {
            m_editor->ClearAreas();
            Forget();
            hide();
        }
        return 0;
    }
    return CZoomEditorDlg::WindowProc(msg, wParam, lParam);
}
