#pragma once
// The library's trace levels, one call per level. They forward to the
// library log (kolstream.log); nothing is written while the log is not open.

void KsDebug(const char* format, ...) __attribute__((format(printf, 1, 2)));
void KsTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
void KsWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));
void KsError(const char* format, ...) __attribute__((format(printf, 1, 2)));
void KsPrivate(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Entry (true) or exit of a function, at the detail level.
void KsDetail(bool entering, const char* function, const char* file, int line);
