#pragma once
// What each cell of one screen plays, as last heard from the CMS: one record
// per division number; a new record for a number replaces the old one.
#include <cstddef>
#include <cstdint>
#include <map>

#include "plugins/tvwall/models/WallRecords.h"

class CScreenDivisions {
public:
    void Store(const ST_DIVISION_INFO& division) {
        m_cells[division.divisionNum] = division;
        ++m_versions[division.divisionNum];
    }
    // The record of a cell, null when none.
    const ST_DIVISION_INFO* Find(int divisionNum) const {
        auto found = m_cells.find(divisionNum);
        return found == m_cells.end() ? nullptr : &found->second;
    }
    // One cell's record; -1 removes them all.
    void Remove(int divisionNum) {
        if (divisionNum < 0) {
            m_cells.clear();
            ++m_removals;
        } else {
            m_cells.erase(divisionNum);
            ++m_versions[divisionNum];
        }
    }
    // Changes with every store or removal touching the cell: a request that
    // waited compares it to know whether the CMS told the cell meanwhile.
    uint64_t Version(int divisionNum) const {
        auto found = m_versions.find(divisionNum);
        return m_removals + (found == m_versions.end() ? 0 : found->second);
    }
    size_t Size() const { return m_cells.size(); }
    const std::map<int, ST_DIVISION_INFO>& Cells() const { return m_cells; }

private:
    std::map<int, ST_DIVISION_INFO> m_cells;
    std::map<int, uint64_t> m_versions;
    uint64_t m_removals = 0;
};
