#pragma once
// Two linked pseudo-terminals made by socat (`socat -d -d pty,raw,echo=0
// pty,raw,echo=0`): what is written into one comes out of the other, the way
// two serial ports joined by a cable behave. socat is stopped by its process
// id when the object goes.
#include <sys/types.h>

#include <string>

class SocatPtyPair {
public:
    SocatPtyPair() = default;
    ~SocatPtyPair();
    SocatPtyPair(const SocatPtyPair&) = delete;
    SocatPtyPair& operator=(const SocatPtyPair&) = delete;

    // Starts socat and waits for both terminal names and its relaying. False with a reason
    // (naming the Debian package when socat is missing).
    bool Start(std::string& error);
    void Stop();

    const std::string& First() const { return m_first; }
    const std::string& Second() const { return m_second; }

private:
    pid_t m_pid = -1;
    std::string m_first;
    std::string m_second;
};

// Opens a terminal path for a test's own use: raw, non-blocking off. -1 on failure.
int OpenTestTerminal(const std::string& path);
// Writes all bytes to `fd`; false when the terminal refuses them.
bool WriteAll(int fd, const void* data, size_t length);
