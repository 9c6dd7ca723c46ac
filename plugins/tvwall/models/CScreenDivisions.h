#pragma once
// What each cell of one screen plays, as last heard from the CMS: one record
// per division number; a new record for a number replaces the old one.
#include <map>

#include "plugins/tvwall/models/WallRecords.h"

class CScreenDivisions {
public:
    void Store(const ST_DIVISION_INFO& division) { m_cells[division.divisionNum] = division; }
    // The record of a cell, null when none.
    const ST_DIVISION_INFO* Find(int divisionNum) const {
        auto found = m_cells.find(divisionNum);
        return found == m_cells.end() ? nullptr : &found->second;
    }
    // One cell's record; -1 removes them all.
    void Remove(int divisionNum) {
        if (divisionNum < 0) {
            m_cells.clear();
        } else {
            m_cells.erase(divisionNum);
        }
    }
    size_t Size() const { return m_cells.size(); }
    const std::map<int, ST_DIVISION_INFO>& Cells() const { return m_cells; }

private:
    std::map<int, ST_DIVISION_INFO> m_cells;
};
