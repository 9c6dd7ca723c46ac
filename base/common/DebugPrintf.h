#pragma once
// printf-style debug trace (cut to 4095 bytes) to the debugger channel; never to the logs.
void DebugPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
