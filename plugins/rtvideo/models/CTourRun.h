#pragma once
// One running tour: its entries played in one window one after another, or
// page by page across all windows of the layout. Each pass plays and
// returns; the runner calls the next pass when the dwell time is over, so
// nothing ever waits on the user-interface thread.
#include <string>
#include <vector>

#include "plugins/rtvideo/models/ITourView.h"

constexpr int kAllTourWindows = -1;

class CTourRun {
public:
    CTourRun(ITourView& view, int window, const std::string& name, int dwellSeconds, int streamLevel);

    void AddEntry(const TourNodeRecord& record, const std::string& idPath, const std::string& namePath);
    size_t EntryCount() const { return m_entries.size(); }

    // One pass; false when the tour has nothing more to do (a single entry in one window).
    bool Step();

    int Window() const { return m_window; }
    void SetWindow(int window) { m_window = window; }
    const std::string& Name() const { return m_name; }
    uint32_t DwellMs() const { return static_cast<uint32_t>(m_dwell) * 1000u; }

private:
    bool StepOneWindow();
    void StepAllWindows();

    ITourView& m_view;
    int m_window;
    std::string m_name;
    uint16_t m_dwell;
    int m_streamLevel;
    std::vector<TourEntry> m_entries;
    size_t m_next = 0;
    int m_lastCount = 0;  // window count of the previous pass (all windows)
};
