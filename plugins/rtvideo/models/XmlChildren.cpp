/*
 * Finds or creates a named child element and sets its text, so callers need not check first
 * whether the element exists.
 */
#include "plugins/rtvideo/models/XmlChildren.h"

#include "xml/IZXmlParser.h"

IZXmlElement* EnsureChild(IZXmlParser* parser, IZXmlElement* parent, const std::string& name) {
    if (!parser || !parent) return nullptr;
    if (IZXmlElement* found = parent->FirstChildElement(name.c_str())) return found;
    IZXmlElement* created = parser->CreateElement();
    if (!created) return nullptr;
    created->SetName(name.c_str());
    if (parent->InsertChild(created) != 0) {
        // The parent did not take the element, so the reference held here must be dropped.
        created->Release();
        return nullptr;
    }
    return created;  // now the parent's
}

void SetChildText(IZXmlParser* parser, IZXmlElement* parent, const std::string& name, const std::string& text) {
    if (IZXmlElement* child = EnsureChild(parser, parent, name)) child->SetText(text.c_str(), FALSE);
}
