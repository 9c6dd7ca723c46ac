/*
 * Plays a tour's entries through the view, one pass per Step call: the next entry in one window,
 * or a page across the layout. Both modes share m_next, which carries the position from pass to
 * pass. An empty tour returns false at once, so the entries have to be added before the first
 * pass.
 */
#include "plugins/rtvideo/models/CTourRun.h"

namespace {

constexpr size_t kPathLimit = 259;

}  // namespace

CTourRun::CTourRun(ITourView& view, int window, const std::string& name, int dwellSeconds, int streamLevel)
    : m_view(view), m_window(window), m_name(name), m_dwell(ClampTourDwell(dwellSeconds)), m_streamLevel(streamLevel) {}

void CTourRun::AddEntry(const TourNodeRecord& record, const std::string& idPath, const std::string& namePath) {
    m_entries.push_back(TourEntry{record, idPath.substr(0, kPathLimit), namePath.substr(0, kPathLimit)});
}

bool CTourRun::Step() {
    if (m_entries.empty()) return false;
    if (m_window != kAllTourWindows) return StepOneWindow();
    StepAllWindows();
    return true;
}

bool CTourRun::StepOneWindow() {
    // A lone entry is played without closing its window, and false ends the passes, so it is not
    // restarted after each dwell time.
    if (m_entries.size() == 1) {
        m_view.PlayTourNode(m_entries[0], m_window, m_streamLevel);
        return false;
    }
    m_view.CloseTourWindows(m_window);
    m_view.PlayTourNode(m_entries[m_next], m_window, m_streamLevel);
    m_next = (m_next + 1) % m_entries.size();
    return true;
}

void CTourRun::StepAllWindows() {
    const int count = m_view.TourWindowCount();
    const size_t n = m_entries.size();
    if (count >= static_cast<int>(n)) {
        // Every entry fits: shown once after each change of the layout.
        if (count != m_lastCount) {
            for (size_t i = 0; i < n; ++i) {
                m_view.CloseTourWindows(static_cast<int>(i));
                m_view.PlayTourNode(m_entries[i], static_cast<int>(i), m_streamLevel);
            }
            m_next = 0;
        }
    } else if (count > 0) {
        m_view.CloseTourWindows(kAllTourWindows);
        // The index wraps inside a page: 5 entries in 2 windows give 0 1, then 2 3, then 4 0.
        for (int window = 0; window < count; ++window) {
            m_view.PlayTourNode(m_entries[m_next], window, m_streamLevel);
            m_next = (m_next + 1) % n;
        }
    }
    m_lastCount = count;
}
