/*
 * Attaching asks the session for its picture size, turns on rendering into the editor's window and
 * arms drawing; detaching turns that rendering off and resets the zoom. Render and zoom codes go
 * only to a session that reports a decoder. The handlers that take the mutex can call Detach,
 * which takes it again, because it is recursive.
 */
#include "plugins/hisvideo/view/CVideoZoomDlg.h"

#include "common/CWinMutexLock.h"
#include "controls/CAlphaWndCluster.h"
#include "platform/ui/DialogItems.h"
#include "platform/ui/WindowHandle.h"
#include "playctrl/IZevoPlayCtrl.h"
#include "plugins/hisvideo/engine/IFileCodec.h"

CVideoZoomDlg::CVideoZoomDlg(QWidget* parent) : CCellZoomDlg(kTemplateId, parent) {}

CVideoZoomDlg::~CVideoZoomDlg() { Detach(); }

bool CVideoZoomDlg::Decoding() const { return m_session && m_session->Control(kControlHasDecoder, 0, nullptr) != 0; }

void CVideoZoomDlg::Open() {
    m_open = true;
    show();
}

void CVideoZoomDlg::Close() {
    m_open = false;
    hide();
}

void CVideoZoomDlg::AttachSession(IFileCodec* session, HWND source) {
    CWinMutexLock lock(m_mutex);
    Detach();
    m_session = session;
    m_source = source;
    if (!m_session || !m_source || !Decoding()) return;
    ZVideoInfo info{0, 0, -1};
    m_session->Control(kControlVideoInfo, 0, &info);
    m_session->Control(kControlPlayRender, 1, RenderWindow());
    StartDrawing(info.width, info.height);
}

// The old session must still exist here, because it is called before the pointers are cleared.
// Detaching twice is harmless.
void CVideoZoomDlg::Detach() {
    CWinMutexLock lock(m_mutex);
    if (m_session && m_source && Decoding()) {
        m_session->Control(kControlPlayRender, 0, RenderWindow());
        m_session->Control(kControlDigitalZoom, 0, nullptr);
        m_editor->ClearAreas();
    }
    m_session = nullptr;
    m_source = nullptr;
}

void CVideoZoomDlg::OnSessionEnding(IFileCodec* session) {
    CWinMutexLock lock(m_mutex);
    // Without the null test, a null session would match the detached state and close the window.
    if (!session || session != m_session) return;
    Detach();
    m_editor->ClearAreas();
    Close();
}

void CVideoZoomDlg::OnCancel() {
    if (m_source) Detach();
    Close();
}

void CVideoZoomDlg::ZoomTo(RECT* area) {
    CWinMutexLock lock(m_mutex);
    if (m_source && Decoding()) m_session->Control(kControlDigitalZoom, 0, area);
}

// Sends the session nothing, since the decoder has already dropped the render window.
void CVideoZoomDlg::DropCell() {
    m_session = nullptr;
    m_source = nullptr;
    Close();
}
