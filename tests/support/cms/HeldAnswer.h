#pragma once
// Something happening while a window waits for the CMS: `step` (user-interface
// code that asks the simulator and waits on the user-interface thread) runs
// with the answers of `type` held. Once its request is out the step is in its
// wait, whose event loop gives a timer its turn: the answers are released and
// `inside` runs there, before the step reads its answer. True when `inside` ran.
//
// A wait holds posted calls and timers, so a notice, a lost link or a close
// normally comes after it; the timer here is let through on purpose, so that
// the waiting code's own guard (finding what it holds again by id) is shown
// to hold even when something frees it inside the wait. Faults the wait would
// report as fatal in test builds are only logged while `inside` runs.
#include <QTimer>

#include <functional>
#include <string>

#include "platform/ui/WaitHold.h"
#include "tests/support/cms/CmsSimulator.h"

namespace cmssim {

inline bool RunInsideHeldAnswer(CmsSimulator& sim, const std::string& type, const std::function<void()>& step,
                                const std::function<void()>& inside) {
    const size_t asked = sim.RequestsOfType(type).size();
    sim.HoldAnswers(type);
    bool ran = false;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (ran || sim.RequestsOfType(type).size() <= asked) return;
        ran = true;
        watch.stop();
        sim.ReleaseAnswers(type);
        const bool fatal = WaitFaultsFatal();
        SetWaitFaultsFatal(false);
        inside();
        SetWaitFaultsFatal(fatal);
    });
    RunDuringWaits(&watch);
    watch.start();
    step();
    watch.stop();
    sim.ReleaseAnswers(type);
    return ran;
}

}  // namespace cmssim
