/*
 * Keeps a running byte total in one shared atomic counter.
 */
#include "xml/XmlMemory.h"

#include <atomic>

namespace {
std::atomic<int64_t> g_held{0};
}

ZEVO_EXTERN_C int64_t ZevoXmlBytesHeld() { return g_held.load(); }

namespace zxml {
// A negative count lowers the total.
void CountHeld(int64_t bytes) { g_held.fetch_add(bytes); }
}  // namespace zxml
