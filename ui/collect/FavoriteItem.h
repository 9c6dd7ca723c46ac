#pragma once
// The records of the favourites window that cross library boundaries.
#include <cstdint>

#include "common/WinTypes.h"
#include "controls/TreeNotice.h"

// Kinds of favourite (the `type` byte).
constexpr uint8_t kFavoriteRoot = '0';
constexpr uint8_t kFavoriteDevice = ' ';
constexpr uint8_t kFavoriteChannel = 0;

#pragma pack(push, 1)
struct FavoriteItem {
    int32_t id;        // assigned by the window; the root is 1
    char indexID[32];  // key, and the element name in the file
    uint8_t type;
    uint8_t reserved;
    uint8_t typeAttr;
    char typeID[32];  // PU id of a device, GU id of a channel (its first 16 characters: the device's PU id)
    char domainID[32];
    char name[64];        // UTF-8
    uint8_t transport;    // not kept in the file
    uint8_t streamLevel;  // not kept in the file
    char domainPath[96];
    char videoPathID[512];
    char videoPathName[512];
};
#pragma pack(pop)

enum FavoriteEvent : int32_t {
    kFavoriteRightClick = 333,
    kFavoriteDoubleClick = 334,
    kFavoriteBeginDrag = 335,
    kFavoriteDragMove = 336,
    kFavoriteDrop = 337,
};

// event: a FavoriteEvent; node: the favourite.
using FavoriteNotify = TreeNotice<FavoriteItem>;

static_assert(sizeof(FavoriteItem) == 1289, "FavoriteItem crosses library boundaries byte by byte");
static_assert(sizeof(FavoriteNotify) == 1305, "FavoriteNotify crosses library boundaries byte by byte");

// The message the favourites window sends its owner: wParam the
// FavoriteNotify (valid during the call), lParam the window's IZCollectWnd.
constexpr UINT WM_FAVORITE_NOTIFY = WM_USER + 331;
