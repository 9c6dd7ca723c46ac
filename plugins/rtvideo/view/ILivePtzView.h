#pragma once
// What the live view's PTZ dialog (CLivePtzDialog) needs of the view.
#include <QPoint>

#include "plugins/rtvideo/view/ILiveViewBasics.h"
#include "plugins/rtvideo/view/ILiveViewSession.h"

class ILivePtzView : public virtual ILiveViewBasics, public virtual ILiveViewSession {
public:
    // What a floating dialog is a child of: the play window in full screen, else the view.
    virtual QWidget* DialogParent() = 0;
    // The view's bottom right corner just above the bottom bar, on the screen.
    virtual QPoint BottomRightAboveBar() const = 0;

protected:
    ~ILivePtzView() = default;
};
