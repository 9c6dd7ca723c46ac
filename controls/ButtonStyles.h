#pragma once
// Button style bits of the Windows templates that the owner-drawn buttons read.
#include "common/WinTypes.h"

constexpr DWORD BS_CHECKBOX = 0x0002;
constexpr DWORD BS_AUTOCHECKBOX = 0x0003;
constexpr DWORD BS_AUTORADIOBUTTON = 0x0009;
constexpr DWORD BS_LEFTTEXT = 0x0020;
constexpr DWORD BS_RIGHT = 0x0200;
