#pragma once
// A CMS message as the simulator sees it: <message type="..."> with one child
// element per field. Printed and parsed with TinyXML directly, so the simulator
// never shares code with the client it checks.
#include <optional>
#include <string>

#include "tests/support/cms/SimElement.h"

namespace cmssim {

class SimMessage {
public:
    SimMessage() : m_root("message") {}
    explicit SimMessage(std::string type) : m_root("message"), m_type(std::move(type)) {}

    const std::string& Type() const { return m_type; }
    void SetType(std::string type) { m_type = std::move(type); }
    // False for a message whose root carries no "type" attribute.
    bool HasType() const { return m_hasType; }

    SimElement& Fields() { return m_root; }
    const SimElement& Fields() const { return m_root; }

    SimElement& Add(std::string name, std::string text = std::string()) {
        return m_root.Add(std::move(name), std::move(text));
    }
    SimElement& Add(std::string name, long long value) { return m_root.Add(std::move(name), value); }
    std::optional<std::string> Field(const std::string& name) const { return m_root.ChildText(name); }
    // The field as a decimal number; the fallback when absent or not a number.
    long long FieldInt(const std::string& name, long long fallback = -1) const;
    void SetField(const std::string& name, std::string text) { m_root.SetChild(name, std::move(text)); }

    // Printed form: declaration, then the root with each field on its own line.
    std::string Print() const;
    // Parses a body; nothing when it is not XML or its root is not "message".
    static std::optional<SimMessage> Parse(const std::string& text);

private:
    SimElement m_root;
    std::string m_type;
    bool m_hasType = true;
};

}  // namespace cmssim
