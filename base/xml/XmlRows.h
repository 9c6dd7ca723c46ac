#pragma once
// The rows of a list in a CMS answer: each child element of the list whose
// required fields all carry text. A row that lacks one is passed over.
#include <array>
#include <cstddef>

#include "xml/IZXmlElement.h"

// The text of the first child element `name`, or null when there is none.
inline const char* XmlChildText(IZXmlElement* parent, const char* name) {
    IZXmlElement* child = parent ? parent->FirstChildElement(name) : nullptr;
    return child ? child->GetText() : nullptr;
}

// Calls `row(item, texts)` for each child element of `list` (named `itemName`,
// any name when null) that has every field of `fields`; `texts` holds their
// texts in the same order. Returns how many rows were passed over.
template <size_t N, class Row>
int ForEachXmlRow(IZXmlElement* list, const char* itemName, const char* const (&fields)[N], Row row) {
    int passedOver = 0;
    for (IZXmlElement* item = list ? list->FirstChildElement(itemName) : nullptr; item;
         item = item->NextSiblingElement()) {
        std::array<const char*, N> texts{};
        bool whole = true;
        for (size_t i = 0; i < N && whole; ++i) whole = (texts[i] = XmlChildText(item, fields[i])) != nullptr;
        if (whole)
            row(item, texts);
        else
            ++passedOver;
    }
    return passedOver;
}
