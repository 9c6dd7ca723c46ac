#pragma once
// What the live view's 3D positioning (CLive3DPositioning) needs of the view.
#include <functional>

#include "playctrl/IZevoPlayCtrl.h"
#include "plugins/rtvideo/view/ILiveViewBasics.h"
#include "plugins/rtvideo/view/ILiveViewSession.h"

class COrganDevDlg;
class DecoderTokenMap;
class IZLanguage;

class ILive3DView : public virtual ILiveViewBasics, public virtual ILiveViewSession {
public:
    // Runs `use` with the window's decoder while holding its token; false when it could not.
    virtual bool WithDecoder(int index, const std::function<void(IZevoPlayCtrl&, HWND surface)>& use,
                             bool* tokenHeld = nullptr) = 0;
    virtual DecoderTokenMap& Tokens() = 0;
    virtual IZLanguage* Language() const = 0;
    // The panel's texts of CMS error codes; null before it is made and after the closing.
    virtual COrganDevDlg* Panel() const = 0;

protected:
    ~ILive3DView() = default;
};
