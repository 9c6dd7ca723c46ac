#pragma once
// The play registry's view of the cells: the view's play window.
#include "plugins/hisvideo/engine/IRecordCells.h"

class IVideoPlayWnd;

class PlayWndCells : public IRecordCells {
public:
    explicit PlayWndCells(IVideoPlayWnd* playWnd) : m_playWnd(playWnd) {}
    void Forget() { m_playWnd = nullptr; }

    HWND VideoWindow(int index) override;
    void ResetSlider(int index) override;
    void SetPrompt(int index, const std::string& text) override;
    void SetCaption(int index, const std::string& text) override;

private:
    IVideoPlayWnd* m_playWnd;
};
