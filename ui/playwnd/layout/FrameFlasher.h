#pragma once
// Which cells' frames blink and how far: every request gives a cell 16
// half-periods (restarting a running blink), the first of which, in the flash
// colour, starts at once; each tick counts every cell down by one, and while a
// cell's count is odd its frame shows the flash colour. The map is guarded, so
// any thread may ask for a blink.
#include <map>
#include <mutex>

class CPanelWnd;

class CFrameFlasher {
public:
    static constexpr int kHalfPeriods = 16;

    // False while flashing is disabled (the window is going away). The cell
    // shows the flash colour from now on, for the first half-period.
    bool Request(const CPanelWnd* cell);
    // Counts every cell down; cells that reach 0 leave the map.
    void Tick();
    // The cell's count after the last tick (0 when it does not blink).
    int Count(const CPanelWnd* cell) const;
    bool ShowsFlash(const CPanelWnd* cell) const { return Count(cell) % 2 == 1; }
    bool Empty() const;
    void Forget(const CPanelWnd* cell);
    // Disables flashing for good and empties the map.
    void Disable();

private:
    mutable std::mutex m_mutex;
    std::map<const CPanelWnd*, int> m_counts;
    bool m_enabled = true;
};
