/*
 * Keeps the running tours by window index and steps each one when its dwell time is over. Start
 * makes the first pass at once, StepNow sets the tick of the next, and Poll calls StepNow again
 * for those that are due. A tour across all windows sits under key -1, and m_allWindows has to
 * change together with that key.
 */
#include "plugins/rtvideo/models/CTourRunner.h"

#include <vector>

#include "platform/Clock.h"

CTourRunner::CTourRunner(IClock& clock) : m_clock(clock) {}

void CTourRunner::StepNow(Registered& entry) {
    entry.stepping = entry.run->Step();
    // The tick is read after the pass, so the time a slow pass takes is not cut from the dwell
    // time.
    entry.due = m_clock.TickMs() + entry.run->DwellMs();
}

void CTourRunner::Start(int window, std::unique_ptr<CTourRun> run) {
    if (!run) return;
    if (window == kAllTourWindows) {
        StopAll();
        m_allWindows = true;
    } else {
        // A tour for one window ends the tour across all windows and its own predecessor; tours in
        // other windows run on.
        m_allWindows = false;
        m_runs.erase(kAllTourWindows);
        m_runs.erase(window);
    }
    run->SetWindow(window);
    Registered& entry = m_runs[window];
    entry.run = std::move(run);
    StepNow(entry);
}

void CTourRunner::StopWindow(int window) {
    m_runs.erase(window);
    if (window == kAllTourWindows) m_allWindows = false;
}

void CTourRunner::StopAll() {
    m_runs.clear();
    m_allWindows = false;
}

void CTourRunner::SwapWindows(int a, int b) {
    auto first = m_runs.find(a);
    auto second = m_runs.find(b);
    Registered runA, runB;
    const bool hadA = first != m_runs.end(), hadB = second != m_runs.end();
    if (hadA) runA = std::move(first->second);
    if (hadB) runB = std::move(second->second);
    m_runs.erase(a);
    m_runs.erase(b);
    if (hadA) {
        runA.run->SetWindow(b);
        m_runs[b] = std::move(runA);
    }
    if (hadB) {
        runB.run->SetWindow(a);
        m_runs[a] = std::move(runB);
    }
}

bool CTourRunner::IsWindowToured(int window) const {
    if (m_allWindows) {
        auto all = m_runs.find(kAllTourWindows);
        // With 3 entries, windows 0 to 2 count as toured and window 3 does not.
        return all != m_runs.end() && window >= 0 && static_cast<size_t>(window) < all->second.run->EntryCount();
    }
    return m_runs.count(window) != 0;
}

void CTourRunner::Poll() {
    const uint32_t now = m_clock.TickMs();
    // A pass may close windows, which can stop tours: collect the due keys first.
    std::vector<int> due;
    for (auto& [window, entry] : m_runs)
        if (entry.stepping && TickReached(now, entry.due)) due.push_back(window);
    for (int window : due) {
        auto found = m_runs.find(window);
        if (found != m_runs.end()) StepNow(found->second);
    }
}
