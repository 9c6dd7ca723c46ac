/*
 * Carries out the shared element operations by asking the derived class for a node and passing the
 * work to TinyXML, m_children or the zxml helpers. Child operations use ParentNode(), which a
 * document answers with its tree. The others use ElementNode() and check it for null on each call,
 * because a node can be removed while its wrapper lives on.
 */
#include "xml/CZXmlNodeWrapper.h"

#include "xml/CZXmlAttribute.h"
#include "xml/XmlCharacters.h"
#include "xml/XmlNodes.h"

template <class Interface>
IZXmlElement* CZXmlNodeWrapper<Interface>::FirstChildElement(const char* name) {
    // this-> is required: the base class depends on the template parameter, so a plain
    // GetDocument() would not be looked up there.
    return m_children.FindChild(ParentNode(), name, false, this->GetDocument());
}

template <class Interface>
IZXmlElement* CZXmlNodeWrapper<Interface>::LastChildElement(const char* name) {
    return m_children.FindChild(ParentNode(), name, true, this->GetDocument());
}

template <class Interface>
IZXmlElement* CZXmlNodeWrapper<Interface>::NextSiblingElement() {
    TiXmlElement* node = ElementNode();
    return node != nullptr ? m_children.HandOut(node->NextSiblingElement(), this->GetDocument()) : nullptr;
}

template <class Interface>
IZXmlElement* CZXmlNodeWrapper<Interface>::PreviousSiblingElement() {
    TiXmlElement* element = ElementNode();
    if (element == nullptr) return nullptr;
    // TinyXML has no backward counterpart to NextSiblingElement, so other nodes are stepped over
    // by hand: in <a/>text<b/>, the walk from b passes the text and stops at a.
    TiXmlNode* node = element->PreviousSibling();
    while (node != nullptr && node->ToElement() == nullptr) node = node->PreviousSibling();
    return m_children.HandOut(node != nullptr ? node->ToElement() : nullptr, this->GetDocument());
}

template <class Interface>
IZXmlAttribute* CZXmlNodeWrapper<Interface>::FirstAttribute() {
    TiXmlElement* node = ElementNode();
    return node != nullptr ? CZXmlAttribute::Wrap(node->FirstAttribute()) : nullptr;
}

template <class Interface>
IZXmlAttribute* CZXmlNodeWrapper<Interface>::LastAttribute() {
    TiXmlElement* node = ElementNode();
    return node != nullptr ? CZXmlAttribute::Wrap(node->LastAttribute()) : nullptr;
}

template <class Interface>
int CZXmlNodeWrapper<Interface>::InsertChild(IZXmlElement* child, IZXmlElement* before) {
    return m_children.Insert(ParentNode(), child, before, this->GetDocument());
}

template <class Interface>
int CZXmlNodeWrapper<Interface>::RemoveChild(IZXmlElement* child) {
    return CZXmlChildWrappers::Remove(ParentNode(), child);
}

template <class Interface>
int CZXmlNodeWrapper<Interface>::SetName(const char* name) {
    TiXmlElement* node = ElementNode();
    if (node == nullptr || name == nullptr) return -1;
    node->SetValue(name);
    return 0;
}

template <class Interface>
const char* CZXmlNodeWrapper<Interface>::GetName() {
    TiXmlElement* node = ElementNode();
    return node != nullptr ? node->Value() : nullptr;
}

template <class Interface>
int CZXmlNodeWrapper<Interface>::SetText(const char* text, BOOL cdata) {
    TiXmlElement* node = ElementNode();
    if (node == nullptr) return -1;
    zxml::SetLeadingText(node, text, cdata != FALSE);
    return 0;
}

template <class Interface>
const char* CZXmlNodeWrapper<Interface>::GetText(BYTE* cdata) {
    TiXmlElement* node = ElementNode();
    if (node == nullptr) return nullptr;
    return zxml::GetLeadingText(node, cdata);
}

template <class Interface>
int CZXmlNodeWrapper<Interface>::SetAttribute(const char* name, const char* value) {
    TiXmlElement* node = ElementNode();
    if (node == nullptr || name == nullptr) return -1;
    // Removing an attribute that is not there also returns 0.
    if (value == nullptr) {
        node->RemoveAttribute(name);
    } else {
        // Characters XML 1.0 cannot carry are dropped, so an 'a', a byte 0x01 and a 'b' are stored
        // as "ab". The temporary string lives until the call ends, and TinyXML keeps its own copy.
        node->SetAttribute(name, XmlCarriableText(value).c_str());
    }
    return 0;
}

template <class Interface>
const char* CZXmlNodeWrapper<Interface>::GetAttribute(const char* name) {
    TiXmlElement* node = ElementNode();
    if (node == nullptr || name == nullptr) return nullptr;
    // Null means the attribute is missing; one with an empty value gives "".
    return node->Attribute(name);
}

// The member bodies exist only in this file, so another Interface needs its own line here and a
// matching extern declaration in the header, or its users will not link.
template class CZXmlNodeWrapper<IZXmlElement>;
template class CZXmlNodeWrapper<IZXmlDocument>;
