#pragma once
// What the live view needs of the client table that holds it.
#include <cstdint>
#include <string>

#include "common/WinTypes.h"

struct GuMapLocation;
class CToolTipCtrl;

class ILiveViewHost {
public:
    // The host window every HostViewMessage goes to (null before Create).
    virtual HWND HostWindow() const = 0;
    // The tooltip control the bottom-bar buttons share.
    virtual CToolTipCtrl* Tooltips() = 0;
    // Hands a channel's map location to the e-map table through the host: 0 when nobody takes it.
    virtual int HandOverMapLocation(const std::wstring& text, const GuMapLocation& location) = 0;

protected:
    ~ILiveViewHost() = default;
};
