#pragma once
// Small operations on TinyXML nodes that the document, the element and the
// settings object share.
#include <tinyxml.h>

#include "common/WinTypes.h"

namespace zxml {

// The first (or last) child element named `name`, any name when null; text,
// comments and declarations are skipped.
TiXmlElement* FindChildElement(TiXmlNode* parent, const char* name, bool fromLast);

// The first child element named `name`, appended when missing.
TiXmlElement* FindOrAppendChildElement(TiXmlNode* parent, const char* name);

// Replaces the element's leading text node, or puts a new one first. A CDATA
// text that holds "]]>" cannot be written as CDATA and is stored as plain
// (escaped) text, so it can never end the section early.
void SetLeadingText(TiXmlElement* element, const char* text, bool cdata);

// The leading text of the element, "" when it starts with anything else.
const char* GetLeadingText(const TiXmlElement* element, BYTE* cdata);

// True when `node` is `ancestor` or lies below it.
bool IsSelfOrBelow(const TiXmlNode* node, const TiXmlNode* ancestor);

}  // namespace zxml
