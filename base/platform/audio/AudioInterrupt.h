#pragma once
// Ends one thread's waits on the sound server from another thread. A thread
// that plays or records installs one (Scope) for as long as it runs, and its
// owner calls Interrupt before joining it: every wait of the sound layer on
// that thread (connecting, room for samples, recorded samples, draining)
// returns at once with a failure, and no new one starts, until Reset. So a
// stalled sound server (a sink that takes nothing, a stopped server) never
// holds up the close of what plays. It lives in a shared library of its own,
// so the thread's interrupt is the same in every library that waits.
#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

#include "common/ZevoExport.h"

class ZEVO_EXPORT CAudioInterrupt {
public:
    CAudioInterrupt() = default;
    CAudioInterrupt(const CAudioInterrupt&) = delete;
    CAudioInterrupt& operator=(const CAudioInterrupt&) = delete;

    // Safe from any thread, any number of times.
    void Interrupt();
    // Lets waits run again; call it before the thread starts anew.
    void Reset();
    bool Interrupted() const { return m_interrupted.load(); }

    // Makes `interrupt` the calling thread's own while the scope lives.
    class ZEVO_EXPORT Scope {
    public:
        explicit Scope(CAudioInterrupt& interrupt);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        CAudioInterrupt* m_previous;
    };
    // The calling thread's interrupt; null when none is installed.
    static CAudioInterrupt* OfThisThread();

    // Used by the waits of the sound layer: while it lives, Interrupt calls
    // `wake` (on the interrupting thread). A null interrupt watches nothing.
    class ZEVO_EXPORT Watch {
    public:
        Watch(CAudioInterrupt* interrupt, std::function<void()> wake);
        ~Watch();
        Watch(const Watch&) = delete;
        Watch& operator=(const Watch&) = delete;

    private:
        CAudioInterrupt* m_interrupt;
        std::function<void()> m_wake;
    };

private:
    std::atomic<bool> m_interrupted{false};
    std::mutex m_mutex;  // guards the watchers
    std::vector<const std::function<void()>*> m_watchers;
};
