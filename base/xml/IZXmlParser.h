#pragma once
// The XML services of ZevoParseXml: documents, free elements, CMS messages and
// the client's settings file.
//
// A CMS message is a document with the declaration version "1.0", encoding
// "UTF-8", and one root element "message" whose attribute "type" names the
// message; each field is a child element holding its value as UTF-8 text
// (integers in decimal); lists and records nest further elements. Replies carry
// "resultCode", 0 for success.
#include "common/ZevoExport.h"
#include "xml/ICuConfig.h"
#include "xml/IZXmlAttribute.h"
#include "xml/IZXmlDocument.h"
#include "xml/IZXmlElement.h"

class IZXmlParser {
public:
    virtual void Release() = 0;
    // A new empty document (no declaration), the caller's.
    virtual IZXmlDocument* CreateDocument() = 0;
    // A new free element with an empty name, the caller's until inserted.
    virtual IZXmlElement* CreateElement() = 0;
    // A new private settings object, the caller's.
    virtual ICuConfig* CreateConfig() = 0;
    // The process's shared settings object with one more reference.
    virtual ICuConfig* GetConfig() = 0;
    // A new CMS message document, stored through `document` (the caller's);
    // returns its root "message" (no "type" attribute when `type` is null).
    virtual IZXmlElement* CreateMessage(IZXmlDocument** document, const char* type) = 0;
    // Appends a child element `name` holding `text` (empty for null) to
    // `parent` and returns it; it belongs to `parent`.
    virtual IZXmlElement* AddChildText(IZXmlElement* parent, const char* name, const char* text) = 0;
    // The decimal value of the first child element `name` (read like atol);
    // -1 when there is no such child.
    virtual int GetChildInt(IZXmlElement* element, const char* name) = 0;

protected:
    virtual ~IZXmlParser() = default;
};

// A new parser, released with Release; null when memory is exhausted.
ZEVO_EXTERN_C IZXmlParser* ZevoCreateParser();
