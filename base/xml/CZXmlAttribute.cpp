/*
 * Wraps a single TinyXML attribute; stepping to a neighbour makes a separate wrapper that needs
 * its own Release.
 */
#include "xml/CZXmlAttribute.h"

#include <new>

#include "xml/XmlCharacters.h"

IZXmlAttribute* CZXmlAttribute::Wrap(TiXmlAttribute* attribute) {
    if (attribute == nullptr) return nullptr;
    // Null therefore also means that memory ran out, not only that there is no attribute.
    return new (std::nothrow) CZXmlAttribute(attribute);
}

void CZXmlAttribute::Release() { delete this; }

IZXmlAttribute* CZXmlAttribute::Next() { return Wrap(m_attribute->Next()); }

IZXmlAttribute* CZXmlAttribute::Previous() { return Wrap(m_attribute->Previous()); }

int CZXmlAttribute::SetName(const char* name) {
    if (name == nullptr) return -1;
    m_attribute->SetName(name);
    return 0;
}

const char* CZXmlAttribute::GetName() { return m_attribute->Name(); }

int CZXmlAttribute::SetValue(const char* value) {
    // The converted text is a temporary; TinyXML copies it before it goes.
    m_attribute->SetValue(XmlCarriableText(value).c_str());
    return 0;
}

const char* CZXmlAttribute::GetValue() { return m_attribute->Value(); }
