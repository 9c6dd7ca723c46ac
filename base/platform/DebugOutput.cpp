#include "platform/DebugOutput.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

void DebugOutput(const char* text) {
    const char* wanted = std::getenv("ZEVO_DEBUG");
    if (text == nullptr || wanted == nullptr || wanted[0] == '\0') return;
    // One write per trace keeps traces of different threads apart.
    std::string line = text;
    if (line.empty() || line.back() != '\n') line += '\n';
    ssize_t ignored = write(STDERR_FILENO, line.data(), line.size());
    (void)ignored;
}
