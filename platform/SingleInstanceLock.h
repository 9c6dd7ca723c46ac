#pragma once
// Lets one process of the user run a program at a time: an exclusive flock on
// a 0600 file in the user's runtime folder, released when the owner goes (or
// when the process ends in any way).
#include <string>

class SingleInstanceLock {
public:
    SingleInstanceLock() = default;
    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

    // True when this process now holds the lock `name` (in `folder`, default
    // UserRuntimeDir()); false when another process holds it or it cannot be made.
    bool Acquire(const std::string& name, const std::string& folder = "");
    void Release();
    bool IsHeld() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};
