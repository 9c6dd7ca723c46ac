// The <device> element of the simulator's configuration file.
#include <cstdlib>
#include <sstream>
#include <tinyxml.h>

#include "tests/support/cms/SimConfigAttributes.h"
#include "tests/support/cms/SimDeviceHandlers.h"

namespace cmssim {

namespace {

// Reads decimal only, unlike NumberAttribute: "010" is 10 here and "0x1F" is an error. A missing
// attribute succeeds and leaves `value` alone.
bool Number(const TiXmlElement& element, const char* name, int& value, std::string& error) {
    const char* text = element.Attribute(name);
    if (!text) return true;
    char* end = nullptr;
    long parsed = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || parsed < -2147483647L || parsed > 2147483647L) {
        error = std::string("attribute ") + name + " of <" + element.Value() + "> is not a number: " + text;
        return false;
    }
    value = static_cast<int>(parsed);
    return true;
}

// Empty items are dropped, so "a,,b," gives a and b. Spaces are kept: "a, b" gives "a" and " b".
std::vector<std::string> CommaList(const std::string& text) {
    std::vector<std::string> items;
    std::stringstream stream(text);
    for (std::string item; std::getline(stream, item, ',');)
        if (!item.empty()) items.push_back(item);
    return items;
}

}  // namespace

// Reads only the <device> element and ignores the other sections, so it can share a file with
// SimConfigFile. On an error nothing is returned, even if part of the element was already read.
std::optional<SimDeviceSettings> ParseDeviceSettings(const std::string& text, std::string& error) {
    TiXmlDocument document;
    document.Parse(text.c_str(), nullptr, TIXML_ENCODING_UTF8);
    if (document.Error()) {
        error = std::string("malformed configuration: ") + document.ErrorDesc();
        return std::nullopt;
    }
    SimDeviceSettings settings;
    const TiXmlElement* root = document.FirstChildElement("cmsSimulator");
    const TiXmlElement* device = root ? root->FirstChildElement("device") : nullptr;
    // A missing root or <device> is not an error here: the caller gets the default settings.
    if (!device) return settings;
    // Attributes read without a fallback become empty when missing; decodeName and serverTime keep
    // the defaults they pass in.
    settings.userName = TextAttribute(*device, "userName");
    settings.password = TextAttribute(*device, "password");
    settings.mediaUrlTemplate = TextAttribute(*device, "mediaUrlTemplate");
    settings.recordUrlTemplate = TextAttribute(*device, "recordUrlTemplate");
    settings.decodeName = TextAttribute(*device, "decodeName", settings.decodeName);
    settings.decodePath = TextAttribute(*device, "decodePath");
    settings.serverTime = TextAttribute(*device, "serverTime", settings.serverTime);
    // Stops at the first bad number, so `error` names that attribute.
    if (!Number(*device, "keepAliveTime", settings.keepAliveTime, error) ||
        !Number(*device, "badLoginCode", settings.badLoginCode, error) ||
        !Number(*device, "storeLogRows", settings.storeLogRows, error) ||
        !Number(*device, "storeLogSession", settings.storeLogSession, error))
        return std::nullopt;
    // Number accepts negative values, so a row count needs its own check.
    if (settings.storeLogRows < 0) {
        error = "storeLogRows must not be negative";
        return std::nullopt;
    }
    // Keyed by guId: a later element with the same id replaces the earlier url.
    for (const TiXmlElement* media = device->FirstChildElement("media"); media;
         media = media->NextSiblingElement("media"))
        settings.mediaUrls[TextAttribute(*media, "guId")] = TextAttribute(*media, "url");
    // Kept as a list in file order, duplicates included. An hdGroups text of "1,2" becomes two
    // entries, and a missing one an empty list.
    for (const TiXmlElement* mss = device->FirstChildElement("mss"); mss; mss = mss->NextSiblingElement("mss"))
        settings.mss.push_back(
            {TextAttribute(*mss, "id"), TextAttribute(*mss, "name"), CommaList(TextAttribute(*mss, "hdGroups"))});
    for (const TiXmlElement* map = device->FirstChildElement("mapLocation"); map;
         map = map->NextSiblingElement("mapLocation")) {
        // Made anew for each element, so a missing attribute takes the struct's default and not
        // the value of the element before.
        SimMapLocation location;
        if (!Number(*map, "defenceId", location.defenceId, error) || !Number(*map, "mapId", location.mapId, error) ||
            !Number(*map, "x", location.coordinateX, error) || !Number(*map, "y", location.coordinateY, error))
            return std::nullopt;
        settings.mapLocations[TextAttribute(*map, "guId")] = location;
    }
    return settings;
}

std::optional<SimDeviceSettings> LoadDeviceSettings(const std::string& path, std::string& error) {
    // Passes on the reason for a file that cannot be opened, as ParseDeviceSettings does for bad
    // content.
    const std::optional<std::string> text = ReadConfigText(path, error);
    if (!text) return std::nullopt;
    return ParseDeviceSettings(*text, error);
}

}  // namespace cmssim
