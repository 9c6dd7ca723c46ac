#pragma once
// Marks what a library exports. Everything else is hidden, so each library
// keeps its own copy of the common helpers (module folder, id allocator, log name).
#define ZEVO_EXPORT __attribute__((visibility("default")))
#define ZEVO_EXTERN_C extern "C" ZEVO_EXPORT
