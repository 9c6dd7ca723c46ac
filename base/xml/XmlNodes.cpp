/*
 * Searches and edits child nodes directly in the TinyXML tree. The append helper searches first
 * and adds an element only on a miss. Both text functions look at the first child alone, so text
 * behind another node is neither read nor replaced.
 */
#include "xml/XmlNodes.h"

#include <cstring>
#include <string>

#include "xml/XmlCharacters.h"

namespace zxml {

namespace {

bool NameMatches(const TiXmlNode* node, const char* name) {
    return node->ToElement() != nullptr && (name == nullptr || std::strcmp(node->Value(), name) == 0);
}

}  // namespace

TiXmlElement* FindChildElement(TiXmlNode* parent, const char* name, bool fromLast) {
    if (parent == nullptr) return nullptr;
    TiXmlNode* node = fromLast ? parent->LastChild() : parent->FirstChild();
    while (node != nullptr && !NameMatches(node, name)) {
        node = fromLast ? node->PreviousSibling() : node->NextSibling();
    }
    return node != nullptr ? node->ToElement() : nullptr;
}

TiXmlElement* FindOrAppendChildElement(TiXmlNode* parent, const char* name) {
    TiXmlElement* found = FindChildElement(parent, name, false);
    if (found != nullptr) return found;
    // LinkEndChild takes over the new element. The parent must not be null here, although the
    // search accepts null.
    return parent->LinkEndChild(new TiXmlElement(name))->ToElement();
}

void SetLeadingText(TiXmlElement* element, const char* text, bool cdata) {
    const std::string carried = XmlCarriableText(text);
    const char* value = carried.c_str();
    // Tested after cleaning, since dropping a character between "]]" and ">" can bring the three
    // together.
    if (cdata && std::strstr(value, "]]>") != nullptr) cdata = false;
    TiXmlNode* first = element->FirstChild();
    if (first != nullptr && first->ToText() != nullptr) {
        first->SetValue(value);
        first->ToText()->SetCDATA(cdata);
        return;
    }
    // Both insert calls below store a clone, so this node may live on the stack.
    TiXmlText node(value);
    node.SetCDATA(cdata);
    if (first == nullptr) {
        element->InsertEndChild(node);
    } else {
        element->InsertBeforeChild(first, node);
    }
}

const char* GetLeadingText(const TiXmlElement* element, BYTE* cdata) {
    const TiXmlNode* first = element->FirstChild();
    const TiXmlText* text = first != nullptr ? first->ToText() : nullptr;
    if (cdata != nullptr) *cdata = (text != nullptr && text->CDATA()) ? 1 : 0;
    return text != nullptr ? text->Value() : "";
}

// Climbs the parent links, so the cost grows with the depth of the node, not with the size of the
// tree.
bool IsSelfOrBelow(const TiXmlNode* node, const TiXmlNode* ancestor) {
    for (const TiXmlNode* n = node; n != nullptr; n = n->Parent()) {
        if (n == ancestor) return true;
    }
    return false;
}

}  // namespace zxml
