/*
 * Forwards the cell calls to the play window. After Forget has cleared the pointer they do
 * nothing, and VideoWindow gives null. An empty prompt or caption is passed on as null, not as an
 * empty string.
 */
#include "plugins/hisvideo/view/PlayWndCells.h"

#include "playwnd/IVideoPlayWnd.h"

HWND PlayWndCells::VideoWindow(int index) { return m_playWnd ? m_playWnd->GetVideoHwnd(index) : nullptr; }

void PlayWndCells::ResetSlider(int index) {
    if (!m_playWnd) return;
    m_playWnd->SetWndSliderRange(index, 0, 1000);
    m_playWnd->SetWndSliderStep(index, -1);
    m_playWnd->SetWndSliderPos(index, 0);
    m_playWnd->SetWndSliderLimit(index, 0);
}

void PlayWndCells::SetPrompt(int index, const std::string& text) {
    if (m_playWnd) m_playWnd->SetWndPromptText(index, text.empty() ? nullptr : text.c_str());
}

void PlayWndCells::SetCaption(int index, const std::string& text) {
    if (m_playWnd) m_playWnd->SetWndCaption(index, text.empty() ? nullptr : text.c_str());
}
