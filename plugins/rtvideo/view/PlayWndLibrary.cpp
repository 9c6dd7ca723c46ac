/*
 * Looks up the play window library's factory export once and calls it for each window asked for.
 * The first file name that opens wins, and a failed lookup is remembered too: later calls return
 * null without trying again.
 */
#include "plugins/rtvideo/view/PlayWndLibrary.h"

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
            if (library.Open(folder + name)) break;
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
