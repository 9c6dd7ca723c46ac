#pragma once
// An element of an XML document.
//
// Who owns what:
// - An element from CreateElement or Clone is free: it belongs to the caller
//   until it is inserted with InsertChild; from then on it belongs to the parent
//   it was inserted into and the caller must not release it.
// - An element returned by First/Last/Next/PreviousSibling... belongs to the
//   object that was asked and is released together with it. Asking twice gives
//   two wrappers for the same node.
// - A wrapper stays usable only while its node exists: after the document is
//   released, the node removed, or the document loaded or parsed again, it may
//   only be released by its owner.
// Texts are narrow strings as stored (UTF-8); returned texts point into the
// node and stay valid until the node changes.
#include "common/WinTypes.h"

class IZXmlAttribute;
class IZXmlDocument;

class IZXmlElement {
public:
    virtual void Release() = 0;
    // The owning document; null for a free element.
    virtual IZXmlDocument* GetDocument() = 0;
    // A null name takes the first (last) child element of any name.
    virtual IZXmlElement* FirstChildElement(const char* name = nullptr) = 0;
    virtual IZXmlElement* LastChildElement(const char* name = nullptr) = 0;
    virtual IZXmlElement* NextSiblingElement() = 0;
    virtual IZXmlElement* PreviousSiblingElement() = 0;
    // A free element over a deep copy (a new document for a document).
    virtual IZXmlElement* Clone() = 0;
    virtual IZXmlAttribute* FirstAttribute() = 0;
    virtual IZXmlAttribute* LastAttribute() = 0;
    // Appends a free element (before == null) or puts a copy of it in front of
    // `before`; the element then belongs to this object. 0, or -1 when nothing
    // was inserted (not a free element, `before` not a child here, or the
    // element would contain itself); the element then stays the caller's.
    virtual int InsertChild(IZXmlElement* child, IZXmlElement* before = nullptr) = 0;
    // Unlinks and frees the child's node with its subtree; -1 when it is not a child here.
    virtual int RemoveChild(IZXmlElement* child) = 0;
    virtual int SetName(const char* name) = 0;
    virtual const char* GetName() = 0;
    // Replaces the leading text of the element, or puts a new text first.
    virtual int SetText(const char* text, BOOL cdata = FALSE) = 0;
    // The leading text, the empty text when the element starts without one.
    virtual const char* GetText(BYTE* cdata = nullptr) = 0;
    // A null value removes the attribute.
    virtual int SetAttribute(const char* name, const char* value) = 0;
    virtual const char* GetAttribute(const char* name) = 0;

protected:
    virtual ~IZXmlElement() = default;
};
