/*
 * Answers questions about division modes from tables indexed by mode, each read only after the
 * range check.
 */
#include "plugins/tvwall/models/DivisionModes.h"

bool IsDivisionMode(int mode) { return mode >= kFirstDivisionMode && mode <= kLastDivisionMode; }

int DivisionCellCount(int mode) {
    static const int kCells[] = {0, 1, 4, 6, 9, 16, 25, 36};
    return IsDivisionMode(mode) ? kCells[mode] : 0;
}

bool DivisionGrid(int mode, int& rows, int& columns) {
    // Side 0 marks mode 3, whose six cells form no square.
    static const int kSides[] = {0, 1, 2, 0, 3, 4, 5, 6};
    if (!IsDivisionMode(mode) || kSides[mode] == 0) return false;
    rows = columns = kSides[mode];
    return true;
}
