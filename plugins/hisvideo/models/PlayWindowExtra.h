#pragma once

#include <cstdint>

// What the recorded-video view keeps per play window in the window's extra
// record, so that continuous play can find the next record of the same search.
// A window that never played a record reads as all zero.
#pragma pack(push, 1)
struct PlayWindowExtra {
    uint8_t continuePlay;  // 0 or 1
    int32_t recordIndex;   // row of the playing record in the record list
    char searchKey[32];    // begin-time text of the search; at most 31 characters
};
#pragma pack(pop)

static_assert(sizeof(PlayWindowExtra) == 37, "the play window keeps 37 bytes per cell");
