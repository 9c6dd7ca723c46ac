#pragma once
// The host view's monitor thread: locks the client after the configured idle
// time, and shows the processor load and memory in use on the logo button,
// switching the button to its warning look at 80 % of either.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "common/ZThreadOwner.h"

class IClock;

class CResourceMonitor : private CZThreadOwner {
public:
    struct Sources {
        // Milliseconds since the last user input of the session; false when unknown.
        std::function<bool(uint32_t&)> idleMs;
        // Load in percent, measured over about a second; false when not measured.
        std::function<bool(int&)> cpuPercent;
        // Total and used physical memory in MiB; false when unknown.
        std::function<bool(uint64_t&, uint64_t&)> memory;
    };
    struct Actions {
        std::function<bool()> isLocked;
        // Locks the client (carried out on the user-interface thread).
        std::function<void()> lock;
        // New text for the logo button; `lookChanged` when the warning look
        // turned on or off (`warning` is the new look).
        std::function<void(const std::wstring& text, bool lookChanged, bool warning)> display;
    };

    CResourceMonitor(IClock& clock, Sources sources, Actions actions, std::wstring format);
    ~CResourceMonitor() override;

    // Idle-lock settings (HostViewMessage 100): enable and minutes.
    void SetIdleLock(int enable, int minutes);
    int IdleLockEnabled() const { return m_enable.load(); }
    int IdleLockMinutes() const { return m_minutes.load(); }

    void Start();
    // Stops the thread and waits; a measurement under way is finished first.
    void Stop();

    // One pass of the loop (the thread's own; tests call it directly).
    void Pass();
    bool WarningShown() const { return m_warning; }

private:
    void Run();

    IClock& m_clock;
    Sources m_sources;
    Actions m_actions;
    std::wstring m_format;
    std::atomic<int> m_enable{1};
    std::atomic<int> m_minutes{5};
    bool m_warning = false;
    bool m_shownOnce = false;
    uint32_t m_lastDisplayTick = 0;
};

// The processor load from /proc/stat over one second of the clock.
bool MeasureCpuPercent(IClock& clock, int& percent);
// Memory figures from /proc/meminfo.
bool ReadMemoryFigures(uint64_t& totalMiB, uint64_t& usedMiB);
