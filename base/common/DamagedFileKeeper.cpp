/*
 * Carries one flag from a failed load to the next write: NoteLoad sets or clears it, BeforeWrite
 * acts on it.
 */
#include "common/DamagedFileKeeper.h"

#include "common/LogWrite.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

void CDamagedFileKeeper::NoteLoad(const std::string& path, bool loaded, const char* reason) {
    struct stat info {};
    // An empty file holds no records: nothing in it to keep or to report.
    m_keepDamagedFile = !loaded && stat(path.c_str(), &info) == 0 && info.st_size > 0;
    if (m_keepDamagedFile)
        LogWrite("%s not loaded, it is kept as %s.bad on the next save: %s", path.c_str(), path.c_str(),
                 reason != nullptr ? reason : "");
}

bool CDamagedFileKeeper::BeforeWrite(const std::string& path) {
    if (!m_keepDamagedFile) return true;
    const std::string kept = path + ".bad";
    // ENOENT means the file has gone since the load: nothing is left to keep, so the write may
    // proceed.
    if (std::rename(path.c_str(), kept.c_str()) != 0 && errno != ENOENT) {
        LogWrite("%s not saved: cannot keep the old file as %s: %s", path.c_str(), kept.c_str(), std::strerror(errno));
        return false;
    }
    // Cleared only here, so a failed move is tried again.
    m_keepDamagedFile = false;
    return true;
}
