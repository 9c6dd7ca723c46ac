#pragma once
// What the live view's e-map preview (CLiveMapPreview) needs of the view.
#include "common/WinTypes.h"
#include "plugins/rtvideo/view/ILiveViewBasics.h"
#include "plugins/rtvideo/view/ILiveViewSession.h"

class ILiveViewHost;

class ILiveMapPreviewView : public virtual ILiveViewBasics, public virtual ILiveViewSession {
public:
    // The client table that hands the location to the e-map table.
    virtual ILiveViewHost& Host() = 0;
    virtual QWidget* DialogParent() = 0;
    virtual void SendHostViewMessage(WPARAM request, LPARAM value) = 0;

protected:
    ~ILiveMapPreviewView() = default;
};
