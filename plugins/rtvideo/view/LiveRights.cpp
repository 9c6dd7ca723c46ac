/*
 * Looks the right up in the session's semicolon-separated list, asked for anew at each call, so a
 * change of rights counts from the next check on.
 */
#include "plugins/rtvideo/view/LiveRights.h"

#include <string>

#include "common/StringUtil.h"
#include "platform/ui/WindowConstants.h"
#include "plugins/rtvideo/view/ILiveViewBasics.h"
#include "plugins/rtvideo/view/ILiveViewSession.h"

bool RequireRight(ILiveViewBasics& view, const ILiveViewSession& session, const char* right, QWidget* parent) {
    std::string rights = session.Rights();
    if (IsInSemicolonList(rights, right)) return true;
    view.ShowMessageBox(parent, view.Text("public", "p_right_control"), view.Text("public", "p_prompt"),
                        MB_ICONEXCLAMATION);
    return false;
}
