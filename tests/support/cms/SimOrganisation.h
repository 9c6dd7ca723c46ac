#pragma once
// The organisation a simulated CMS serves: domains, areas, devices (PUs) and
// their channels (GUs). Read from the <organisation> element of the
// simulator's configuration file, or generated at any size:
//
// <organisation>
//   <area id="10" name="East" parent="1"/>              parent: an area id (default: the domain's root area)
//   <device id="PU00000000000001" name="Gate" area="10" state="1" type="1">
//     <channel id="PU00000000000001-AV-0-01" name="Gate 1" type="0" attributes="1" number="1"/>
//   </device>
//   <domain id="2000" name="Branch" parent="1000" auth="1" online="1" rootAreaId="1" rootAreaName="Branch"/>
//   <generate areas="50" devicesPerArea="10" channelsPerDevice="20" offlineEvery="7" domain="1000"/>
// </organisation>
//
// Areas and devices may carry domain="..." (default: our own domain).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class TiXmlElement;

namespace cmssim {

struct SimChannel {
    std::string id;
    std::string name;
    int type = 0;  // 0 video, 1 alarm input, 2 alarm output, 3 display
    int attributes = 0;
    int number = 0;  // guNum; 0 leaves it out of the answers
};

struct SimDevice {
    std::string id;
    std::string name;
    std::string domainId;
    std::string areaId;
    int type = 1;
    int state = 1;
    std::vector<SimChannel> channels;
};

struct SimArea {
    std::string id;
    std::string name;
    std::string domainId;
    std::string parentId;  // empty for a domain's root area
};

struct SimDomain {
    std::string id;
    std::string name;
    std::string parentId;  // empty for our own domain
    int authStatus = 1;
    int childStatus = 1;
};

class SimOrganisation {
public:
    // Our own domain and its root area (the values of the login answer).
    void SetOwnDomain(const std::string& domainId, const std::string& domainName, const std::string& rootAreaId,
                      const std::string& rootAreaName);

    // Reads an <organisation> element; nothing, with a reason in `error`, when malformed.
    bool Read(const TiXmlElement& element, std::string& error);

    void AddDomain(SimDomain domain, const std::string& rootAreaId, const std::string& rootAreaName);
    void AddArea(SimArea area);
    void AddDevice(SimDevice device);
    // `areas` areas below the root area of `domainId`, each with `devicesPerArea`
    // devices of `channelsPerDevice` video channels; every `offlineEvery`-th
    // device is offline (0: none).
    void Generate(const std::string& domainId, int areas, int devicesPerArea, int channelsPerDevice, int offlineEvery);

    const std::string& OwnDomainId() const { return m_ownDomainId; }
    const SimArea* RootArea(const std::string& domainId) const;
    const SimArea* FindArea(const std::string& domainId, const std::string& areaId) const;
    std::vector<const SimArea*> SubAreas(const SimArea& parent) const;
    std::vector<const SimDevice*> Devices(const SimArea& area) const;
    const SimDevice* FindDevice(const std::string& deviceId) const;
    std::vector<const SimDomain*> ChildDomains(const std::string& domainId) const;
    size_t ChannelCount() const;
    const std::vector<SimDevice>& AllDevices() const { return m_devices; }

private:
    std::string m_ownDomainId;
    std::vector<SimDomain> m_domains;
    std::vector<SimArea> m_areas;
    std::vector<SimDevice> m_devices;
};

}  // namespace cmssim
