#pragma once
// What the live view's own features share when they refuse or warn: the PTZ
// right and the message box styles.

constexpr const char* kPtzRight = "4";
constexpr int kMessageStyleWarning = 48;  // exclamation
constexpr int kMessageStyleError = 16;    // stop
