/*
 * Spreads a week schedule over eight day bars and collects it again. The owner fills the bars,
 * calls MarkShown to keep what they read back as, and later asks EditedSchedule, which compares a
 * new reading with that one day by day.
 */
#include "pages/CWeekTimeSegWnd.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "language/IZLanguage.h"
#include "platform/ui/DialogItems.h"

CWeekTimeSegWnd::CWeekTimeSegWnd(QWidget* parent) : QWidget(parent) {
    for (int i = 0; i < kRowCount; ++i) {
        m_rows[static_cast<size_t>(i)] = new CTimeSegWnd(this);
        SetDlgCtrlID(m_rows[static_cast<size_t>(i)], kFirstRowId + i);
    }
}

void CWeekTimeSegWnd::resizeEvent(QResizeEvent*) {
    // Whole pixels only: a height of 250 gives (250 - 8) / 8 = 30 per row and leaves 10 free at
    // the bottom.
    const int rowHeight = (height() - 8) / kRowCount;
    for (int i = 0; i < kRowCount; ++i)
        m_rows[static_cast<size_t>(i)]->setGeometry(2, i * rowHeight, std::max(0, width() - 4), rowHeight);
}

void CWeekTimeSegWnd::SetSchedule(const WeekSchedule& schedule, int rows, int segmentsPerRow) {
    // Day blocks are four segments apart whatever the caller passes.
    const int segments = std::clamp(segmentsPerRow, 0, kScheduleSegments);
    for (int i = 0; i < std::min(rows, kRowCount); ++i)
        m_rows[static_cast<size_t>(i)]->SetSegments(segments, schedule.days[i]);
}

void CWeekTimeSegWnd::GetSchedule(std::vector<int>& runCounts, WeekSchedule& schedule, int rows,
                                  int segmentsPerRow) const {
    const int segments = std::clamp(segmentsPerRow, 0, kScheduleSegments);
    for (int i = 0; i < std::min(rows, kRowCount); ++i)
        runCounts.push_back(m_rows[static_cast<size_t>(i)]->GetSegments(schedule.days[i], segments));
}

void CWeekTimeSegWnd::LabelRows(IZLanguage* language, CToolTipCtrl* toolTip) {
    for (int i = 0; i < kRowCount; ++i) {
        CTimeSegWnd* row = m_rows[static_cast<size_t>(i)];
        if (toolTip) row->SetToolTip(toolTip, L"");
        if (!language) continue;
        const std::string key = "week_" + std::to_string(i);
        row->SetLabel(language->GetText(L"realtime", std::wstring(key.begin(), key.end()).c_str()));
    }
}

WeekSchedule CWeekTimeSegWnd::Reading() const {
    // Zeroed first, so slots a row leaves unwritten are the same in any two readings and do not
    // upset the byte comparison in EditedSchedule.
    WeekSchedule schedule{};
    std::vector<int> runCounts;
    GetSchedule(runCounts, schedule, kRowCount, kSegmentsPerRow);
    return schedule;
}

void CWeekTimeSegWnd::MarkShown() { m_shown = Reading(); }

WeekSchedule CWeekTimeSegWnd::EditedSchedule(const WeekSchedule& original) const {
    WeekSchedule edited = Reading();
    for (int day = 0; day < kScheduleDays; ++day) {
        // Compares with the earlier reading, not with original: a segment off the quarter-hour
        // grid already differs from original without an edit. One changed segment makes the whole
        // day take the new reading.
        if (std::memcmp(edited.days[day], m_shown.days[day], sizeof edited.days[day]) == 0)
            std::memcpy(edited.days[day], original.days[day], sizeof edited.days[day]);
    }
    return edited;
}
