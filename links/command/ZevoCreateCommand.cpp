// The library's exports.
#include <new>

#include "command/CZCommand.h"
#include "command/IZevoCommand.h"
#include "platform/Clock.h"

IZevoCommand* ZevoCreateCommandWithClock(IClock* clock) {
    CZCommand* channel = new (std::nothrow) CZCommand(clock ? *clock : SystemClock());
    if (channel && !channel->IsUsable()) {
        delete channel;
        return nullptr;
    }
    return channel;
}

IZevoCommand* ZevoCreateCommand() { return ZevoCreateCommandWithClock(nullptr); }
