#pragma once
// What the live view's zoom and channel-information dialogs (CLiveChannelDialogs) need of the view.
#include <functional>

#include "playctrl/IZevoPlayCtrl.h"
#include "plugins/rtvideo/view/ILiveViewBasics.h"

class IZLanguage;

class ILiveChannelDialogsView : public virtual ILiveViewBasics {
public:
    virtual bool WithDecoder(int index, const std::function<void(IZevoPlayCtrl&, HWND surface)>& use,
                             bool* tokenHeld = nullptr) = 0;
    virtual QWidget* DialogParent() = 0;
    // Selects the channel of a window in the device tree.
    virtual void LocateChannelOf(int index) = 0;
    virtual IZLanguage* Language() const = 0;

protected:
    ~ILiveChannelDialogsView() = default;
};
