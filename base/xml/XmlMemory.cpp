/*
 * Keeps a process-wide count of held XML bytes and estimates a tree's size from its text alone.
 */
#include "xml/XmlMemory.h"

#include <atomic>

namespace {
std::atomic<int64_t> g_held{0};
}

ZEVO_EXTERN_C int64_t ZevoXmlBytesHeld() { return g_held.load(); }

ZEVO_EXTERN_C int64_t ZevoXmlTreeBytes(const char* text) {
    if (text == nullptr) return 0;
    int64_t bytes = 0;
    int64_t markups = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        ++bytes;
        if (*p == '<') ++markups;
    }
    // Closing tags count too: an element "a" with separate opening and closing tags gives 7 + 2 *
    // 224 = 455.
    return bytes + markups * kXmlBytesPerMarkup;
}

namespace zxml {
void CountHeld(int64_t bytes) { g_held.fetch_add(bytes); }
}  // namespace zxml
