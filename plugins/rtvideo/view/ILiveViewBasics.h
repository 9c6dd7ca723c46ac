#pragma once
// What nearly every part of the live view reads of it: its window, its play
// window, its texts, the operator's message box and pop-up, and whether it is
// closing. The view implements it; each part's own interface adds what only
// that part needs.
#include <string>

#include "common/WinTypes.h"

class IVideoPlayWnd;
class QWidget;

class ILiveViewBasics {
public:
    // The view's own window: the parent of its modal dialogs, the target of a layer's reports.
    virtual QWidget* ViewWidget() = 0;
    // Null until the view has made it and after its closing.
    virtual IVideoPlayWnd* PlayWnd() const = 0;
    virtual std::wstring Text(const char* section, const char* key) = 0;
    // The skinned message box over `parent` (null: the view); the answer is the button pressed.
    virtual int ShowMessageBox(QWidget* parent, const std::wstring& text, const std::wstring& caption, int style) = 0;
    // The pop-up at the screen's corner; from any thread.
    virtual void ShowToast(const std::wstring& title, const std::wstring& text, int kind, const std::wstring& extra,
                           COLORREF colour) = 0;
    virtual bool IsClosing() const = 0;

protected:
    ~ILiveViewBasics() = default;
};
