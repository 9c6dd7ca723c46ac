#include "platform/serial/SerialCustomSpeed.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

#include <cerrno>

int SetCustomSerialSpeed(int fd, uint32_t baudRate) {
    struct termios2 line {};
    if (ioctl(fd, TCGETS2, &line) != 0) return errno;
    // The input speed follows the output speed (no separate input code).
    line.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT));
    line.c_cflag |= BOTHER;
    line.c_ispeed = baudRate;
    line.c_ospeed = baudRate;
    if (ioctl(fd, TCSETS2, &line) != 0) return errno;
    return 0;
}
