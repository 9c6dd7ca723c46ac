#pragma once
// How a CMS request names the domain it is about: a "domainId" element, then a
// "domainNode" element holding the "id" of each domain on the way down from
// ours, with their number in its "count" attribute. The texts go as given
// (UTF-8); the plug-ins that ask the CMS about areas and domains share it.
#include <string>
#include <vector>

#include "xml/XmlForward.h"

void AddCmsDomainRoute(IZXmlParser& parser, IZXmlElement* request, const std::string& domainId,
                       const std::vector<std::string>& route);
