/*
 * Keeps one camera's cruises in a fixed array where the slot follows from the number, so a lookup
 * is an index and a check. Store and Remove mirror what the device accepted and adjust the count
 * with it. Set() hands out the whole record for filling, so the other methods check the numbers
 * they find there.
 */
#include "plugins/rtvideo/models/CruiseSet.h"

#include <cstring>

#include "common/StringUtil.h"

void CCruiseSet::Clear() { std::memset(&m_set, 0, sizeof m_set); }

std::vector<CruiseRow> CCruiseSet::Rows() const {
    std::vector<CruiseRow> rows;
    for (const CruiseWay& way : m_set.ways) {
        if (way.cruiseNo >= 1 && way.cruiseNo <= kMaxCruiseWays)
            rows.push_back({way.cruiseNo, TextFromField(way.cruiseName, sizeof way.cruiseName)});
    }
    return rows;
}

const CruiseWay* CCruiseSet::Find(int number) const {
    if (number < 1 || number > kMaxCruiseWays) return nullptr;
    const CruiseWay& way = m_set.ways[number - 1];
    return way.cruiseNo == number ? &way : nullptr;
}

// With slots 1, 2 and 4 in use this gives 3.
int CCruiseSet::FirstFreeNumber() const {
    for (int i = 0; i < kMaxCruiseWays; ++i)
        if (m_set.ways[i].cruiseNo == 0) return i + 1;
    return kMaxCruiseWays + 1;
}

bool CCruiseSet::NameTaken(const std::string& name, int ownNumber) const {
    for (int i = 0; i < kMaxCruiseWays; ++i) {
        // An ownNumber of 0 gives index -1, so no slot is skipped.
        if (i == ownNumber - 1) continue;
        const CruiseWay& way = m_set.ways[i];
        if (TextFromField(way.cruiseName, sizeof way.cruiseName) == name) return true;
    }
    return false;
}

void CCruiseSet::Store(const CruiseWay& way, bool added) {
    if (way.cruiseNo < 1 || way.cruiseNo > kMaxCruiseWays) return;
    CruiseWay& slot = m_set.ways[way.cruiseNo - 1];
    // Adding over a used slot replaces the cruise and leaves the count alone; an edit needs the
    // slot to hold that number already.
    if (added) {
        if (m_set.count >= kMaxCruiseWays) return;
        if (slot.cruiseNo == 0) ++m_set.count;
    } else if (slot.cruiseNo != way.cruiseNo) {
        return;
    }
    slot = way;
    slot.flag = 1;
}

void CCruiseSet::Remove(int number) {
    if (!Find(number)) return;
    std::memset(&m_set.ways[number - 1], 0, sizeof(CruiseWay));
    // The count may not match the slots, so it is kept from going below 0.
    if (m_set.count > 0) --m_set.count;
}
