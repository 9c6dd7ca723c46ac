#pragma once
// The favourites window: a tree of the operator's favourite devices and
// channels below one root, kept in "tav/config/cu_favoritecfg.xml" beside the
// library and written after every change. Clicks and drags are reported to
// the owner with the notify message (WM_FAVORITE_NOTIFY unless changed).
// Calls from a thread other than the user-interface thread are carried out
// on that thread.
#include "collect/FavoriteItem.h"
#include "common/WinTypes.h"
#include "common/ZevoExport.h"

class IZCollectWnd {
public:
    // Loads the file and fills the tree. 0, or -1 when the window cannot be made.
    virtual int Create(HWND parent, const RECT* rect, UINT id, const char* userName) = 0;
    // Destroys the window and deletes the object.
    virtual void Destroy() = 0;
    // Returns the previous notify window (0: the parent is notified).
    virtual HWND SetNotifyWindow(HWND window) = 0;
    virtual HWND GetHwnd() = 0;
    virtual void SetNotifyMessage(UINT message) = 0;
    // Takes effect at Create.
    virtual void SetBackColor(COLORREF colour) = 0;
    virtual void SetReservedFlag(int flag) = 0;
    // 1 and the favourite copied, or 0 with `out` untouched.
    virtual int GetItemInfo(int id, FavoriteItem* out) = 0;
    virtual int GetParentId(int id) = 0;
    virtual int GetFirstChildId(int id) = 0;
    virtual int GetNextSiblingId(int id) = 0;
    // -1: the value becomes the default and goes to every channel. Kept as one byte.
    virtual void SetTransport(int id, int value) = 0;
    virtual void SetStreamLevel(int id, int value) = 0;
    // Removes every favourite but the root.
    virtual void Clear() = 0;
    virtual void RemoveItem(int id) = 0;
    // Adds a favourite, or updates the one with the same typeID.
    virtual void AddItem(const FavoriteItem* item) = 0;
    virtual void Reserved(int, int, int) = 0;
};

// A new favourites window object; null when out of memory.
ZEVO_EXTERN_C IZCollectWnd* ZevoCreateCollectWnd();
