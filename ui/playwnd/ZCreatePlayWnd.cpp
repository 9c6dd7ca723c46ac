// The library's only export: a play window over the split layout.
#include <memory>

#include "playwnd/CVideoPlayWnd.h"
#include "playwnd/layout/CSeparateWnd.h"

ZEVO_EXTERN_C IVideoPlayWnd* ZCreatePlayWnd() {
    std::unique_ptr<CSeparateWnd> layout(new CSeparateWnd());
    CSeparateWnd* inner = layout.get();
    std::unique_ptr<CVideoPlayWnd> play(new CVideoPlayWnd(InnerSeparateWnd{inner, [inner] { delete inner; }}));
    layout.release();  // the play window owns it now
    play->DeleteWithWindow();
    return play.release();  // deleted when the owner destroys its window
}
