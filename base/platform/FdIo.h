#pragma once
// Whole reads and writes on a file descriptor, resumed after a signal.
#include <cstddef>
#include <cstdint>

// False when the descriptor takes or gives fewer than `size` bytes.
bool WriteFully(int fd, const uint8_t* data, size_t size);
bool ReadFully(int fd, uint8_t* data, size_t size);
