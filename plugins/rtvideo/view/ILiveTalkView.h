#pragma once
// What the live view's talk (CLiveTalk) needs of the view.
#include <string>

#include "plugins/rtvideo/view/ILiveViewBasics.h"
#include "plugins/rtvideo/view/ILiveViewSession.h"

class COrganDevDlg;
class DecoderTokenMap;
class IZLanguage;

class ILiveTalkView : public virtual ILiveViewBasics, public virtual ILiveViewSession {
public:
    virtual DecoderTokenMap& Tokens() = 0;
    // The domain the session was opened for: talk stays inside it.
    virtual const std::string& DomainId() const = 0;
    virtual IZLanguage* Language() const = 0;
    // The device tree the talk manager lists; null before it is made and after the closing.
    virtual COrganDevDlg* Panel() const = 0;

protected:
    ~ILiveTalkView() = default;
};
