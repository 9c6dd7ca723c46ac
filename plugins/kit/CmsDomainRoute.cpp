/*
 * Appends the domain id and the route to a request. If domainNode cannot be added, the request
 * keeps only the domainId; an empty route still gives a domainNode, with count 0.
 */
#include "plugins/kit/CmsDomainRoute.h"

#include "common/StringUtil.h"
#include "xml/IZXmlElement.h"
#include "xml/IZXmlParser.h"

void AddCmsDomainRoute(IZXmlParser& parser, IZXmlElement* request, const std::string& domainId,
                       const std::vector<std::string>& route) {
    parser.AddChildText(request, "domainId", domainId.c_str());
    IZXmlElement* domainNode = parser.AddChildText(request, "domainNode", "");
    if (!domainNode) return;
    for (const std::string& id : route) parser.AddChildText(domainNode, "id", id.c_str());
    domainNode->SetAttribute("count", IntToStr(static_cast<int32_t>(route.size())).c_str());
}
