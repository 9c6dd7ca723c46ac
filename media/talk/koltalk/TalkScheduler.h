#pragma once
// The context of koltalk's exports: 1 to 8 loops; a new client goes to the
// loop serving the fewest (the first such on a tie).
#include <memory>
#include <vector>

#include "talk/koltalk/TalkLoop.h"

struct TalkScheduler {
    // Null when a loop cannot start.
    static std::unique_ptr<TalkScheduler> Create(int loops);
    // Stops the loops, last first. Clients still open are not closed.
    ~TalkScheduler();

    // Clients share their loop: one still open after uninit keeps a stopped loop alive.
    std::shared_ptr<TalkLoop> LeastBusy();

private:
    std::vector<std::shared_ptr<TalkLoop>> m_loops;
};
