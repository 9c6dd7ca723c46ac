/*
 * Holds the domains, areas and devices of a simulated organisation in three flat lists that refer
 * to each other by id, filled by single calls, by generated bulk data or from XML. The tree is not
 * stored: the queries find parents and children by scanning the lists. They return pointers into
 * those lists, which adding further entries may invalidate. Empty domain ids are filled in at the
 * moment an entry is added, so the own domain should be set first.
 */
#include "tests/support/cms/SimOrganisation.h"

#include <cstdio>
#include <tinyxml.h>

#include "tests/support/cms/SimConfigAttributes.h"

namespace cmssim {
namespace {

// An empty attribute counts as missing. On failure `value` is left as it was and `error` names the
// element and the attribute.
bool Required(const TiXmlElement& element, const char* name, std::string& value, std::string& error) {
    const char* text = element.Attribute(name);
    if (!text || !*text) {
        error = std::string("<") + element.Value() + "> needs the attribute " + name;
        return false;
    }
    value = text;
    return true;
}

}  // namespace

void SimOrganisation::SetOwnDomain(const std::string& domainId, const std::string& domainName,
                                   const std::string& rootAreaId, const std::string& rootAreaName) {
    m_ownDomainId = domainId;
    // A domain without a parent is taken to be the own domain, so a repeated call renames it
    // instead of adding a second one.
    for (SimDomain& domain : m_domains) {
        if (domain.parentId.empty()) {
            domain.id = domainId;
            domain.name = domainName;
        }
    }
    // A root area stored without a domain is adopted before the RootArea check below, so it then
    // serves as the root and rootAreaId goes unused.
    for (SimArea& area : m_areas) {
        if (area.parentId.empty() && area.domainId.empty()) area.domainId = domainId;
    }
    if (!RootArea(domainId)) m_areas.push_back({rootAreaId, rootAreaName, domainId, ""});
    bool known = false;
    for (const SimDomain& domain : m_domains) known = known || domain.id == domainId;
    if (!known) m_domains.push_back({domainId, domainName, "", 1, 1});
}

void SimOrganisation::AddDomain(SimDomain domain, const std::string& rootAreaId, const std::string& rootAreaName) {
    // Runs before the move below, which would leave domain.id unusable. The empty parent id is
    // what marks the area as the domain's root.
    m_areas.push_back({rootAreaId, rootAreaName, domain.id, ""});
    m_domains.push_back(std::move(domain));
}

void SimOrganisation::AddArea(SimArea area) {
    if (area.domainId.empty()) area.domainId = m_ownDomainId;
    // An area without a parent is hung below the domain's root. If the domain has no root yet, the
    // parent stays empty and this area becomes the root itself.
    if (area.parentId.empty()) {
        if (const SimArea* root = RootArea(area.domainId)) area.parentId = root->id;
    }
    m_areas.push_back(std::move(area));
}

void SimOrganisation::AddDevice(SimDevice device) {
    if (device.domainId.empty()) device.domainId = m_ownDomainId;
    m_devices.push_back(std::move(device));
}

void SimOrganisation::Generate(const std::string& domainId, int areas, int devicesPerArea, int channelsPerDevice,
                               int offlineEvery) {
    const SimArea* root = RootArea(domainId);
    // The id is copied because AddArea below can reallocate m_areas and leave `root` dangling.
    // With no root the id is empty, so the first generated area becomes the root and the following
    // ones its sub-areas.
    const std::string rootId = root ? root->id : "";
    // Numbering goes on from the devices already stored: with 5 present the next is number 6, so
    // repeated calls give new device ids.
    int deviceNumber = static_cast<int>(m_devices.size());
    for (int a = 1; a <= areas; ++a) {
        char areaId[32];
        std::snprintf(areaId, sizeof areaId, "G%s-%04d", domainId.c_str(), a);
        AddArea({areaId, "Area " + std::to_string(a), domainId, rootId});
        for (int d = 1; d <= devicesPerArea; ++d) {
            ++deviceNumber;
            SimDevice device;
            char puId[32];
            std::snprintf(puId, sizeof puId, "PU%014d", deviceNumber);
            device.id = puId;
            device.name = "Device " + std::to_string(deviceNumber);
            device.domainId = domainId;
            device.areaId = areaId;
            // The number runs on across areas: offlineEvery 4 gives state 0 to devices 4, 8 and
            // 12, whichever area they fall in. The check for a positive value also keeps the
            // modulo from dividing by zero.
            device.state = offlineEvery > 0 && deviceNumber % offlineEvery == 0 ? 0 : 1;
            for (int c = 1; c <= channelsPerDevice; ++c) {
                char guId[32];
                // Channel 1 ends in -01, 99 in -99 and 100 in -00, so the ids within a device are
                // distinct for up to 100 channels.
                std::snprintf(guId, sizeof guId, "%s-AV-0-%02d", puId, c % 100);
                device.channels.push_back({guId, device.name + " camera " + std::to_string(c), 0, 0, c});
            }
            m_devices.push_back(std::move(device));
        }
    }
}

// Elements take effect in document order and reading stops at the first error, with the entries
// before it already added. A domain has to come before its areas: an area read first would find no
// root and become the root itself.
bool SimOrganisation::Read(const TiXmlElement& element, std::string& error) {
    for (const TiXmlElement* child = element.FirstChildElement(); child; child = child->NextSiblingElement()) {
        const std::string kind = child->Value();
        if (kind == "domain") {
            SimDomain domain;
            if (!Required(*child, "id", domain.id, error)) return false;
            domain.name = TextAttribute(*child, "name", domain.id);
            // Uses the own domain's id as it is now, which is why that has to be set before
            // reading.
            domain.parentId = TextAttribute(*child, "parent", m_ownDomainId);
            if (!NumberAttribute(*child, "auth", domain.authStatus, error) ||
                !NumberAttribute(*child, "online", domain.childStatus, error)) {
                return false;
            }
            AddDomain(domain, TextAttribute(*child, "rootAreaId", "1"),
                      TextAttribute(*child, "rootAreaName", domain.name));
        } else if (kind == "area") {
            SimArea area;
            if (!Required(*child, "id", area.id, error)) return false;
            area.name = TextAttribute(*child, "name", area.id);
            area.domainId = TextAttribute(*child, "domain", m_ownDomainId);
            area.parentId = TextAttribute(*child, "parent");
            AddArea(area);
        } else if (kind == "device") {
            SimDevice device;
            if (!Required(*child, "id", device.id, error) || !Required(*child, "area", device.areaId, error)) {
                return false;
            }
            device.name = TextAttribute(*child, "name", device.id);
            device.domainId = TextAttribute(*child, "domain", m_ownDomainId);
            if (!NumberAttribute(*child, "state", device.state, error) ||
                !NumberAttribute(*child, "type", device.type, error)) {
                return false;
            }
            // Child elements other than <channel> are passed over without an error, unlike unknown
            // elements one level up.
            for (const TiXmlElement* gu = child->FirstChildElement("channel"); gu;
                 gu = gu->NextSiblingElement("channel")) {
                SimChannel channel;
                if (!Required(*gu, "id", channel.id, error)) return false;
                channel.name = TextAttribute(*gu, "name", channel.id);
                if (!NumberAttribute(*gu, "type", channel.type, error) ||
                    !NumberAttribute(*gu, "attributes", channel.attributes, error) ||
                    !NumberAttribute(*gu, "number", channel.number, error)) {
                    return false;
                }
                device.channels.push_back(channel);
            }
            // Added only once its channels have all been read, so an error in one of them keeps
            // the whole device out.
            AddDevice(device);
        } else if (kind == "generate") {
            int areas = 0, devices = 0, channels = 0, offline = 0;
            if (!NumberAttribute(*child, "areas", areas, error) ||
                !NumberAttribute(*child, "devicesPerArea", devices, error) ||
                !NumberAttribute(*child, "channelsPerDevice", channels, error) ||
                !NumberAttribute(*child, "offlineEvery", offline, error)) {
                return false;
            }
            Generate(TextAttribute(*child, "domain", m_ownDomainId), areas, devices, channels, offline);
        } else {
            error = "unknown element <" + kind + "> in <organisation>";
            return false;
        }
    }
    return true;
}

const SimArea* SimOrganisation::RootArea(const std::string& domainId) const {
    for (const SimArea& area : m_areas) {
        if (area.domainId == domainId && area.parentId.empty()) return &area;
    }
    return nullptr;
}

const SimArea* SimOrganisation::FindArea(const std::string& domainId, const std::string& areaId) const {
    for (const SimArea& area : m_areas) {
        // An empty domainId matches every domain. Area ids may repeat between domains, as with the
        // root id "1" that Read falls back to, and then the area stored first wins.
        if (area.id == areaId && (domainId.empty() || area.domainId == domainId)) return &area;
    }
    return nullptr;
}

std::vector<const SimArea*> SimOrganisation::SubAreas(const SimArea& parent) const {
    std::vector<const SimArea*> result;
    for (const SimArea& area : m_areas) {
        // The domain is compared too, since another domain may have an area with the parent's id.
        // Only direct sub-areas are returned.
        if (area.domainId == parent.domainId && area.parentId == parent.id) result.push_back(&area);
    }
    return result;
}

std::vector<const SimDevice*> SimOrganisation::Devices(const SimArea& area) const {
    std::vector<const SimDevice*> result;
    for (const SimDevice& device : m_devices) {
        // Devices in sub-areas are not included; a caller wanting the whole branch has to descend
        // through SubAreas.
        if (device.domainId == area.domainId && device.areaId == area.id) result.push_back(&device);
    }
    return result;
}

const SimDevice* SimOrganisation::FindDevice(const std::string& deviceId) const {
    for (const SimDevice& device : m_devices) {
        if (device.id == deviceId) return &device;
    }
    return nullptr;
}

std::vector<const SimDomain*> SimOrganisation::ChildDomains(const std::string& domainId) const {
    std::vector<const SimDomain*> result;
    for (const SimDomain& domain : m_domains) {
        // The second test keeps an empty domainId from matching the domains that have no parent.
        if (domain.parentId == domainId && !domain.parentId.empty()) result.push_back(&domain);
    }
    return result;
}

size_t SimOrganisation::ChannelCount() const {
    size_t count = 0;
    for (const SimDevice& device : m_devices) count += device.channels.size();
    return count;
}

}  // namespace cmssim
