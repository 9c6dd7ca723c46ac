/*
 * Loops over read and write until the whole size has been moved, since one call may transfer only
 * part.
 */
#include "platform/FdIo.h"

#include <unistd.h>

#include <cerrno>

bool WriteFully(int fd, const uint8_t* data, size_t size) {
    size_t done = 0;
    while (done < size) {
        ssize_t written = ::write(fd, data + done, size - done);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        done += size_t(written);
    }
    return true;
}

bool ReadFully(int fd, uint8_t* data, size_t size) {
    size_t done = 0;
    while (done < size) {
        ssize_t got = ::read(fd, data + done, size - done);
        if (got < 0 && errno == EINTR) continue;
        // Zero means the input ended early; the buffer may by then be partly filled.
        if (got <= 0) return false;
        done += size_t(got);
    }
    return true;
}
