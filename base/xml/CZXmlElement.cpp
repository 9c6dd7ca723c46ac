/*
 * Keeps an element wrapper in step with its TinyXML node as the node passes from free to part of a
 * tree. While free, the wrapper holds the node in m_ownedNode as well as in m_node; joining a tree
 * ends that ownership, either by giving the node up or by switching to a copy. Changes of node or
 * document are passed down through m_children.
 */
#include "xml/CZXmlElement.h"

#include <new>

#include "xml/XmlMemory.h"

namespace {

// Pairs every element of `original` with the element in the same place of `copy`.
void MapCopiedElements(const TiXmlNode* original, TiXmlNode* copy, ZXmlNodeMap& map) {
    if (original->ToElement() != nullptr) map[original] = copy->ToElement();
    const TiXmlNode* from = original->FirstChild();
    TiXmlNode* to = copy->FirstChild();
    // A clone keeps the order of children, so position alone matches them; texts and comments are
    // stepped over in both lists alike.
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
    // Taken before the move: within the call below, get() could run after `node` was emptied.
    TiXmlElement* raw = node.get();
    return new (std::nothrow) CZXmlElement(raw, std::move(node), nullptr);
}

CZXmlElement* CZXmlElement::CreateInTree(TiXmlElement* node, IZXmlDocument* document) {
    return new (std::nothrow) CZXmlElement(node, nullptr, document);
}

void CZXmlElement::Release() { delete this; }

IZXmlDocument* CZXmlElement::GetDocument() { return m_document; }

IZXmlElement* CZXmlElement::Clone() {
    if (m_node == nullptr) return nullptr;
    std::unique_ptr<TiXmlElement> copy(static_cast<TiXmlElement*>(m_node->Clone()));
    return copy != nullptr ? CreateFree(std::move(copy)) : nullptr;
}

TiXmlElement* CZXmlElement::ReleaseOwnedNode() { return m_ownedNode.release(); }

void CZXmlElement::MoveToCopy(TiXmlElement* copy) {
    ZXmlNodeMap map;
    MapCopiedElements(m_node, copy, map);
    RemapNodes(map);
    // Freed last, because building the map walks the old nodes.
    m_ownedNode.reset();
}

void CZXmlElement::SetOwningDocument(IZXmlDocument* document) {
    m_document = document;
    m_children.SetOwningDocument(document);
}

void CZXmlElement::RemapNodes(const ZXmlNodeMap& map) {
    // The wrapper of a removed node holds null, which is never a key, so it stays null.
    auto found = map.find(m_node);
    if (found != map.end()) m_node = found->second;
    m_children.RemapNodes(map);
}
