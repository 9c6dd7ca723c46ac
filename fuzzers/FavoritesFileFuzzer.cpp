// The favourites file as the favourites window reads it at start, its tree
// walked, then one device added (which writes the file back).
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "FuzzInputFile.h"
#include "collect/models/CFavoriteStore.h"
#include "common/StringUtil.h"

namespace {

void Walk(const FavoriteNode* node, int depth) {
    for (const FavoriteNode* child = node->firstChild; child != nullptr; child = child->next) {
        // Every text read from the file fits its field, terminator included.
        if (strnlen(child->item.name, sizeof child->item.name) == sizeof child->item.name) std::abort();
        if (depth < 4) Walk(child, depth + 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CFavoriteStore store;
    store.Load(WriteFuzzInputFile("cu_favoritecfg.xml", data, size), "admin");
    if (store.Root() == nullptr) std::abort();  // any file leaves a working store
    Walk(store.Root(), 0);
    FavoriteItem item{};
    CopyTextToField(item.indexID, sizeof item.indexID, "DEVIZ");
    item.type = kFavoriteDevice;
    CopyTextToField(item.typeID, sizeof item.typeID, "Z");
    CFavoriteStore::AddResult result;
    store.Add(item, result);
    return 0;
}
