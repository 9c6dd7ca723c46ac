/*
 * Chooses a name short enough for a socket address, keeping the folder's descriptor open while the
 * longer path depends on it.
 */
#include "indieplayer/CLocalSocketName.h"

#include <fcntl.h>
#include <unistd.h>

CLocalSocketName::CLocalSocketName(const std::string& path) {
    if (path.size() <= kMaxPathBytes) {
        m_name = path;
        return;
    }
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0) return;
    m_folder = open(path.substr(0, slash).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (m_folder < 0) return;
    // With descriptor 5, a long path ending in "/player.sock" becomes
    // "/proc/self/fd/5/player.sock".
    m_name = "/proc/self/fd/" + std::to_string(m_folder) + path.substr(slash);
    if (m_name.size() > kMaxPathBytes) m_name.clear();
}

CLocalSocketName::~CLocalSocketName() {
    if (m_folder >= 0) close(m_folder);
}
