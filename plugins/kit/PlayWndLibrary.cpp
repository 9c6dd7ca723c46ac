#include "plugins/kit/PlayWndLibrary.h"

#include <dlfcn.h>

#include <mutex>

#include "common/ModulePath.h"
#include "platform/SharedLibrary.h"

namespace {

using CreatePlayWndFn = IVideoPlayWnd* (*)();

CreatePlayWndFn ResolveCreatePlayWnd() {
    static SharedLibrary library;
    static CreatePlayWndFn create = nullptr;
    static std::once_flag once;
    std::call_once(once, [] {
        const std::string folder = GetModuleDirectory();
        for (const char* name : {"libZevoPlayWnd.so", "ZevoPlayWnd.so"}) {
            const std::string path = folder + name;
            if (!library.Open(path)) continue;
            // A play window finishes its own deletion on a later turn of the event
            // loop, possibly after this plug-in is unloaded: its code stays mapped.
            if (void* pinned = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE)) ::dlclose(pinned);
            break;
        }
        if (library.IsOpen()) create = library.Get<CreatePlayWndFn>("ZCreatePlayWnd");
    });
    return create;
}

}  // namespace

IVideoPlayWnd* CreatePlayWndFromLibrary() {
    CreatePlayWndFn create = ResolveCreatePlayWnd();
    return create ? create() : nullptr;
}
