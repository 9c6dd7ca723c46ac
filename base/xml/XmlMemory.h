#pragma once
// What the library's live documents hold, so tests and benchmarks can show
// that memory stays bounded under a flood of messages. A document counts its
// own object and the measured tree of every text parsed into it
// (ZevoXmlTreeBytes); each element wrapper counts its own object.
#include <cstdint>

#include "common/ZevoExport.h"

// Bytes held by documents and element wrappers alive in this process.
ZEVO_EXTERN_C int64_t ZevoXmlBytesHeld();

// What the tree parsed from `text` (zero-terminated) will hold, measured before
// parsing: its bytes and, for each markup it holds, what TinyXML spends on an
// empty element (the largest node for its text). Bounds on parsed messages use
// this, since a frame of "<a/>" parses into over fifty times its size.
ZEVO_EXTERN_C int64_t ZevoXmlTreeBytes(const char* text);
constexpr int64_t kXmlBytesPerMarkup = 224;

namespace zxml {
// Bookkeeping of the library's own objects.
void CountHeld(int64_t bytes);
}  // namespace zxml
