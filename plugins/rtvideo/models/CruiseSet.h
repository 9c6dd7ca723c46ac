#pragma once
// The cruises of one camera as the cruise page keeps them: the cruise
// numbered n in slot n - 1, a slot with number 0 free. The list shows every
// slot that holds a cruise, all 16 of them, whatever count the device gave.
#include <string>
#include <vector>

#include "device/config/ConfigRecords.h"

struct CruiseRow {
    int number;
    std::string name;
};

class CCruiseSet {
public:
    void Clear();
    CruiseWaySet& Set() { return m_set; }
    const CruiseWaySet& Set() const { return m_set; }
    std::vector<CruiseRow> Rows() const;
    int Count() const { return m_set.count; }
    // The slot holding that number (1 to 16), or null.
    const CruiseWay* Find(int number) const;
    // The number an added cruise proposes: first free slot + 1, 17 when none is free.
    int FirstFreeNumber() const;
    // Another slot than the cruise's own holds the same name (bytes compared).
    bool NameTaken(const std::string& name, int ownNumber) const;
    // After the device took an added or edited cruise (its number set).
    void Store(const CruiseWay& way, bool added);
    // After the device deleted it.
    void Remove(int number);

private:
    CruiseWaySet m_set{};
};
