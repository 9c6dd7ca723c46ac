#pragma once
// Baud rates the classic termios speed codes lack (14400, 56000, 128000, ...),
// set through the kernel's termios2 and BOTHER. Kept apart from <termios.h>,
// whose definitions clash with the kernel's.
#include <cstdint>

// Sets both directions of `fd` to `baudRate`; 0 on success, else errno.
int SetCustomSerialSpeed(int fd, uint32_t baudRate);
