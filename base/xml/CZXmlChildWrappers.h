#pragma once
// The element wrappers a document or an element owns: those it handed out by
// navigation and those inserted into it. Both are released with their owner.
// The child operations of documents and elements live here, so both behave alike.
#include <tinyxml.h>

#include <unordered_map>
#include <vector>

class CZXmlElement;
class IZXmlDocument;
class IZXmlElement;

// Old node → its copy, for wrappers that follow a subtree into a copy.
using ZXmlNodeMap = std::unordered_map<const TiXmlNode*, TiXmlElement*>;

class CZXmlChildWrappers {
public:
    CZXmlChildWrappers() = default;
    CZXmlChildWrappers(const CZXmlChildWrappers&) = delete;
    CZXmlChildWrappers& operator=(const CZXmlChildWrappers&) = delete;
    ~CZXmlChildWrappers();

    // A new wrapper for the first (last) child element of `parent` named `name`
    // (any name when null), owned by these lists; null when there is none.
    IZXmlElement* FindChild(TiXmlNode* parent, const char* name, bool fromLast, IZXmlDocument* document);
    // A new wrapper for `node` owned by these lists; null for a null node.
    IZXmlElement* HandOut(TiXmlElement* node, IZXmlDocument* document);
    // Links a free element below `parent` (see IZXmlElement::InsertChild).
    int Insert(TiXmlNode* parent, IZXmlElement* child, IZXmlElement* before, IZXmlDocument* document);
    static int Remove(TiXmlNode* parent, IZXmlElement* child);

    // The owning document of every wrapper held, and of theirs.
    void SetOwningDocument(IZXmlDocument* document);
    // Points every wrapper held (and theirs) whose node is in `map` at the copy.
    void RemapNodes(const ZXmlNodeMap& map);
    // Hands every wrapper held over to `pending`; these lists are then empty.
    void MoveAllInto(std::vector<CZXmlElement*>& pending);

private:
    std::vector<CZXmlElement*> m_handedOut;
    std::vector<CZXmlElement*> m_inserted;
};
