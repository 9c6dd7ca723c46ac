#pragma once
// The element operations a document and an element wrapper share. Both stand
// for a node with children; an element also has an element node of its own,
// which the name, text, attribute and sibling operations work on. A document
// has none, so those answer null or -1 for it, as they do for an element whose
// node was removed.
#include <tinyxml.h>

#include "xml/CZXmlChildWrappers.h"
#include "xml/IZXmlDocument.h"
#include "xml/IZXmlElement.h"

template <class Interface>
class CZXmlNodeWrapper : public Interface {
public:
    IZXmlElement* FirstChildElement(const char* name) override;
    IZXmlElement* LastChildElement(const char* name) override;
    IZXmlElement* NextSiblingElement() override;
    IZXmlElement* PreviousSiblingElement() override;
    IZXmlAttribute* FirstAttribute() override;
    IZXmlAttribute* LastAttribute() override;
    int InsertChild(IZXmlElement* child, IZXmlElement* before) override;
    int RemoveChild(IZXmlElement* child) override;
    int SetName(const char* name) override;
    const char* GetName() override;
    int SetText(const char* text, BOOL cdata) override;
    const char* GetText(BYTE* cdata) override;
    int SetAttribute(const char* name, const char* value) override;
    const char* GetAttribute(const char* name) override;

protected:
    ~CZXmlNodeWrapper() override = default;

    // The node whose children the child operations work on; null once removed.
    virtual TiXmlNode* ParentNode() = 0;
    // The element node of the other operations; null for a document and once removed.
    virtual TiXmlElement* ElementNode() = 0;

    // Wrappers never own a node of a tree, so they may go after it.
    CZXmlChildWrappers m_children;
};

extern template class CZXmlNodeWrapper<IZXmlElement>;
extern template class CZXmlNodeWrapper<IZXmlDocument>;
