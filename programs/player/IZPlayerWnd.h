#pragma once
// The local player window: plays one recording file at a time with pause,
// seek, speed, sound, snapshot and full screen. Made by ZevoPlayer's only
// export, freed with Destroy.
#include <cstdint>

#include "common/WinTypes.h"

class QIcon;

class IZPlayerWnd {
public:
    // Makes the window without showing it modally, under `parent`; 0.
    virtual int32_t Create(HWND parent) = 0;
    virtual int32_t Reserved() = 0;
    // The window's handle, null before it is made.
    virtual HWND GetWnd() = 0;
    // Closes the window when it exists, then frees the object.
    virtual void Destroy() = 0;
    // Opens and plays a file (double quotes removed); 0, or -1 without a
    // window. The file opens off the user-interface thread: one that cannot
    // be opened shows its error when the open has ended.
    virtual int32_t OpenFile(const wchar_t* path) = 0;
    // Runs the window until the operator closes it, opening `path` first
    // when it is not empty; `icon` (may be null) is the window's icon.
    virtual int32_t DoModal(const wchar_t* path, const QIcon* icon) = 0;

protected:
    virtual ~IZPlayerWnd() = default;
};

// ZevoPlayer's export: a new player, or null when memory runs out.
extern "C" using ZCreatePlayerWndFn = IZPlayerWnd * (*)();
constexpr const char* kCreatePlayerWndSymbol = "ZCreatePlayerWnd";
