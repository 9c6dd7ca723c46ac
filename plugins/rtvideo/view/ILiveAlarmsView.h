#pragma once
// What the live view's reaction to alarms (CLiveAlarms) needs of the view.
#include "plugins/rtvideo/view/ILiveViewBasics.h"

class ICuConfig;

class ILiveAlarmsView : public virtual ILiveViewBasics {
public:
    // The client's settings (cu_config.xml); null when they could not be read.
    virtual ICuConfig* Config() const = 0;

protected:
    ~ILiveAlarmsView() = default;
};
