#pragma once
// The right-click menu of a map element: "clear_blink" for every element but
// hot spots (grayed when it is not in alarm), then for video elements the
// four stream kinds, the element's own checked. Nothing for hot spots.
#include <vector>

enum ElementMenuCommand : unsigned {
    kMenuStreamMain = 32776,
    kMenuStreamSubFirst = 32777,
    kMenuStreamSubSecond = 32778,
    kMenuStreamAdaptive = 32779,
    kMenuClearBlink = 32782,
};

struct ElementMenuItem {
    unsigned id = 0;  // 0: a separator
    const char* section = "";
    const char* key = "";
    bool grayed = false;
    bool checked = false;
};

// kind: 0 video, 1 alarm output, 2 alarm input, 3 hot spot.
std::vector<ElementMenuItem> ElementMenu(int kind, bool inAlarm, int streamKind);
// The stream kind a stream command chooses (0, 1, 2, 8), -1 for other commands.
int StreamKindOfCommand(unsigned id);
