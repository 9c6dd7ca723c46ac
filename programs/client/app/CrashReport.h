#pragma once
// A report of a fatal signal: a file named by the local time
// ("%04d-%02d-%02d %02d-%02d-%02d-%03d.dmp") holding the signal, a backtrace
// and the loaded modules (/proc/self/maps). The process then ends by the
// signal as it would have.
#include <string>

// Installs the handlers for SIGSEGV, SIGBUS, SIGILL, SIGFPE and SIGABRT; the
// report goes to `folder` (with its trailing "/"). False when the folder is empty.
bool InstallCrashReport(const std::string& folder);
