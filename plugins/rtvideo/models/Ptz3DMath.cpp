/*
 * Turns mouse geometry into PTZ requests with integer division. A drag becomes centre offsets and
 * a zoom; a joystick cursor becomes a zone number whose tens digit is the direction and whose
 * units digit is the step from 0 to 3. That number then yields both the command with its speed and
 * the cursor's name.
 */
#include "plugins/rtvideo/models/Ptz3DMath.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int kZoneLeft = 10, kZoneUp = 20, kZoneRight = 30, kZoneDown = 40;

int StepOf(int distance, int room) {
    // A centre on the window's edge leaves no room on that side; the full step is returned and a
    // division by zero avoided.
    if (room <= 0) return 3;
    // With 400 pixels of room, a distance of 99 gives step 0 and 250 gives 2; 400 would give 4 but
    // is capped at 3.
    return std::min(3, distance * 4 / room);
}

}  // namespace

Control3DParameter Compute3DParameter(int windowWidth, int windowHeight, const RECT& drag, bool draggedRight) {
    Control3DParameter parameter{0, 0, 0};
    if (windowWidth <= 0 || windowHeight <= 0) return parameter;
    const int centreX = (drag.left + drag.right) / 2, centreY = (drag.top + drag.bottom) / 2;
    // In an 800 by 600 window a drag from (200,100) to (400,200) has its centre at (300,150): x is
    // -100 * 10000 / 800 = -1250, y is 150 * 10000 / 600 = 2500. Client y grows downward, hence
    // the swapped operands below.
    parameter.xOffset = (centreX - windowWidth / 2) * 10000 / windowWidth;
    parameter.yOffset = (windowHeight / 2 - centreY) * 10000 / windowHeight;
    int width = drag.right - drag.left, height = drag.bottom - drag.top;
    if (width <= kThinDrag) width = 0;
    if (height <= kThinDrag) height = 0;
    if (width == 0 && height == 0) return parameter;
    if (height == 0) {
        parameter.amplify = windowWidth * 10 / width;
    } else if (width == 0) {
        parameter.amplify = windowHeight * 10 / height;
    } else {
        // The larger ratio comes from the side that fills less of the window: 200 by 100 in 800 by
        // 600 gives max(40, 60) = 60, six times.
        const int zoom = std::max(windowWidth * 10 / width, windowHeight * 10 / height);
        parameter.amplify = draggedRight ? zoom : -zoom;
    }
    return parameter;
}

int JoystickZone(POINT centre, POINT cursor, int windowWidth, int windowHeight) {
    if (windowWidth <= 0 || windowHeight <= 0) return kJoystickOff;
    const int dx = std::abs(cursor.x - centre.x), dy = std::abs(cursor.y - centre.y);
    if (dx < kJoystickSquare && dy < kJoystickSquare) return kJoystickCentre;
    // Equal distances count as left or right.
    if (dx >= dy) {
        if (cursor.x <= centre.x) return kZoneLeft + StepOf(dx, centre.x);
        return kZoneRight + StepOf(dx, windowWidth - centre.x);
    }
    if (cursor.y <= centre.y) return kZoneUp + StepOf(dy, centre.y);
    return kZoneDown + StepOf(dy, windowHeight - centre.y);
}

ZoneCommand CommandOfZone(int zone) {
    // Zone 32 gives 25 * 3 = 75 with command 3; steps 0 to 3 give 25 to 100.
    const int speed = 25 * (zone % 10 + 1);
    switch (zone / 10) {
    case 1:
        return {2, speed};
    case 2:
        return {4, speed};
    case 3:
        return {3, speed};
    case 4:
        return {5, speed};
    case 5:
        return {0, 25};
    default:
        return {0, 50};
    }
}

std::string ZoneCursorName(int zone) {
    static const char* const kNames[] = {"left", "top", "right", "bottom"};
    if (zone == kJoystickCentre) return "center";
    // These limits keep the index into kNames within 0 to 3 and turn away kJoystickOff.
    if (zone < 10 || zone > 43 || zone % 10 > 3) return std::string();
    std::string name = kNames[zone / 10 - 1];
    if (zone % 10) name += std::to_string(zone % 10);
    return name;
}
