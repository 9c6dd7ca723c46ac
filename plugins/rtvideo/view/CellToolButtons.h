#pragma once
// Command codes of the buttons on every live cell's tool strip (their tooltip codes are 1301-1304).
#include "common/WinTypes.h"

constexpr UINT kToolRecord = 1401;
constexpr UINT kToolSnapshot = 1402;
constexpr UINT kToolTalk = 1403;
constexpr UINT kToolZoom = 1404;
