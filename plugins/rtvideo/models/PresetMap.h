#pragma once
// The presets of one camera as the preset window and the cruise editor keep
// them: number to row, in number order; a second row of a number already
// known is not taken. Also the checks made before a preset is stored.
#include <map>
#include <string>

#include "device/config/ConfigRecords.h"

constexpr int kMaxPresetNumber = 255;

class CPresetMap {
public:
    void Clear() { m_points.clear(); }
    // False when the number is already there (the first row stays).
    bool Insert(const PresetPoint& point);
    const PresetPoint* Find(int number) const;
    // The language key (section "realtime") of what is wrong with storing the
    // name under the number, or null when it may be stored. A preset keeps its
    // own name; another preset's name is refused (bytes compared).
    static const char* CheckStoreNumber(int number);
    const char* CheckStore(int number, const std::string& name) const;
    // After the device took it: a new number gets the row, an existing one the new name.
    void Store(int number, const std::string& name);
    void Remove(int number) { m_points.erase(number); }
    const std::map<int, PresetPoint>& Points() const { return m_points; }
    // A preset row with the name terminated within its field.
    static PresetPoint MakeRow(int number, const std::string& name);

private:
    std::map<int, PresetPoint> m_points;
};
