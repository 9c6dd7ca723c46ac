/*
 * Opens or creates a lock file named after the lock and holds an exclusive flock on it through
 * m_fd, which is -1 while nothing is held. Release leaves the file in place.
 */
#include "platform/SingleInstanceLock.h"

#include "platform/UserFolders.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

SingleInstanceLock::~SingleInstanceLock() { Release(); }

bool SingleInstanceLock::Acquire(const std::string& name, const std::string& folder) {
    Release();
    std::string base = folder.empty() ? UserRuntimeDir() : folder;
    if (base.empty() || name.empty()) return false;
    if (base.back() != '/') base += '/';
    // Windows names like "Global\ZevoClientMutex" become one plain file name.
    std::string fileName;
    for (char c : name) fileName += (c == '/' || c == '\\') ? '_' : c;
    std::string path = base + fileName + ".lock";

    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    struct stat st {};
    // flock comes last, once the file is known to be a regular one owned by the effective user;
    // LOCK_NB makes a lock held elsewhere fail at once.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid() || flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return false;
    }
    // The mode given to open has no effect on a file that already existed.
    fchmod(fd, 0600);
    m_fd = fd;
    return true;
}

void SingleInstanceLock::Release() {
    if (m_fd < 0) return;
    flock(m_fd, LOCK_UN);
    close(m_fd);
    m_fd = -1;
}
