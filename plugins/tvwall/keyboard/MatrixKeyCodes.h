#pragma once
// The keyboard's fixed code table: what each frame code does. Keys send one
// code on press (ending "01") and one on release (ending "00"); "DFFF" is the
// joystick.
#include <cstddef>
#include <string>

enum class MatrixKeyAction {
    None,
    Digit,              // value: the digit
    Event,              // value: the event code
    EventWhenNumbered,  // value: the event code, posted only after a number
    ClearEntry,
    StoreQuery,  // stores code 73 without sending
    Joystick,
};

struct MatrixKeyCode {
    const char* code;
    MatrixKeyAction action;
    int value;
};

// The entry for `code`, or null when the table does not hold it.
const MatrixKeyCode* FindMatrixKeyCode(const std::string& code);
// Every entry, sorted by code.
const MatrixKeyCode* MatrixKeyCodes(size_t& count);
