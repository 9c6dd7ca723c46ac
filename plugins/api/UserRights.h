#pragma once
// The numbers of the user's rights, as the rights list that the host hands
// every client table carries them ("0;2;5;": the set bits of the user's
// permission word). A right is held when IsInSemicolonList finds its number.

constexpr const char* kRightLocalMedia = "0";  // snapshots, recordings and downloads to this computer
constexpr const char* kRightTvWall = "1";
constexpr const char* kRightPlayback = "2";
constexpr const char* kRightDeviceParameters = "3";
constexpr const char* kRightPtz = "4";
constexpr const char* kRightLiveView = "5";
constexpr const char* kRightEMap = "6";
constexpr const char* kRightAlarm = "7";
constexpr const char* kRightDeviceStatus = "8";
