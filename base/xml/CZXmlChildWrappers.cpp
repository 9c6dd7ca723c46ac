#include "xml/CZXmlChildWrappers.h"

#include "xml/CZXmlElement.h"
#include "xml/XmlNodes.h"

CZXmlChildWrappers::~CZXmlChildWrappers() {
    // Walking siblings makes each wrapper the owner of the next: releasing them
    // one inside the other would recurse once per sibling. Each wrapper's own
    // lists are emptied into this work list before it goes, so nothing recurses.
    std::vector<CZXmlElement*> pending;
    MoveAllInto(pending);
    while (!pending.empty()) {
        CZXmlElement* wrapper = pending.back();
        pending.pop_back();
        wrapper->MoveChildWrappersInto(pending);
        wrapper->Release();
    }
}

void CZXmlChildWrappers::MoveAllInto(std::vector<CZXmlElement*>& pending) {
    pending.insert(pending.end(), m_handedOut.begin(), m_handedOut.end());
    pending.insert(pending.end(), m_inserted.begin(), m_inserted.end());
    m_handedOut.clear();
    m_inserted.clear();
}

IZXmlElement* CZXmlChildWrappers::FindChild(TiXmlNode* parent, const char* name, bool fromLast,
                                            IZXmlDocument* document) {
    return HandOut(zxml::FindChildElement(parent, name, fromLast), document);
}

IZXmlElement* CZXmlChildWrappers::HandOut(TiXmlElement* node, IZXmlDocument* document) {
    if (node == nullptr) return nullptr;
    CZXmlElement* wrapper = CZXmlElement::CreateInTree(node, document);
    if (wrapper != nullptr) m_handedOut.push_back(wrapper);
    return wrapper;
}

int CZXmlChildWrappers::Insert(TiXmlNode* parent, IZXmlElement* child, IZXmlElement* before, IZXmlDocument* document) {
    // Only a free element may be inserted: anything else already has an owner,
    // and a second one would free it twice. A document is never a child.
    auto* element = dynamic_cast<CZXmlElement*>(child);
    if (parent == nullptr || element == nullptr || !element->IsFree()) return -1;
    // An element cannot go below itself.
    if (zxml::IsSelfOrBelow(parent, element->Node())) return -1;

    if (before == nullptr) {
        parent->LinkEndChild(element->ReleaseOwnedNode());
    } else {
        auto* sibling = dynamic_cast<CZXmlElement*>(before);
        if (sibling == nullptr || sibling->Node() == nullptr || sibling->Node()->Parent() != parent) return -1;
        TiXmlNode* copy = parent->InsertBeforeChild(sibling->Node(), *element->Node());
        if (copy == nullptr || copy->ToElement() == nullptr) return -1;
        element->MoveToCopy(copy->ToElement());
    }
    element->SetOwningDocument(document);
    m_inserted.push_back(element);
    return 0;
}

int CZXmlChildWrappers::Remove(TiXmlNode* parent, IZXmlElement* child) {
    auto* element = dynamic_cast<CZXmlElement*>(child);
    if (parent == nullptr || element == nullptr || element->Node() == nullptr) return -1;
    if (element->Node()->Parent() != parent) return -1;
    parent->RemoveChild(element->Node());
    element->ForgetNode();
    return 0;
}

void CZXmlChildWrappers::SetOwningDocument(IZXmlDocument* document) {
    for (CZXmlElement* wrapper : m_handedOut) wrapper->SetOwningDocument(document);
    for (CZXmlElement* wrapper : m_inserted) wrapper->SetOwningDocument(document);
}

void CZXmlChildWrappers::RemapNodes(const ZXmlNodeMap& map) {
    for (CZXmlElement* wrapper : m_handedOut) wrapper->RemapNodes(map);
    for (CZXmlElement* wrapper : m_inserted) wrapper->RemapNodes(map);
}
