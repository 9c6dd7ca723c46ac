#pragma once
// An attribute wrapper: owns nothing, belongs to the caller.
#include <tinyxml.h>

#include "xml/IZXmlAttribute.h"

class CZXmlAttribute final : public IZXmlAttribute {
public:
    // A new wrapper, or null for a null attribute.
    static IZXmlAttribute* Wrap(TiXmlAttribute* attribute);

    void Release() override;
    IZXmlAttribute* Next() override;
    IZXmlAttribute* Previous() override;
    int SetName(const char* name) override;
    const char* GetName() override;
    int SetValue(const char* value) override;
    const char* GetValue() override;

private:
    explicit CZXmlAttribute(TiXmlAttribute* attribute) : m_attribute(attribute) {}
    ~CZXmlAttribute() override = default;

    TiXmlAttribute* m_attribute;
};
