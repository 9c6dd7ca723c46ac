#pragma once
// The plain logic of one day of an arming schedule as the schedule bar edits
// it (no widgets): 96 cells of a quarter of an hour, cell i covering the
// minutes [15 i, 15 i + 15) of the day, filled from the day's segments and
// read back as segments; the drag and double-click rules; the tip of a run.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "device/DeviceRecords.h"

constexpr int kDayCells = 96;
constexpr int kCellMinutes = 15;
// The bar keeps 128 flags; only the first 96 are used, the rest stay 0.
using DayCells = std::array<int32_t, 128>;

// A run of armed cells [first, end).
struct CellRun {
    int first;
    int end;
};

// Arms the cells of the enabled segments (seconds ignored): from the start's
// quarter hour up to the quarter hour whose last minute the end reaches, so
// 08:10-09:20 arms 08:00-09:15 and 00:00-24:00 the whole day.
DayCells SegmentsToCells(const TimeSegment* segments, int count);

// Writes the runs in ascending order as segments (enable 1, seconds 0; a run
// through the last cell ends at 24:00:00), zero-fills the slots left, and
// returns the number of runs, which may exceed `count` (the surplus is not written).
int CellsToSegments(const DayCells& cells, TimeSegment* segments, int count);

// A drag from the anchor to x over cells of width w: the saved cells, plus
// every cell whose centre lies between the two (the right end clamped to
// right, the left to 0). A drag never frees a cell.
DayCells DragCells(const DayCells& saved, int anchor, int x, int cellWidth, int right);

// A double-click on `cell`: the whole run of equal cells around it flips.
void FlipRun(DayCells& cells, int cell);

// The run whose cells contain `cell` (-1 or 96 and beyond: none).
std::optional<CellRun> RunAtCell(const DayCells& cells, int cell);

// "%02d:%02d-%02d:%02d" of a run; a run to the end of the day ends at 24:00.
std::wstring RunTipText(const CellRun& run);
