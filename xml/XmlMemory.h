#pragma once
// What the library's live documents hold, so tests and benchmarks can show
// that memory stays bounded under a flood of messages. A document counts its
// own object and the bytes of every text parsed into it (TinyXML's tree is
// about the size of its text); each element wrapper counts its own object.
#include <cstdint>

#include "common/ZevoExport.h"

// Bytes held by documents and element wrappers alive in this process.
ZEVO_EXTERN_C int64_t ZevoXmlBytesHeld();

namespace zxml {
// Bookkeeping of the library's own objects.
void CountHeld(int64_t bytes);
}  // namespace zxml
