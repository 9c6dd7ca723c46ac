#pragma once
// The records of the TV wall: walls, tours, groups, screens, what a screen's
// cell plays, the keyboard numbers of cameras and screens, and the matrix
// keyboard's serial line. Texts are zero-terminated UTF-8 cut to their field.
#include <cstdint>
#include <vector>

struct ST_WALL_NODE_INFO {
    int32_t id;
    char name[64];
};

struct ST_TOUR_NODE_INFO {
    int32_t id;
    int32_t tourNum;  // keyboard number, 0 when none
    char name[64];
    int32_t reserved;
};

struct ST_GROUP_NODE_INFO {
    int32_t id;
    int32_t twId;      // the wall the group belongs to
    int32_t groupNum;  // keyboard number, 0 when none
    char name[64];
};

struct ST_SCREEN_INFO {
    int32_t id;
    int32_t screenNum;  // keyboard number, 0 when none
    char name[64];
    int32_t twId;
    int32_t divisionId;   // division mode (DivisionMode)
    int32_t onlineState;  // 0: the screen's decoder is offline
    int32_t lockState;    // 1: locked
    int32_t puMinorType;  // 0 hardware decoder, else software
};
static_assert(sizeof(ST_SCREEN_INFO) == 92, "a screen record is handed on as 92 bytes");

// What a cell of a screen plays.
enum WallActionType : int32_t {
    kActionNone = -1,
    kActionCamera = 1,
    kActionTour = 2,
    kActionGroup = 3,
    kActionAlarm = 4,
};

struct ST_DIVISION_INFO {
    int32_t divisionNum;  // the cell, -1 none
    int32_t actionType;   // WallActionType
    char groupName[64];   // the tour or group name
    int32_t encoderChannel;
    char encoderName[64];
    int32_t level;         // stream level: 0 main, 1 first sub, 2 second sub
    int32_t actionResult;  // 0 success
};

struct ST_GUID_KEY_INFO {
    uint32_t uKeyID;  // the camera's keyboard number
    uint8_t level;
    uint8_t attributes;
    char szGuID[32];
    char domain[32];
    char name[64];
};

struct ST_SCREEN_KEY_INFO {
    uint32_t uKeyID;
    int32_t screenId;
    int32_t twId;
};

// A screen and its place on the wall, as fractions of the wall.
struct PlacedScreen {
    ST_SCREEN_INFO info;
    float x, y, length, width;
};

// A wall's screens as a load read them; `cut` when the list stopped short of
// what the CMS announced (at the cap, or a page that failed).
struct LoadedScreens {
    std::vector<PlacedScreen> screens;
    bool cut = false;
};

// A tour or group and its keyboard number.
struct WallKeyPair {
    int32_t id;
    int32_t keyNum;
};

struct ST_SERIAL_CONFIG {
    int32_t port;  // serial port number
    int32_t baudRate;
    uint8_t byteSize;
    uint8_t parity;    // 0 none, 1 odd, 2 even, 3 mark, 4 space
    uint8_t stopBits;  // 0 one, 1 one and a half, 2 two
};
