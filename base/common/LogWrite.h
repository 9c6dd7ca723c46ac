#pragma once
// The module's log: <exe dir>/log/<module>.log, one entry per call, each
// "\r\n[YYYY-MM-DD hh:mm:ss] " and the text. A file above 10485760 bytes is moved
// to "<module>.log.bak" first. The folder "log" is never created: without it the
// entry is dropped. The file is opened under the private-file rule
// (platform/PrivateFile.h: 0600, no symbolic link followed). The module name is
// the library's file name without "lib" and ".so" (libZevoNet.so -> ZevoNet), or
// the program's name.
#include <string>

void LogWrite(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Sets the log base to the executable's folder.
void LogInitExeDir();
// Overrides the module name taken from the file name.
void LogSetModuleName(const char* name);
// Puts the log under another base folder (which holds "log/"), for tools and tests.
void LogSetBaseDir(const std::string& folder);
// The path entries are written to.
std::string LogFilePath();

// The size above which the log file is moved to its backup.
constexpr long long kLogRotateBytes = 10485760;
