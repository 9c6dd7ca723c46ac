#pragma once
// What the operator's account from the live view (CLiveAccount) needs of the view.
#include "common/WinTypes.h"
#include "plugins/rtvideo/view/ILiveViewSession.h"

class ICuConfig;
class IZXmlParser;

class ILiveAccountView : public virtual ILiveViewSession {
public:
    virtual ICuConfig* Config() const = 0;
    virtual IZXmlParser* Parser() const = 0;
    // A HostViewMessage to the host window, waiting for it to be handled.
    virtual void SendHostViewMessage(WPARAM request, LPARAM value) = 0;

protected:
    ~ILiveAccountView() = default;
};
