/*
 * Gives the commands distinct ids that also tell the menu code what an entry is: none may be 0,
 * because FillWallMenu turns an entry with command 0 into a separator.
 */
#pragma once
// The command ids of the wall's menus and buttons.
#include "common/WinTypes.h"

constexpr UINT kCmdStopTwPlay = 32771;
constexpr UINT kCmdStopScreen = 32772;
constexpr UINT kCmdMainStream = 32778;
constexpr UINT kCmdSubStream = 32779;
constexpr UINT kCmdSub2Stream = 32780;
constexpr UINT kCmdStartGroup = 32783;
constexpr UINT kCmdStopGroup = 32784;
constexpr UINT kCmdReturnScreen = 32785;
constexpr UINT kCmdEnterMatrix = 32787;
constexpr UINT kCmdStopAllScreens = 32789;
constexpr UINT kCmdStopTour = 32791;
constexpr UINT kCmdClearTwPlay = 32793;
constexpr UINT kCmdClearAllScreens = 32796;
constexpr UINT kCmdClearScreen = 32797;
constexpr UINT kCmdSetKeyId = 32799;
