#include <new>

#include "collect/CZCollectWnd.h"
#include "platform/ui/UiThreadCall.h"

IZCollectWnd* ZevoCreateCollectWnd() {
    // Its window will belong to the user-interface thread: the object does too.
    return RunOnUiThread([]() -> IZCollectWnd* {
        CZCollectWnd* window = new (std::nothrow) CZCollectWnd();  // deleted by its Destroy
        return window;
    });
}
