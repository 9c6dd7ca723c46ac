#pragma once
// One element of a simulated CMS message: a name, a text and child elements.
// Fields of a message are the children of its root; lists and records nest.
#include <optional>
#include <string>
#include <utility>
#include <vector>

class TiXmlElement;

namespace cmssim {

class SimElement {
public:
    SimElement() = default;
    SimElement(std::string name, std::string text = std::string());

    const std::string& Name() const { return m_name; }
    const std::string& Text() const { return m_text; }
    void SetText(std::string text) { m_text = std::move(text); }
    const std::vector<SimElement>& Children() const { return m_children; }

    // Appends a child and returns it, so lists can be built in place.
    SimElement& Add(std::string name, std::string text = std::string());
    SimElement& Add(std::string name, long long value);

    const SimElement* Child(const std::string& name) const;
    SimElement* Child(const std::string& name);
    // Text of the first child of that name; nothing when there is no such child.
    std::optional<std::string> ChildText(const std::string& name) const;
    // Sets the text of the first child of that name, adding the child when missing.
    void SetChild(const std::string& name, std::string text);
    // Removes every child of that name; true when one was there.
    bool RemoveChild(const std::string& name);

    // Attributes, kept in the order they were first set.
    void SetAttribute(const std::string& name, std::string value);
    std::optional<std::string> Attribute(const std::string& name) const;

    void WriteTo(TiXmlElement& target) const;
    static SimElement ReadFrom(const TiXmlElement& source);

private:
    std::string m_name;
    std::string m_text;
    std::vector<SimElement> m_children;
    std::vector<std::pair<std::string, std::string>> m_attributes;
};

}  // namespace cmssim
