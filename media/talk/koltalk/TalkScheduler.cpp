/*
 * Starts one to eight loops and picks one for each new client. If a loop fails to start, the
 * half-built scheduler is destroyed, and its destructor stops the others.
 */
#include "talk/koltalk/TalkScheduler.h"

#include <algorithm>

std::unique_ptr<TalkScheduler> TalkScheduler::Create(int loops) {
    loops = std::clamp(loops, 1, 8);
    std::unique_ptr<TalkScheduler> scheduler(new TalkScheduler);
    for (int i = 0; i < loops; ++i) scheduler->m_loops.push_back(std::make_shared<TalkLoop>());
    for (int i = loops - 1; i >= 0; --i)
        if (!scheduler->m_loops[static_cast<size_t>(i)]->Start()) return nullptr;
    return scheduler;
}

TalkScheduler::~TalkScheduler() {
    for (auto loop = m_loops.rbegin(); loop != m_loops.rend(); ++loop) (*loop)->Stop();
}

// Client counts of 3, 1 and 1 give the second loop.
std::shared_ptr<TalkLoop> TalkScheduler::LeastBusy() {
    std::shared_ptr<TalkLoop> best;
    for (auto& loop : m_loops)
        if (best == nullptr || loop->ClientCount() < best->ClientCount()) best = loop;
    return best;
}
