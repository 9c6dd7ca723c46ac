#pragma once
// A matrix keyboard's key sequence as its owner receives it: the numbers typed
// and the event codes keyed, or the joystick's three axes.
#include <cstdint>

struct MatrixKeyEvent {
    static constexpr int kMaxCodes = 5;
    // numbers[i] was typed before codes[i] (0 when none); numbers[count] is
    // the number being typed while count is below kMaxCodes.
    int32_t numbers[kMaxCodes];
    int32_t codes[kMaxCodes];
    int32_t count;
    int32_t x, y, z;    // joystick axes, -127..127, 0 at rest
    uint32_t lastTick;  // time of the last digit or sending key; 0 none
};
static_assert(sizeof(MatrixKeyEvent) == 60, "the key event record is fifteen 32-bit values");

// The window message that carries a key event: wParam the event code, lParam
// the MatrixKeyEvent (the receiver copies it).
constexpr unsigned kMatrixKeyMessage = 0x0400 + 10000;

// Event codes with a meaning of their own here.
constexpr int kMatrixJoystickEvent = 53;
constexpr int kMatrixStoredQueryCode = 73;
constexpr int kMatrixPortErrorEvent = 1000;
