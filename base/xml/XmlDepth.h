#pragma once
// A bound on how deeply a document read from outside may nest its elements.
// TinyXML parses each level with one more recursion (and its parse time grows
// with the square of the depth), so a text nested tens of thousands of levels
// deep would overflow the stack of whichever thread parses it. Every text is
// measured here first and refused above the bound.
#include <cstddef>

// Deepest element nesting a parsed text may have; the root element is level 1.
constexpr int kMaxXmlDepth = 256;

// Whether the elements of `text` (zero-terminated) nest deeper than `limit`.
// The scan follows TinyXML's markup rules (comments, CDATA, declarations,
// quoted attribute values, empty-element tags) wherever TinyXML would parse
// successfully, and never counts a level less than TinyXML would reach.
bool XmlNestsDeeperThan(const char* text, int limit);
