/*
 * Gives the configuration readers one way to load a file and to take optional attributes, where a
 * missing one keeps the caller's default.
 */
#include "tests/support/cms/SimConfigAttributes.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <tinyxml.h>

namespace cmssim {

std::optional<std::string> ReadConfigText(const std::string& path, std::string& error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot open " + path;
        return std::nullopt;
    }
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string TextAttribute(const TiXmlElement& element, const char* name, const std::string& fallback) {
    const char* value = element.Attribute(name);
    return value ? value : fallback;
}

bool NumberAttribute(const TiXmlElement& element, const char* name, long long& value, std::string& error) {
    const char* text = element.Attribute(name);
    if (!text) return true;
    char* end = nullptr;
    // Base 0 lets the prefix decide: "0x1F" gives 31 and "010" gives 8.
    long long parsed = std::strtoll(text, &end, 0);
    // The first test catches text with no digits, the second anything left over, as in "12ab".
    if (end == text || *end != '\0') {
        error = std::string("attribute ") + name + " of <" + element.Value() + "> is not a number: " + text;
        return false;
    }
    value = parsed;
    return true;
}

bool NumberAttribute(const TiXmlElement& element, const char* name, int& value, std::string& error) {
    // Starts from the caller's value, so a missing attribute writes that same value back.
    long long wide = value;
    if (!NumberAttribute(element, name, wide, error)) return false;
    value = static_cast<int>(wide);
    return true;
}

}  // namespace cmssim
