/*
 * Runs a worker thread whose passes first compare the idle time with the lock limit, then measure
 * processor and memory use for the display. An unknown or unusable figure ends the pass and leaves
 * the last display standing.
 */
#include "client/host/CResourceMonitor.h"

#include "client/models/ResourceFigures.h"
#include "platform/Clock.h"


CResourceMonitor::CResourceMonitor(IClock& clock, Sources sources, Actions actions, std::wstring format)
    : m_clock(clock), m_sources(std::move(sources)), m_actions(std::move(actions)), m_format(std::move(format)) {}

// The thread uses the members, so it must be joined before they are destroyed.
CResourceMonitor::~CResourceMonitor() { Stop(); }

void CResourceMonitor::SetIdleLock(int enable, int minutes) {
    m_enable = enable;
    m_minutes = minutes;
}

void CResourceMonitor::Start() {
    if (Started()) return;
    ResetStopRequest();
    StartNamedThread("resource-mon", [this] { Run(); });
}

void CResourceMonitor::Stop() {
    RequestStop();
    JoinThreads();
}

void CResourceMonitor::Run() {
    while (!WaitForStop(10)) Pass();
}

void CResourceMonitor::Pass() {
    uint32_t idle = 0;
    if (m_enable.load() != 0 && !(m_actions.isLocked && m_actions.isLocked()) && m_sources.idleMs &&
        m_sources.idleMs(idle)) {
        // Widened before multiplying, so 5 minutes give 300000 ms without overflow at large
        // settings.
        const uint64_t limit = static_cast<uint64_t>(m_minutes.load()) * 60000u;
        if (idle >= limit && m_actions.lock) m_actions.lock();
    }

    // The 500 ms limit holds back the display only; the idle test above runs on every pass.
    if (m_shownOnce && TickDiff(m_clock.TickMs(), m_lastDisplayTick) < 500) return;
    int cpu = -1;
    if (!m_sources.cpuPercent || !m_sources.cpuPercent(cpu) || cpu < 0 || cpu > 100) return;
    uint64_t total = 0, used = 0;
    if (!m_sources.memory || !m_sources.memory(total, used)) return;
    // A total of 0 would divide by zero in the warning test: skip the pass.
    if (!FiguresUsable(cpu, used, total)) return;
    const bool warning = IsResourceWarning(cpu, used, total);
    // m_warning starts false, so a first display without warning reports no change.
    const bool changed = warning != m_warning;
    m_warning = warning;
    if (m_actions.display) m_actions.display(FormatSysInfo(m_format, cpu, used, total), changed, warning);
    m_lastDisplayTick = m_clock.TickMs();
    m_shownOnce = true;
}

bool MeasureCpuPercent(IClock& clock, int& percent) {
    CpuSample first, second;
    if (!ParseProcStat(ReadProcFile("/proc/stat"), first)) return false;
    // The counters run since boot, so a load needs two samples with time between them.
    clock.SleepMs(1000);
    if (!ParseProcStat(ReadProcFile("/proc/stat"), second)) return false;
    return CpuLoadBetween(first, second, percent);
}

bool ReadMemoryFigures(uint64_t& totalMiB, uint64_t& usedMiB) {
    return ParseMemInfo(ReadProcFile("/proc/meminfo"), totalMiB, usedMiB);
}
