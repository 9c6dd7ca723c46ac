#pragma once
// The terminal flags for a set of line settings, apart from the port so the
// flags a pseudo-terminal does not keep (parity enable, byte size) can be checked.
#include "platform/serial/SerialLineSettings.h"

#include <termios.h>

#include <string>

// Makes `line` raw with `settings`; `classicSpeed` is false when the rate has
// no speed code and must go through termios2. False with a reason for values
// that cannot be set.
bool ComposeSerialLine(termios& line, const SerialLineSettings& settings, bool& classicSpeed, std::string& error);
