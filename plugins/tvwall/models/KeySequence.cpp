/*
 * Interprets key sequences without keeping state: typed numbers, joystick moves and window counts
 * each become a plain value.
 */
#include "plugins/tvwall/models/KeySequence.h"

#include <cstdlib>

#include "plugins/tvwall/models/DivisionModes.h"

bool IsValidKeyNumber(int number) { return number >= 1 && number <= 999; }

bool NumberBefore(const MatrixKeyEvent& event, int code, int count, int& number) {
    if (count > event.count) count = event.count;
    // The event's own count is not relied on either: the scan stays inside the five-entry arrays.
    if (count > MatrixKeyEvent::kMaxCodes) count = MatrixKeyEvent::kMaxCodes;
    for (int i = 0; i < count; ++i) {
        if (event.codes[i] == code) {
            number = event.numbers[i];
            return true;
        }
    }
    return false;
}

PtzMove JoystickDirection(int x, int y, int z) {
    if (x == 0 && y == 0 && z == 0) return {0, 0};
    // Zoom hides x and y entirely: z = -5 with x = 100 gives direction 14 at speed 50.
    if (z != 0) return {z > 0 ? 13 : 14, std::abs(z) * 10};
    if (std::abs(x) >= std::abs(y)) return {x < 0 ? 2 : 3, std::abs(x) * 10};
    return {y < 0 ? 5 : 4, std::abs(y) * 10};
}

int DivisionModeOfWindows(int windows) {
    for (int mode = kFirstDivisionMode; mode <= kLastDivisionMode; ++mode)
        if (DivisionCellCount(mode) == windows) return mode;
    return 0;
}
