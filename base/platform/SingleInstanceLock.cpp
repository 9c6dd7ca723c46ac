/*
 * Holds an exclusive flock on a per-name file to show that one instance is running. Acquire builds
 * the path, opens and checks the file, then tries the lock without waiting; the open descriptor in
 * m_fd is the lock until Release. Failures pass through Fail, which records the reason for Error.
 */
#include "platform/SingleInstanceLock.h"

#include "platform/PrivateFile.h"
#include "platform/UserFolders.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

SingleInstanceLock::~SingleInstanceLock() { Release(); }

SingleInstanceLock::Outcome SingleInstanceLock::Fail(const std::string& what, const std::string& path) {
    // Reads errno, so callers must have it set to the failure they report.
    m_error = what + " " + path + ": " + std::strerror(errno);
    return Outcome::Failed;
}

SingleInstanceLock::Outcome SingleInstanceLock::Acquire(const std::string& name, const std::string& folder) {
    // Any lock this object already holds is given up first, even if the new attempt fails.
    Release();
    m_error.clear();
    std::string base = folder.empty() ? UserRuntimeDir() : folder;
    if (base.empty() || name.empty()) {
        m_error = "no folder for the lock file " + name;
        return Outcome::Failed;
    }
    if (base.back() != '/') base += '/';
    // Windows names like "Global\ZevoClientMutex" become one plain file name.
    std::string fileName;
    // Folder "/run/x" and name "a/b" give "/run/x/a_b.lock".
    for (char c : name) fileName += (c == '/' || c == '\\') ? '_' : c;
    std::string path = base + fileName + ".lock";

    int fd = OpenPrivateFile(path.c_str(), PrivateFileMode::ReadWrite);
    if (fd < 0) return Fail("cannot open the lock file", path);
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) {
        close(fd);
        // fstat may have succeeded and set no error, so a fitting one is supplied for the message.
        errno = EPERM;
        return Fail("the lock file is not a file of this user", path);
    }
    // LOCK_NB returns at once with EWOULDBLOCK when another holder exists, which is an ordinary
    // outcome and not a failure.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        close(fd);
        if (error == EWOULDBLOCK) return Outcome::HeldElsewhere;
        errno = error;
        return Fail("cannot lock", path);
    }
    fchmod(fd, 0600);
    m_fd = fd;
    return Outcome::Acquired;
}

void SingleInstanceLock::Release() {
    if (m_fd < 0) return;
    flock(m_fd, LOCK_UN);
    // The file itself stays: deleting it could let two processes lock different files under one
    // name.
    close(m_fd);
    m_fd = -1;
}
