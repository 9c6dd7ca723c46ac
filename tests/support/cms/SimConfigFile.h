#pragma once
// The simulator's configuration file (XML), read by the front end program:
//
// <cmsSimulator address="127.0.0.1" port="0">
//   <login domainId="1000" domainName="..." rootAreaId="1" rootAreaName="..."
//          cmsType="0" cuMinVersion="0" cmsVersion="0" badPasswordCode="1"/>
//   <user name="admin" password="admin" permissions="511" moduleSets="0"/>
//   <redirect host="127.0.0.1" port="7001" times="-1"/>
//   <refuse code="287"/>
//   <organisation>...</organisation>   areas, devices, channels, child domains (SimOrganisation.h)
//   <answer request="GetAllArea"><message type="GetAllAreaResponse">...</message></answer>
// </cmsSimulator>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/cms/SimLoginSettings.h"
#include "tests/support/cms/SimMessage.h"
#include "tests/support/cms/SimOrganisation.h"

namespace cmssim {

class CmsSimulator;

struct SimCannedAnswer {
    std::string request;
    SimMessage answer;
};

class SimConfigFile {
public:
    // Nothing, with a reason in `error`, when the file cannot be read or is malformed.
    static std::optional<SimConfigFile> Load(const std::string& path, std::string& error);
    static std::optional<SimConfigFile> Parse(const std::string& text, std::string& error);

    void ApplyTo(CmsSimulator& simulator) const;

    std::string address = "127.0.0.1";
    uint16_t port = 0;
    SimLoginSettings login;
    std::string redirectHost;
    uint16_t redirectPort = 0;
    int redirectTimes = 0;
    int refuseCode = 0;
    std::vector<SimCannedAnswer> answers;
    // Served by the tree handlers when the file has an <organisation>.
    std::shared_ptr<const SimOrganisation> organisation;
};

}  // namespace cmssim
