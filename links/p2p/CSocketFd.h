/*
 * Owns one descriptor: a move hands it over through Release, which leaves -1 behind, and Reset and
 * the destructor close nothing when the value is negative.
 */
#pragma once
// A socket (or any descriptor) that closes itself.
#include <unistd.h>

class CSocketFd {
public:
    CSocketFd() = default;
    explicit CSocketFd(int fd) : m_fd(fd) {}
    ~CSocketFd() { Reset(); }
    CSocketFd(const CSocketFd&) = delete;
    CSocketFd& operator=(const CSocketFd&) = delete;
    CSocketFd(CSocketFd&& other) noexcept : m_fd(other.Release()) {}
    CSocketFd& operator=(CSocketFd&& other) noexcept {
        if (this != &other) Reset(other.Release());
        return *this;
    }

    int Get() const { return m_fd; }
    bool Valid() const { return m_fd >= 0; }
    int Release() {
        int fd = m_fd;
        m_fd = -1;
        return fd;
    }
    // Closes the old descriptor before keeping the new one; without an argument it ends up empty.
    void Reset(int fd = -1) {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd = -1;
};
