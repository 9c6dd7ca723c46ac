#pragma once
// Reading a matrix keyboard's key sequence: the number typed before a code,
// the joystick's PTZ direction and speed, and the division mode a window
// count asks for.
#include "plugins/tvwall/models/MatrixKeyEvent.h"

// A keyboard number (camera, screen, tour, group, window) is 1..999.
bool IsValidKeyNumber(int number);

// The number typed before the first occurrence of `code` among the first
// `count` codes of the sequence; false when the code is not there.
bool NumberBefore(const MatrixKeyEvent& event, int code, int count, int& number);
inline bool NumberBefore(const MatrixKeyEvent& event, int code, int& number) {
    return NumberBefore(event, code, event.count, number);
}

struct PtzMove {
    int direction = 0;
    int speed = 0;
};
// The joystick's axes as a PTZ command: zoom by z first, else the larger of
// x and y (x wins a tie); the speed is ten times the axis. At rest: stop.
PtzMove JoystickDirection(int x, int y, int z);

// The division mode with `windows` cells (1, 4, 6, 9, 16, 25, 36); 0 for any other count.
int DivisionModeOfWindows(int windows);
