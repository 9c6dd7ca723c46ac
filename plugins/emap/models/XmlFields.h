#pragma once
// Small readers and writers the e-map model shares: a child element's text,
// and texts into and out of fixed record fields.
#include <cstddef>
#include <string>

#include "common/StringUtil.h"
#include "xml/XmlRows.h"

namespace emapxml {

// The text of the first child element `name`, or null when there is none.
inline const char* ChildText(IZXmlElement* parent, const char* name) { return XmlChildText(parent, name); }

template <size_t N>
void Put(char (&field)[N], const char* text) {
    CopyTextToField(field, N, text);
}

template <size_t N>
void Put(char (&field)[N], const std::string& text) {
    CopyTextToField(field, N, text.c_str());
}

template <size_t N>
std::string Text(const char (&field)[N]) {
    return TextFromField(field, N);
}

}  // namespace emapxml
