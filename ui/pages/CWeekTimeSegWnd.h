#pragma once
// The week's arming schedule: eight schedule bars stacked, one per day row
// of the device (row ids 6100 + row). It fills its bars from a WeekSchedule
// and reads them back; the owner labels the rows and gives them a tooltip.
#include <array>
#include <vector>

#include <QWidget>

#include "pages/CTimeSegWnd.h"

class IZLanguage;

class CWeekTimeSegWnd : public QWidget {
public:
    static constexpr int kRowCount = 8;
    static constexpr int kSegmentsPerRow = 4;
    static constexpr int kFirstRowId = 6100;

    explicit CWeekTimeSegWnd(QWidget* parent = nullptr);

    void SetSchedule(const WeekSchedule& schedule, int rows, int segmentsPerRow);
    // Appends each row's run count to `runCounts` (runs beyond the segments
    // per row are not kept).
    void GetSchedule(std::vector<int>& runCounts, WeekSchedule& schedule, int rows, int segmentsPerRow) const;

    // The schedule as the operator left it, except that a day still as it
    // was shown at the last MarkShown keeps `original`'s segments: the bars
    // round to quarter hours and reorder slots, which must not count as a
    // change nor reach the device.
    void MarkShown();
    WeekSchedule EditedSchedule(const WeekSchedule& original) const;

    CTimeSegWnd* Row(int row) { return m_rows.at(static_cast<size_t>(row)); }
    // Labels the rows "realtime" / "week_0" .. "week_7" and gives each the
    // tooltip control with the bar's own tips.
    void LabelRows(IZLanguage* language, CToolTipCtrl* toolTip);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    WeekSchedule Reading() const;

    std::array<CTimeSegWnd*, kRowCount> m_rows{};  // children of this window
    WeekSchedule m_shown{};                        // the reading at MarkShown
};
