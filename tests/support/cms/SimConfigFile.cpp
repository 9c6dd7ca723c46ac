/*
 * Turns the XML configuration into a SimConfigFile and then carries its settings over to a
 * simulator. Load reads the text and leaves the rest to Parse, which gives up at the first error,
 * so a caller gets a complete configuration or none. Sections are looked up by name, so their
 * order in the file does not matter, but Parse must read the login settings before it builds the
 * organisation, which takes its own domain from them. ApplyTo can be run on the finished object
 * without the XML.
 */
#include "tests/support/cms/SimConfigFile.h"

#include <tinyxml.h>

#include "tests/support/cms/CmsSimulator.h"
#include "tests/support/cms/SimConfigAttributes.h"
#include "tests/support/cms/SimTreeHandlers.h"

namespace cmssim {
namespace {

// Checks the range while the value is still wide; narrowed first, 65537 would pass as port 1. On
// failure `port` is left as it was.
bool PortAttribute(const TiXmlElement& element, uint16_t& port, std::string& error) {
    long long value = port;
    if (!NumberAttribute(element, "port", value, error)) return false;
    if (value < 0 || value > 65535) {
        error = "port out of range: " + std::to_string(value);
        return false;
    }
    port = static_cast<uint16_t>(value);
    return true;
}

}  // namespace

std::optional<SimConfigFile> SimConfigFile::Load(const std::string& path, std::string& error) {
    const std::optional<std::string> text = ReadConfigText(path, error);
    if (!text) return std::nullopt;
    return Parse(*text, error);
}

std::optional<SimConfigFile> SimConfigFile::Parse(const std::string& text, std::string& error) {
    TiXmlDocument document;
    document.Parse(text.c_str(), nullptr, TIXML_ENCODING_UTF8);
    if (document.Error()) {
        error = std::string("malformed configuration: ") + document.ErrorDesc();
        return std::nullopt;
    }
    const TiXmlElement* root = document.FirstChildElement("cmsSimulator");
    if (!root) {
        error = "the configuration has no <cmsSimulator> root";
        return std::nullopt;
    }
    SimConfigFile config;
    // Passing the field's present value as the fallback keeps the default set in the header when
    // the attribute is missing. The login section below works the same way.
    config.address = TextAttribute(*root, "address", config.address);
    if (!PortAttribute(*root, config.port, error)) return std::nullopt;

    if (const TiXmlElement* login = root->FirstChildElement("login")) {
        SimLoginSettings& settings = config.login;
        settings.domainId = TextAttribute(*login, "domainId", settings.domainId);
        settings.domainName = TextAttribute(*login, "domainName", settings.domainName);
        settings.rootAreaId = TextAttribute(*login, "rootAreaId", settings.rootAreaId);
        settings.rootAreaName = TextAttribute(*login, "rootAreaName", settings.rootAreaName);
        // Wide copies preloaded with the defaults, so absent attributes leave the settings
        // unchanged when they are copied back.
        long long cmsType = settings.cmsType, badCode = settings.badPasswordCode;
        if (!NumberAttribute(*login, "cmsType", cmsType, error) ||
            !NumberAttribute(*login, "cuMinVersion", settings.cuMinVersion, error) ||
            !NumberAttribute(*login, "cmsVersion", settings.cmsVersion, error) ||
            !NumberAttribute(*login, "badPasswordCode", badCode, error)) {
            return std::nullopt;
        }
        settings.cmsType = static_cast<int>(cmsType);
        settings.badPasswordCode = static_cast<int>(badCode);
    }
    // Users are kept in file order with no check for duplicate or empty names. Absent permissions
    // and moduleSets count as 0.
    for (const TiXmlElement* user = root->FirstChildElement("user"); user; user = user->NextSiblingElement("user")) {
        SimUser entry;
        entry.name = TextAttribute(*user, "name", "");
        entry.password = TextAttribute(*user, "password", "");
        long long permissions = 0, moduleSets = 0;
        if (!NumberAttribute(*user, "permissions", permissions, error) ||
            !NumberAttribute(*user, "moduleSets", moduleSets, error)) {
            return std::nullopt;
        }
        entry.permissions = static_cast<uint32_t>(permissions);
        entry.moduleSets = static_cast<int32_t>(moduleSets);
        config.login.users.push_back(entry);
    }
    if (const TiXmlElement* redirect = root->FirstChildElement("redirect")) {
        config.redirectHost = TextAttribute(*redirect, "host", "127.0.0.1");
        // The element alone is enough to switch redirection on: without a times attribute the
        // count is -1, whereas without the element redirectTimes stays 0 and ApplyTo skips the
        // redirect.
        long long times = -1;
        if (!PortAttribute(*redirect, config.redirectPort, error) ||
            !NumberAttribute(*redirect, "times", times, error)) {
            return std::nullopt;
        }
        config.redirectTimes = static_cast<int>(times);
    }
    if (const TiXmlElement* refuse = root->FirstChildElement("refuse")) {
        // An element without a code leaves refuseCode at 0, the same as no element at all.
        long long code = 0;
        if (!NumberAttribute(*refuse, "code", code, error)) return std::nullopt;
        config.refuseCode = static_cast<int>(code);
    }
    if (const TiXmlElement* element = root->FirstChildElement("organisation")) {
        auto organisation = std::make_shared<SimOrganisation>();
        const SimLoginSettings& own = config.login;
        // Needs the final login values, so this block has to stay below the login block. The
        // domain is set before Read goes through the areas and devices.
        organisation->SetOwnDomain(own.domainId, own.domainName, own.rootAreaId, own.rootAreaName);
        if (!organisation->Read(*element, error)) return std::nullopt;
        config.organisation = organisation;
    }
    for (const TiXmlElement* answer = root->FirstChildElement("answer"); answer;
         answer = answer->NextSiblingElement("answer")) {
        const TiXmlElement* message = answer->FirstChildElement("message");
        const char* request = answer->Attribute("request");
        // Both parts are required, and one incomplete answer rejects the whole configuration.
        if (!request || !message) {
            error = "an <answer> needs a request attribute and a <message> child";
            return std::nullopt;
        }
        // SimMessage::Parse takes text, so the child element is printed back to XML and parsed
        // again as a message.
        TiXmlPrinter printer;
        message->Accept(&printer);
        std::optional<SimMessage> parsed = SimMessage::Parse(printer.Str());
        if (!parsed) {
            error = std::string("the answer to ") + request + " is not a message";
            return std::nullopt;
        }
        config.answers.push_back({request, *parsed});
    }
    return config;
}

// Address and port are not applied here; whoever starts the simulator has to use them. The
// organisation pointer is null when the file has no such element, and then no tree handlers are
// installed.
void SimConfigFile::ApplyTo(CmsSimulator& simulator) const {
    simulator.SetLoginSettings(login);
    if (redirectTimes != 0) simulator.RedirectLogin(redirectHost, redirectPort, redirectTimes);
    // Runs without a condition, so a configuration without a refusal passes 0.
    simulator.RefuseLogin(refuseCode);
    if (organisation) InstallTreeHandlers(simulator, organisation);
    for (const SimCannedAnswer& canned : answers) simulator.SetAnswer(canned.request, canned.answer);
}

}  // namespace cmssim
