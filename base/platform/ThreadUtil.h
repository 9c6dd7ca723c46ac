#pragma once
// Thread identity.
#include <cstdint>

// The system-wide id of the calling thread (unique among live threads of all processes).
int32_t CurrentThreadId();

// Names the calling thread for debuggers and `ps -L` (cut to 15 bytes).
void SetCurrentThreadName(const char* name);
