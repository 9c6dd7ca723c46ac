#pragma once
// The division modes of a screen: 1 one cell, 2 four (2 by 2), 3 six (one
// large and five small), 4 nine, 5 sixteen, 6 twenty-five, 7 thirty-six.
constexpr int kFirstDivisionMode = 1;
constexpr int kLastDivisionMode = 7;
// The mode a freshly listed screen is taken to have.
constexpr int kListedDivisionMode = 2;

bool IsDivisionMode(int mode);
// The number of cells of a mode; 0 for no mode.
int DivisionCellCount(int mode);
// Rows and columns of a square mode; false for mode 3 (the six-cell layout) and no mode.
bool DivisionGrid(int mode, int& rows, int& columns);
