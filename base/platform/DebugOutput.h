#pragma once
// The debugger channel of the program: traces go to standard error when the
// environment variable ZEVO_DEBUG is set to a non-empty value, and nowhere otherwise.
void DebugOutput(const char* text);
