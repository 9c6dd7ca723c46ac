#include "xml/CZXmlElement.h"

#include <new>

#include "xml/CZXmlAttribute.h"
#include "xml/XmlCharacters.h"
#include "xml/XmlMemory.h"
#include "xml/XmlNodes.h"

namespace {

// Pairs every element of `original` with the element in the same place of `copy`.
void MapCopiedElements(const TiXmlNode* original, TiXmlNode* copy, ZXmlNodeMap& map) {
    if (original->ToElement() != nullptr) map[original] = copy->ToElement();
    const TiXmlNode* from = original->FirstChild();
    TiXmlNode* to = copy->FirstChild();
    for (; from != nullptr && to != nullptr; from = from->NextSibling(), to = to->NextSibling()) {
        MapCopiedElements(from, to, map);
    }
}

}  // namespace

CZXmlElement::CZXmlElement(TiXmlElement* node, std::unique_ptr<TiXmlElement> owned, IZXmlDocument* document)
    : m_ownedNode(std::move(owned)), m_node(node), m_document(document) {
    zxml::CountHeld(sizeof(CZXmlElement));
}

CZXmlElement::~CZXmlElement() { zxml::CountHeld(-static_cast<int64_t>(sizeof(CZXmlElement))); }

CZXmlElement* CZXmlElement::CreateFree(std::unique_ptr<TiXmlElement> node) {
    TiXmlElement* raw = node.get();
    return new (std::nothrow) CZXmlElement(raw, std::move(node), nullptr);
}

CZXmlElement* CZXmlElement::CreateInTree(TiXmlElement* node, IZXmlDocument* document) {
    return new (std::nothrow) CZXmlElement(node, nullptr, document);
}

void CZXmlElement::Release() { delete this; }

IZXmlDocument* CZXmlElement::GetDocument() { return m_document; }

IZXmlElement* CZXmlElement::FirstChildElement(const char* name) {
    return m_children.FindChild(m_node, name, false, m_document);
}

IZXmlElement* CZXmlElement::LastChildElement(const char* name) {
    return m_children.FindChild(m_node, name, true, m_document);
}

IZXmlElement* CZXmlElement::NextSiblingElement() {
    return m_node != nullptr ? m_children.HandOut(m_node->NextSiblingElement(), m_document) : nullptr;
}

IZXmlElement* CZXmlElement::PreviousSiblingElement() {
    if (m_node == nullptr) return nullptr;
    TiXmlNode* node = m_node->PreviousSibling();
    while (node != nullptr && node->ToElement() == nullptr) node = node->PreviousSibling();
    return m_children.HandOut(node != nullptr ? node->ToElement() : nullptr, m_document);
}

IZXmlElement* CZXmlElement::Clone() {
    if (m_node == nullptr) return nullptr;
    std::unique_ptr<TiXmlElement> copy(static_cast<TiXmlElement*>(m_node->Clone()));
    return copy != nullptr ? CreateFree(std::move(copy)) : nullptr;
}

IZXmlAttribute* CZXmlElement::FirstAttribute() {
    return m_node != nullptr ? CZXmlAttribute::Wrap(m_node->FirstAttribute()) : nullptr;
}

IZXmlAttribute* CZXmlElement::LastAttribute() {
    return m_node != nullptr ? CZXmlAttribute::Wrap(m_node->LastAttribute()) : nullptr;
}

int CZXmlElement::InsertChild(IZXmlElement* child, IZXmlElement* before) {
    return m_children.Insert(m_node, child, before, m_document);
}

int CZXmlElement::RemoveChild(IZXmlElement* child) { return CZXmlChildWrappers::Remove(m_node, child); }

int CZXmlElement::SetName(const char* name) {
    if (m_node == nullptr || name == nullptr) return -1;
    m_node->SetValue(name);
    return 0;
}

const char* CZXmlElement::GetName() { return m_node != nullptr ? m_node->Value() : nullptr; }

int CZXmlElement::SetText(const char* text, BOOL cdata) {
    if (m_node == nullptr) return -1;
    zxml::SetLeadingText(m_node, text, cdata != FALSE);
    return 0;
}

const char* CZXmlElement::GetText(BYTE* cdata) {
    if (m_node == nullptr) return nullptr;
    return zxml::GetLeadingText(m_node, cdata);
}

int CZXmlElement::SetAttribute(const char* name, const char* value) {
    if (m_node == nullptr || name == nullptr) return -1;
    if (value == nullptr) {
        m_node->RemoveAttribute(name);
    } else {
        m_node->SetAttribute(name, XmlCarriableText(value).c_str());
    }
    return 0;
}

const char* CZXmlElement::GetAttribute(const char* name) {
    if (m_node == nullptr || name == nullptr) return nullptr;
    return m_node->Attribute(name);
}

TiXmlElement* CZXmlElement::ReleaseOwnedNode() { return m_ownedNode.release(); }

void CZXmlElement::MoveToCopy(TiXmlElement* copy) {
    ZXmlNodeMap map;
    MapCopiedElements(m_node, copy, map);
    RemapNodes(map);
    m_ownedNode.reset();
}

void CZXmlElement::SetOwningDocument(IZXmlDocument* document) {
    m_document = document;
    m_children.SetOwningDocument(document);
}

void CZXmlElement::RemapNodes(const ZXmlNodeMap& map) {
    auto found = map.find(m_node);
    if (found != map.end()) m_node = found->second;
    m_children.RemapNodes(map);
}
