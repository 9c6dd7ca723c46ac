/*
 * Turns the children of an XML element into texts, numbers, wall fractions and fixed record
 * fields. The readers all rest on one child-text lookup, where null means no child (or no element)
 * and "" a child without text, and they take their defaults from that difference.
 */
#include "plugins/tvwall/models/WallXmlRead.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "common/StringUtil.h"
#include "xml/IZXmlElement.h"

const char* WallChildText(IZXmlElement* element, const char* name) {
    if (!element) return nullptr;
    IZXmlElement* child = element->FirstChildElement(name);
    if (!child) return nullptr;
    const char* text = child->GetText(nullptr);
    return text ? text : "";
}

bool WallHasChildren(IZXmlElement* element, std::initializer_list<const char*> names) {
    for (const char* name : names)
        if (!WallChildText(element, name)) return false;
    return true;
}

long long WallChildInt(IZXmlElement* element, const char* name, long long missing) {
    const char* text = WallChildText(element, name);
    if (!text) return missing;
    return std::strtoll(text, nullptr, 10);
}

// The finite test must come before the clamp, which would pass NaN through and turn an infinity
// into 0 or 1. A text of 1.5 gives 1, and -0.2 gives 0.
bool WallChildFraction(IZXmlElement* element, const char* name, float& fraction) {
    const char* text = WallChildText(element, name);
    const float value = text ? std::strtof(text, nullptr) : 0.0f;
    fraction = 0.0f;
    if (!std::isfinite(value)) return false;
    fraction = std::min(std::max(value, 0.0f), 1.0f);
    return true;
}

void WallChildToField(IZXmlElement* element, const char* name, char* field, size_t size) {
    CopyTextToField(field, size, WallChildText(element, name));
}

// The action type and group name are not touched, nor is the division number without `withNumber`,
// so the caller sets those itself.
void ReadDivisionFields(IZXmlElement* element, bool withNumber, ST_DIVISION_INFO& division) {
    if (withNumber) division.divisionNum = static_cast<int32_t>(WallChildInt(element, "divisionNum"));
    WallChildToField(element, "encoderName", division.encoderName, sizeof division.encoderName);
    division.encoderChannel = static_cast<int32_t>(WallChildInt(element, "encoderChannel"));
    division.level = static_cast<int32_t>(WallChildInt(element, "level"));
    division.actionResult = static_cast<int32_t>(WallChildInt(element, "actionResult"));
}

ST_DIVISION_INFO EmptyDivision() {
    ST_DIVISION_INFO division;
    // This leaves the action type at 0 rather than kActionNone; the cell texts are empty for both.
    std::memset(&division, 0, sizeof division);
    division.divisionNum = -1;
    return division;
}
