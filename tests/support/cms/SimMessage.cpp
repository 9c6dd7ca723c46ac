/*
 * Prints a message as an XML document and parses one back, leaving the fields to SimElement. The
 * type is held apart from the root's attributes: Parse takes it out of them and Print puts it
 * back.
 */
#include "tests/support/cms/SimMessage.h"

#include <cstdlib>
#include <memory>
#include <tinyxml.h>

namespace cmssim {

long long SimMessage::FieldInt(const std::string& name, long long fallback) const {
    std::optional<std::string> text = Field(name);
    if (!text || text->empty()) return fallback;
    char* end = nullptr;
    long long value = std::strtoll(text->c_str(), &end, 10);
    // No digits were read. Only the start has to be a number: "12ab" gives 12, "abc" the fallback,
    // and a value out of range is clamped by strtoll.
    if (end == text->c_str()) return fallback;
    return value;
}

std::string SimMessage::Print() const {
    TiXmlDocument document;
    document.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
    auto root = std::make_unique<TiXmlElement>("message");
    m_root.WriteTo(*root);
    if (m_hasType) root->SetAttribute("type", m_type);  // after the root's own attributes, so a new type wins
    document.LinkEndChild(root.release());
    TiXmlPrinter printer;
    printer.SetIndent("    ");
    printer.SetLineBreak("\n");
    document.Accept(&printer);
    return printer.Str();
}

std::optional<SimMessage> SimMessage::Parse(const std::string& text) {
    TiXmlDocument document;
    document.Parse(text.c_str(), nullptr, TIXML_ENCODING_UTF8);
    if (document.Error()) return std::nullopt;
    const TiXmlElement* root = document.FirstChildElement("message");
    if (!root) return std::nullopt;
    SimMessage message;
    message.m_root = SimElement::ReadFrom(*root);
    message.m_root.RemoveAttribute("type");  // kept as the message's type
    const char* type = root->Attribute("type");
    // Tells a missing type from an empty one, so Print writes type="" back but adds no attribute
    // where there was none.
    message.m_hasType = type != nullptr;
    message.m_type = type ? type : "";
    return message;
}

}  // namespace cmssim
