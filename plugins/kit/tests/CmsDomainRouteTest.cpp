// The domain route as the CMS reads it: the domain's id, then the ids on the
// way in their order with their count, also when the domain is our own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugins/kit/CmsDomainRoute.h"
#include "xml/IZXmlDocument.h"
#include "xml/IZXmlElement.h"
#include "xml/IZXmlParser.h"
#include "xml/ZXmlPtr.h"

namespace {

struct RouteCase {
    const char* domainId;
    std::vector<std::string> route;
};

TEST(CmsDomainRoute, NamesTheDomainAndEveryIdOnTheWayWithTheirCount) {
    const RouteCase cases[] = {
        {"d-own", {}},
        {"d-child", {"d-child"}},
        {"d-grandchild", {"d-child", "d-grandchild"}},
    };
    ZXmlPtr<IZXmlParser> parser(ZevoCreateParser());
    ASSERT_TRUE(parser);
    for (const RouteCase& c : cases) {
        SCOPED_TRACE(c.domainId);
        IZXmlDocument* raw = nullptr;
        IZXmlElement* message = parser->CreateMessage(&raw, "GetAllArea");
        ZXmlPtr<IZXmlDocument> document(raw);
        ASSERT_TRUE(message);
        AddCmsDomainRoute(*parser, message, c.domainId, c.route);

        IZXmlElement* domainId = message->FirstChildElement("domainId");
        ASSERT_TRUE(domainId);
        EXPECT_STREQ(domainId->GetText() ? domainId->GetText() : "", c.domainId);
        IZXmlElement* node = message->FirstChildElement("domainNode");
        ASSERT_TRUE(node);
        IZXmlElement* before = node->PreviousSiblingElement();  // the route follows the id
        ASSERT_TRUE(before);
        EXPECT_STREQ(before->GetName(), "domainId");
        EXPECT_STREQ(node->GetAttribute("count"), std::to_string(c.route.size()).c_str());
        std::vector<std::string> ids;
        for (IZXmlElement* id = node->FirstChildElement("id"); id; id = id->NextSiblingElement())
            ids.push_back(id->GetText() ? id->GetText() : "");
        EXPECT_EQ(ids, c.route);
    }
}

}  // namespace
