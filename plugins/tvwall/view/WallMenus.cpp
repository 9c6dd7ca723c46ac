/*
 * Describes the menus as plain lists of command and text key, chosen by the state passed in, and
 * turns such a list into menu items in a second step. The lists hold no display text: FillWallMenu
 * asks the view for it when the menu is filled.
 */
#include "plugins/tvwall/view/WallMenus.h"

#include <QString>

#include "controls/ZMenuEx.h"
#include "platform/ui/WindowConstants.h"
#include "plugins/tvwall/dialogs/IWallView.h"
#include "plugins/tvwall/view/WallCommands.h"

namespace {

constexpr WallMenuEntry kSeparator{0, nullptr};

}  // namespace

std::vector<WallMenuEntry> ScreenMenuEntries(bool online) {
    if (!online) return {{kCmdSetKeyId, "set_keyid"}};
    return {{kCmdEnterMatrix, "enter_matrix"},
            {kCmdSetKeyId, "set_keyid"},
            kSeparator,
            {kCmdStopScreen, "stop_screen"},
            {kCmdStopAllScreens, "stop_all_screen"},
            kSeparator,
            {kCmdClearScreen, "clear_screen"},
            {kCmdClearAllScreens, "clear_all_screen"}};
}

std::vector<WallMenuEntry> GroupMenuEntries() {
    return {{kCmdSetKeyId, "set_keyid"}, kSeparator, {kCmdStartGroup, "start_group"}, {kCmdStopGroup, "stop_group"}};
}

std::vector<WallMenuEntry> TourMenuEntries(bool screenShown) {
    if (!screenShown) return {{kCmdSetKeyId, "set_keyid"}};
    return {{kCmdSetKeyId, "set_keyid"}, kSeparator, {kCmdStopTour, "stop_tour"}};
}

void FillWallMenu(ZMenuEx& menu, const std::vector<WallMenuEntry>& entries, IWallView& view) {
    for (const WallMenuEntry& entry : entries) {
        // The command is tested before the key is used, since a separator's key is null. Items are
        // appended in list order, so the order in the functions above is the order on screen.
        if (entry.command == 0) {
            menu.AppendMenu(MF_SEPARATOR);
        } else {
            menu.AppendMenu(MF_STRING, entry.command,
                            QString::fromStdString(view.Text("TVWall", entry.key)).toStdWString());
        }
    }
}
