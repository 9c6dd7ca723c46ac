#pragma once
// The cameras a matrix keyboard can call by number, as the key-number editor
// keeps them: rows in ascending key number (1..999), one row per camera (ids
// compared without regard to case), moved, renumbered and removed by row.
#include <string>
#include <vector>

#include "nodetree/NodeInfo.h"
#include "plugins/tvwall/models/WallRecords.h"

constexpr int kMaxKeyNumber = 999;

class CKeyNumberList {
public:
    // Rows as loaded, appended in the order given.
    void Append(const ST_GUID_KEY_INFO& row) { m_rows.push_back(row); }
    const std::vector<ST_GUID_KEY_INFO>& Rows() const { return m_rows; }
    int Count() const { return static_cast<int>(m_rows.size()); }

    // 1 for an empty list; the last number + 1 while that is at most 999;
    // else the first position i (from 1) whose row does not hold i; 0 when none is free.
    int FirstFreeNumber() const;
    // Adds a video channel with that number at its sorted place; the row, or
    // -1 when the camera is listed already or the number is outside 1..999 or held.
    int AddChannel(const NodeInfo& channel, int number);
    // Adds channels with consecutive numbers from the first free one, passing
    // over numbers already held; a number that would pass 999 becomes the
    // first free one instead. Stops when none is free.
    int AddChannels(const std::vector<NodeInfo>& channels);
    // Exchanges the camera of the row with the one above or below; each row keeps its number.
    bool MoveUp(int row);
    bool MoveDown(int row);
    bool Remove(int row);
    void Clear() { m_rows.clear(); }
    // Gives the row a new number and moves it to its sorted place; false when
    // the number is the same, outside 1..999 or held by another row. `row` becomes its new place.
    bool Renumber(int& row, int number);
    bool SetLevel(int row, int level);
    bool HasCamera(const std::string& guId) const;
    bool HoldsNumber(int number) const;

private:
    int InsertSorted(const ST_GUID_KEY_INFO& record);
    bool Exchange(int row, int other);

    std::vector<ST_GUID_KEY_INFO> m_rows;
};
