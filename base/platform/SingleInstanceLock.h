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

    enum class Outcome { Acquired, HeldElsewhere, Failed };

    // Takes the lock `name` (in `folder`, default UserRuntimeDir()). Failed
    // when the lock file cannot be made or used; Error() then says why.
    Outcome Acquire(const std::string& name, const std::string& folder = "");
    void Release();
    bool IsHeld() const { return m_fd >= 0; }
    // What went wrong in the last Acquire that failed (path and reason).
    const std::string& Error() const { return m_error; }

private:
    Outcome Fail(const std::string& what, const std::string& path);

    int m_fd = -1;
    std::string m_error;
};
