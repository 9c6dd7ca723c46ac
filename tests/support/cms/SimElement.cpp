/*
 * Keeps a message as a tree of named elements and converts it to and from TinyXML nodes. ReadFrom
 * builds the tree by calling itself for nested elements, and WriteTo walks it the same way in the
 * other direction. Children are kept in the order they were added and names may repeat, which is
 * how a list holds its rows; the lookups by name stop at the first match.
 */
#include "tests/support/cms/SimElement.h"

#include <algorithm>
#include <memory>
#include <tinyxml.h>

namespace cmssim {

SimElement::SimElement(std::string name, std::string text) : m_name(std::move(name)), m_text(std::move(text)) {}

SimElement& SimElement::Add(std::string name, std::string text) {
    // The reference points into the m_children vector, so a later Add on the same parent may move
    // the element and leave the reference dangling. Fill a row completely before adding its next
    // sibling.
    m_children.emplace_back(std::move(name), std::move(text));
    return m_children.back();
}

SimElement& SimElement::Add(std::string name, long long value) { return Add(std::move(name), std::to_string(value)); }

const SimElement* SimElement::Child(const std::string& name) const {
    for (const SimElement& child : m_children) {
        if (child.m_name == name) return &child;
    }
    return nullptr;
}

SimElement* SimElement::Child(const std::string& name) {
    for (SimElement& child : m_children) {
        if (child.m_name == name) return &child;
    }
    return nullptr;
}

std::optional<std::string> SimElement::ChildText(const std::string& name) const {
    const SimElement* child = Child(name);
    if (!child) return std::nullopt;
    return child->m_text;
}

void SimElement::SetChild(const std::string& name, std::string text) {
    // With several children of that name only the first gets the new text; the others keep theirs.
    if (SimElement* child = Child(name)) {
        child->m_text = std::move(text);
    } else {
        Add(name, std::move(text));
    }
}

bool SimElement::RemoveChild(const std::string& name) {
    auto first = std::remove_if(m_children.begin(), m_children.end(),
                                [&](const SimElement& child) { return child.m_name == name; });
    // Has to be worked out before the erase, which invalidates `first`.
    bool removed = first != m_children.end();
    m_children.erase(first, m_children.end());
    return removed;
}

void SimElement::SetAttribute(const std::string& name, std::string value) {
    // Overwriting in place keeps names unique and leaves the attribute at its old position.
    for (auto& attribute : m_attributes) {
        if (attribute.first == name) {
            attribute.second = std::move(value);
            return;
        }
    }
    m_attributes.emplace_back(name, std::move(value));
}

std::optional<std::string> SimElement::Attribute(const std::string& name) const {
    for (const auto& attribute : m_attributes) {
        if (attribute.first == name) return attribute.second;
    }
    return std::nullopt;
}

void SimElement::RemoveAttribute(const std::string& name) {
    m_attributes.erase(std::remove_if(m_attributes.begin(), m_attributes.end(),
                                      [&](const auto& attribute) { return attribute.first == name; }),
                       m_attributes.end());
}

void SimElement::WriteTo(TiXmlElement& target) const {
    for (const auto& attribute : m_attributes) target.SetAttribute(attribute.first, attribute.second);
    // Text goes out ahead of the child elements, and an empty text makes no node.
    if (!m_text.empty()) target.LinkEndChild(new TiXmlText(m_text));
    for (const SimElement& child : m_children) {
        // The unique_ptr owns the element until LinkEndChild takes it over, so nothing leaks if
        // filling it throws.
        auto element = std::make_unique<TiXmlElement>(child.m_name);
        child.WriteTo(*element);
        target.LinkEndChild(element.release());
    }
}

SimElement SimElement::ReadFrom(const TiXmlElement& source) {
    SimElement result(source.Value());
    for (const TiXmlAttribute* attribute = source.FirstAttribute(); attribute; attribute = attribute->Next())
        result.m_attributes.emplace_back(attribute->Name(), attribute->Value());
    for (const TiXmlNode* node = source.FirstChild(); node; node = node->NextSibling()) {
        // Pieces of text around child elements are joined: a<b/>c is read as the text "ac" and
        // would be written back as ac<b/>. Comments and other node kinds are dropped.
        if (const TiXmlText* text = node->ToText()) {
            result.m_text += text->Value();
        } else if (const TiXmlElement* child = node->ToElement()) {
            result.m_children.push_back(ReadFrom(*child));
        }
    }
    return result;
}

}  // namespace cmssim
