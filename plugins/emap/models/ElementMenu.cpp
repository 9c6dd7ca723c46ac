/*
 * Builds an element's menu as plain data from its kind, alarm state and stream kind, and maps a
 * chosen stream command back to its kind. The kind numbers in the two functions must agree.
 */
#include "plugins/emap/models/ElementMenu.h"

std::vector<ElementMenuItem> ElementMenu(int kind, bool inAlarm, int streamKind) {
    std::vector<ElementMenuItem> items;
    if (kind == 3) return items;
    items.push_back({kMenuClearBlink, "EMap", "clear_blink", !inAlarm, false});
    if (kind != 0) return items;
    // A default item has id 0, which makes it the separator.
    items.push_back({});
    const struct {
        unsigned id;
        const char* key;
        int kind;
    } streams[] = {{kMenuStreamMain, "stream_main", 0},
                   {kMenuStreamSubFirst, "stream_subfirst", 1},
                   {kMenuStreamSubSecond, "stream_subsecond", 2},
                   {kMenuStreamAdaptive, "stream_adaptive", 8}};
    // A streamKind outside 0, 1, 2 and 8 leaves all four unchecked.
    for (const auto& stream : streams)
        items.push_back({stream.id, "realtime", stream.key, false, stream.kind == streamKind});
    return items;
}

int StreamKindOfCommand(unsigned id) {
    switch (id) {
    case kMenuStreamMain:
        return 0;
    case kMenuStreamSubFirst:
        return 1;
    case kMenuStreamSubSecond:
        return 2;
    case kMenuStreamAdaptive:
        return 8;
    default:
        return -1;
    }
}
