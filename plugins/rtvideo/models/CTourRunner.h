#pragma once
// The live view's running tours, one per window index (or one across all
// windows, index -1, which excludes the others). Lives on the user-interface
// thread: the view's timer calls Poll, which runs each tour whose dwell time
// is over; time comes from a clock so tests run tours on simulated time.
#include <map>
#include <memory>

#include "plugins/rtvideo/models/CTourRun.h"

class IClock;

class CTourRunner {
public:
    explicit CTourRunner(IClock& clock);

    // Registers the run at `window` (replacing what it excludes) and runs its first pass.
    void Start(int window, std::unique_ptr<CTourRun> run);
    void StopWindow(int window);
    void StopAll();
    void SwapWindows(int a, int b);
    bool IsWindowToured(int window) const;
    // Runs the passes that are due.
    void Poll();

    bool IsAllWindowTour() const { return m_allWindows; }
    size_t RunCount() const { return m_runs.size(); }

private:
    struct Registered {
        std::unique_ptr<CTourRun> run;
        bool stepping = true;  // more passes follow
        uint32_t due = 0;      // tick of the next pass
    };
    void StepNow(Registered& entry);

    IClock& m_clock;
    bool m_allWindows = false;
    std::map<int, Registered> m_runs;
};
