#pragma once
// Small steps over the XML services shared by the live video's own files.
#include <string>

#include "xml/XmlForward.h"

// The child `name` of `parent`, appended when missing; owned by `parent`'s document. Null on failure.
IZXmlElement* EnsureChild(IZXmlParser* parser, IZXmlElement* parent, const std::string& name);
// Sets the text of the child `name`, appended when missing.
void SetChildText(IZXmlParser* parser, IZXmlElement* parent, const std::string& name, const std::string& text);
