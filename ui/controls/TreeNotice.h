#pragma once
// The notice a tree window (the node tree, the favourites) sends its owner
// about one of its nodes. It crosses library boundaries byte by byte: each
// window's record pins its size.
#include <cstdint>

#include "common/WinTypes.h"

#pragma pack(push, 1)
template <typename Node>
struct TreeNotice {
    int32_t event;   // the window's own event numbers
    Node node;       // the node the event is about
    POINT point;     // screen position where the event gives one
    int32_t result;  // set by the receiver (BeginDrag: the window the drag runs over, 0 refuses)
};
#pragma pack(pop)
