#pragma once
// What the keyboard executor needs of the wall's windows. Every call comes on
// the executor's thread: the host hands window work to the user-interface
// thread and never lets the executor touch a window.
#include <string>

#include "nodetree/NodeInfo.h"
#include "plugins/tvwall/models/WallRecords.h"

class IKeyExecutorHost {
public:
    // Whether the operator holds the PTZ right.
    virtual bool HasPtzRight() = 0;
    // A camera now plays on a cell of a screen: the screen panel shows it when it shows that screen.
    virtual void OnKeyboardPlay(const ST_SCREEN_INFO& screen, int cell, const NodeInfo& camera) = 0;
    // Hands a new division mode to the screen panel when it shows that screen
    // (the panel then tells the CMS); false when it does not show it.
    virtual bool HandDivisionToPanel(const ST_SCREEN_INFO& screen, int mode) = 0;
    // The port failed (event 1000) with this error number.
    virtual void OnPortError(int number) = 0;
    // A key sequence could not be carried out: the debug line that says why.
    virtual void OnKeyFailure(const std::string& trace) = 0;

protected:
    virtual ~IKeyExecutorHost() = default;
};
