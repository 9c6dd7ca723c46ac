#pragma once
// The arithmetic of the 3D positioning layer: the 3D request for a rectangle
// dragged over the picture, and the joystick's zones with their PTZ command
// and speed. Plain integer arithmetic on client coordinates.
#include <string>

#include "common/WinTypes.h"
#include "device/config/ConfigRecords.h"

constexpr int kJoystickOff = -1;
constexpr int kJoystickCentre = 50;
constexpr int kJoystickSquare = 32;
// Rectangles this thin count as no extent in that direction.
constexpr int kThinDrag = 5;

// Offsets of the rectangle's centre in 1/10000 of the window's width (right
// positive) and height (up positive); zoom in tenths, negative when the drag
// went leftward; 0 for a click.
Control3DParameter Compute3DParameter(int windowWidth, int windowHeight, const RECT& drag, bool draggedRight);

// The zone of a cursor at `cursor` for a joystick put at `centre` in a window of that size.
int JoystickZone(POINT centre, POINT cursor, int windowWidth, int windowHeight);

struct ZoneCommand {
    int command;
    int speed;
};
ZoneCommand CommandOfZone(int zone);

// "left2", "top", "center", ... ; empty for no zone.
std::string ZoneCursorName(int zone);
