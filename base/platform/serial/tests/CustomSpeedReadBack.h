#pragma once
// The output speed the kernel keeps for a terminal, read with termios2 so
// that rates without a classic speed code (which stty cannot show) read back too.
#include <cstdint>

uint32_t ReadKernelOutputSpeed(int fd);
