/*
 * Keeps preset rows in a map keyed by number and vets a number and name before they are stored.
 * CheckStore has to run before Store, since Store itself checks nothing.
 */
#include "plugins/rtvideo/models/PresetMap.h"

#include <cstring>

#include "common/StringUtil.h"

bool CPresetMap::Insert(const PresetPoint& point) { return m_points.emplace(point.presetNo, point).second; }

const PresetPoint* CPresetMap::Find(int number) const {
    auto found = m_points.find(number);
    return found == m_points.end() ? nullptr : &found->second;
}

const char* CPresetMap::CheckStoreNumber(int number) {
    return number < 1 || number > kMaxPresetNumber ? "preset_sel" : nullptr;
}

const char* CPresetMap::CheckStore(int number, const std::string& name) const {
    if (const char* wrong = CheckStoreNumber(number)) return wrong;
    if (name.empty()) return "presetname_empty";
    // The name goes through a row first, which cuts it to the field's width as storing would. Two
    // long names that differ only past that width therefore count as equal.
    const std::string stored = TextFromField(MakeRow(number, name).presetName, sizeof(PresetPoint::presetName));
    for (const auto& [other, point] : m_points) {
        if (other != number && TextFromField(point.presetName, sizeof point.presetName) == stored)
            return "presetname_exist";
    }
    return nullptr;
}

void CPresetMap::Store(int number, const std::string& name) {
    auto found = m_points.find(number);
    if (found == m_points.end()) {
        m_points.emplace(number, MakeRow(number, name));
    } else {
        // Just the name is replaced; the row's other fields stay as they were.
        CopyTextToField(found->second.presetName, sizeof found->second.presetName, name.c_str());
    }
}

PresetPoint CPresetMap::MakeRow(int number, const std::string& name) {
    PresetPoint row{};
    // The cast keeps one byte: 255 fits, while 256 would wrap to 0.
    row.presetNo = static_cast<uint8_t>(number);
    CopyTextToField(row.presetName, sizeof row.presetName, name.c_str());
    return row;
}
