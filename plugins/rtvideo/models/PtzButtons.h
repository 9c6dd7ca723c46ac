#pragma once
// The buttons of the PTZ control page: their pictures, tooltip keys and the
// command each sends. A held button sends its command on the press and the
// stop (command 0, parameter 0) on the release; a clicked one sends its
// command once; the iris buttons send nothing.
#include <cstddef>

enum class PtzButtonKind { Held, Clicked, Inert };

struct PtzButton {
    int id;
    const char* normal;  // skin picture names
    const char* selected;
    const char* tipKey;  // section "realtime"; null: no tooltip
    int command;         // the `direction` of ControlPTZCmd
    PtzButtonKind kind;
};

constexpr int kPtzStopCommand = 0;
constexpr int kPtzSpeedSliderId = 35699;

extern const PtzButton kPtzButtons[];
extern const size_t kPtzButtonCount;

// The row of the table for a control id, or null.
const PtzButton* FindPtzButton(int id);
