/*
 * Turns a day's time segments into quarter-hour flags, changes the flags by drag and double-click,
 * and turns runs of set flags back into segments. The functions share no state; the caller's
 * DayCells carries the day from one to the next. A round trip gives back quarter-hour times, with
 * overlapping or touching segments merged.
 */
#include "pages/ScheduleCells.h"

#include <algorithm>
#include <cstdio>
#include <cwchar>

DayCells SegmentsToCells(const TimeSegment* segments, int count) {
    DayCells cells{};
    for (int n = 0; n < count; ++n) {
        const TimeSegment& s = segments[n];
        if (!s.enable) continue;
        // Clamped so a device's out-of-range time can never write past the day.
        const int start = std::clamp((s.startHour * 60 + s.startMinute) / kCellMinutes, 0, kDayCells);
        // The added minute lets 23:59 reach the end of the day: 1440 / 15 = 96. An end of 09:20
        // gives 561 / 15 = 37, so cell 36 (09:00-09:15) is the last one set.
        const int end = std::clamp((s.endHour * 60 + s.endMinute + 1) / kCellMinutes, 0, kDayCells);
        for (int i = start; i < end; ++i) cells[i] = 1;
    }
    return cells;
}

int CellsToSegments(const DayCells& cells, TimeSegment* segments, int count) {
    int runs = 0;
    int i = 0;
    while (i < kDayCells) {
        if (!cells[i]) {
            ++i;
            continue;
        }
        const int first = i;
        while (i < kDayCells && cells[i]) ++i;
        if (runs < count) {
            const int a = kCellMinutes * first;
            const int e = kCellMinutes * i;
            segments[runs] = TimeSegment{1, a / 60, a % 60, 0, e / 60, e % 60, 0};
        }
        ++runs;
    }
    for (int n = runs; n < count; ++n) segments[n] = TimeSegment{};
    return runs;
}

DayCells DragCells(const DayCells& saved, int anchor, int x, int cellWidth, int right) {
    DayCells cells = saved;
    if (cellWidth <= 0) return cells;
    const int lo = std::max(0, std::min(anchor, x));
    const int hi = std::min(right, std::max(anchor, x));
    for (int i = 0; i < kDayCells; ++i) {
        // With cells 8 wide, a drag from 10 to 19 sets cell 1 (centre 12) but not cell 2 (centre
        // 20).
        const int centre = cellWidth / 2 + i * cellWidth;
        if (lo <= centre && centre <= hi) cells[i] = 1;
    }
    return cells;
}

void FlipRun(DayCells& cells, int cell) {
    if (cell < 0 || cell >= kDayCells) return;
    const int32_t value = cells[cell] ? 0 : 1;
    cells[cell] = value;
    // The clicked cell already has its new value, so each loop flips neighbours until it meets one
    // that has that value too: with 4 to 7 armed, a click on 5 frees 6 and 7, stops at 8, then
    // frees 4 and stops at 3.
    for (int i = cell + 1; i < kDayCells && (cells[i] != 0) != (value != 0); ++i) cells[i] = value;
    for (int i = cell - 1; i >= 0 && (cells[i] != 0) != (value != 0); --i) cells[i] = value;
}

std::optional<CellRun> RunAtCell(const DayCells& cells, int cell) {
    if (cell < 0 || cell >= kDayCells || !cells[cell]) return std::nullopt;
    int first = cell;
    while (first > 0 && cells[first - 1]) --first;
    int end = cell + 1;
    while (end < kDayCells && cells[end]) ++end;
    return CellRun{first, end};
}

std::wstring RunTipText(const CellRun& run) {
    const int a = kCellMinutes * run.first;
    const int e = kCellMinutes * run.end;
    wchar_t text[32];
    std::swprintf(text, std::size(text), L"%02d:%02d-%02d:%02d", a / 60, a % 60, e / 60, e % 60);
    return text;
}
