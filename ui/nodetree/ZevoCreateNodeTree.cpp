#include <new>

#include "nodetree/CNodeTreeWnd.h"
#include "platform/ui/UiThreadCall.h"

IZNodeTree* ZevoCreateNodeTree() {
    // The window belongs to the user-interface thread, whoever asks for it.
    return RunOnUiThread([]() -> IZNodeTree* {
        CNodeTreeWnd* window = new (std::nothrow) CNodeTreeWnd();  // deleted with its window
        return window;
    });
}
