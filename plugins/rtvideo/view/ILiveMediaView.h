#pragma once
// What the live view's snapshots and recordings (CLiveMedia) need of the view.
#include <functional>

#include "playctrl/IZevoPlayCtrl.h"
#include "plugins/rtvideo/view/ILiveViewBasics.h"
#include "plugins/rtvideo/view/ILiveViewSession.h"

class ICuConfig;

class ILiveMediaView : public virtual ILiveViewBasics, public virtual ILiveViewSession {
public:
    virtual ICuConfig* Config() const = 0;
    // Runs `use` with the window's decoder while holding its token; false when
    // it could not, `tokenHeld` telling a taken token from a missing decoder.
    virtual bool WithDecoder(int index, const std::function<void(IZevoPlayCtrl&, HWND surface)>& use,
                             bool* tokenHeld = nullptr) = 0;
    // Hands a call of any thread to the user-interface thread; it runs only while the view lives.
    virtual void PostToView(std::function<void()> call) = 0;

protected:
    ~ILiveMediaView() = default;
};
