/*
 * Accepts the printf-style messages of the stream code and discards them.
 */
#include "stream/KsLog.h"

#include <cstdarg>

void KsDebug(const char*, ...) {}
void KsTrace(const char*, ...) {}
void KsWarning(const char*, ...) {}
void KsError(const char*, ...) {}
void KsPrivate(const char*, ...) {}
