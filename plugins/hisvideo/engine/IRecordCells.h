#pragma once
// What the play registry does to the cells of the view's play window: find a
// cell's video window, reset its slider, set its prompt and caption. The view
// implements it over its IVideoPlayWnd (PlayWndCells); tests give their own.
#include <string>

#include "common/WinTypes.h"

class IRecordCells {
public:
    virtual ~IRecordCells() = default;
    // The video window of cell `index`, null when there is none.
    virtual HWND VideoWindow(int index) = 0;
    // Range 0-1000, step -1, position 0, limit 0.
    virtual void ResetSlider(int index) = 0;
    // Narrow text, or "" to clear.
    virtual void SetPrompt(int index, const std::string& text) = 0;
    virtual void SetCaption(int index, const std::string& text) = 0;
};
