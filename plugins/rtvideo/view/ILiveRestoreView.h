#pragma once
// What the live view's restore and closing of windows (CLiveRestore) needs of
// the view; the tours it stops come with the restore's making.
#include "common/WinTypes.h"
#include "plugins/rtvideo/view/ILiveViewBasics.h"
#include "plugins/rtvideo/view/ILiveViewSession.h"

class CLocalBrowseStrategy;
class COrganDevDlg;
class ICuConfig;

class ILiveRestoreView : public virtual ILiveViewBasics, public virtual ILiveViewSession {
public:
    virtual ICuConfig* Config() const = 0;
    // A number of the view's settings section, or `fallback`.
    virtual int SettingInt(const char* key, int fallback) = 0;
    // The layout a restore brings back: `count` windows, not stored again.
    virtual void RestoreLayout(int count) = 0;
    virtual COrganDevDlg* Panel() const = 0;
    virtual CLocalBrowseStrategy* GetBrowseStrategy() = 0;
    virtual bool GetDigitalZoom(HWND* render, RECT* area) = 0;

protected:
    ~ILiveRestoreView() = default;
};
