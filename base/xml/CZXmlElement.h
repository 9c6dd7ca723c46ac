#pragma once
// An element wrapper over a TinyXML element. A free element owns its node;
// once inserted somewhere the node belongs to the tree.
#include <tinyxml.h>

#include <memory>
#include <vector>

#include "xml/CZXmlNodeWrapper.h"
#include "xml/IZXmlElement.h"

class CZXmlElement final : public CZXmlNodeWrapper<IZXmlElement> {
public:
    // A free element owning `node`.
    static CZXmlElement* CreateFree(std::unique_ptr<TiXmlElement> node);
    // A wrapper for a node that lives in a tree.
    static CZXmlElement* CreateInTree(TiXmlElement* node, IZXmlDocument* document);

    void Release() override;
    IZXmlDocument* GetDocument() override;
    IZXmlElement* Clone() override;

    // Null once the node was removed.
    TiXmlElement* Node() const { return m_node; }
    bool IsFree() const { return m_ownedNode != nullptr; }

    // Gives up the owned node to the tree it is linked into.
    TiXmlElement* ReleaseOwnedNode();
    // Frees the owned node after a copy of it went into a tree, and makes this
    // wrapper and every wrapper below it stand for the copy.
    void MoveToCopy(TiXmlElement* copy);
    void SetOwningDocument(IZXmlDocument* document);
    void RemapNodes(const ZXmlNodeMap& map);
    void ForgetNode() { m_node = nullptr; }
    // Hands the wrappers this one holds over to `pending` (for release without recursion).
    void MoveChildWrappersInto(std::vector<CZXmlElement*>& pending) { m_children.MoveAllInto(pending); }

private:
    CZXmlElement(TiXmlElement* node, std::unique_ptr<TiXmlElement> owned, IZXmlDocument* document);
    ~CZXmlElement() override;

    TiXmlNode* ParentNode() override { return m_node; }
    TiXmlElement* ElementNode() override { return m_node; }

    std::unique_ptr<TiXmlElement> m_ownedNode;  // set only while free
    TiXmlElement* m_node;
    IZXmlDocument* m_document;
};
