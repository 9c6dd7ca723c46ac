/*
 * Asks the kernel for a terminal's output speed, giving 0 when the request fails.
 */
#include "CustomSpeedReadBack.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

uint32_t ReadKernelOutputSpeed(int fd) {
    struct termios2 line {};
    if (ioctl(fd, TCGETS2, &line) != 0) return 0;
    return line.c_ospeed;
}
