#pragma once
// Answers of the simulated CMS to the organisation-tree requests, from a
// SimOrganisation, with paging by startRow and pageSize:
// - GetAllArea: areaId -1 gives the domain's root area, any other id its sub-areas;
// - GetDeviceList: with domainNode (devices with their channels) one row per
//   channel, so a device whose channels run past a page continues on the
//   next; without it one row per device and no channels;
// - GetGuList: the channels of one device;
// - GetChildDomain: the child domains of a domain.
// Unknown areas and devices are answered with resultCode 1.
#include <functional>
#include <memory>
#include <optional>

#include "tests/support/cms/SimMessage.h"
#include "tests/support/cms/SimOrganisation.h"

namespace cmssim {

class CmsSimulator;
struct SimRequest;

void InstallTreeHandlers(CmsSimulator& simulator, std::shared_ptr<const SimOrganisation> organisation);

// The answer listing the areas below the request's areaId (-1: its domain's
// root area), `pageSize` a page, each row with id, name and what `more` adds;
// resultCode 1 when no area of that id is found in domain `lookIn` ("" any domain).
SimMessage AnswerAreaList(const SimOrganisation& organisation, const SimRequest& request, const std::string& lookIn,
                          long long pageSize, const std::function<void(SimElement&)>& more = {});

// The GetChildDomain answer, for stores that answer it beside requests of their own.
std::optional<SimMessage> AnswerChildDomains(const SimOrganisation& organisation, const SimRequest& request);

}  // namespace cmssim
