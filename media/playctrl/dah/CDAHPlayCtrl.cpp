/*
 * Fills in what CPortPlayCtrl leaves to each library: reading the stream time through a query and
 * writing snapshots in a format picked from the file name.
 */
#include "playctrl/dah/CDAHPlayCtrl.h"

#include <cstring>

namespace {
const PortTraits kDahTraits{"CDAHPlayCtrl", "ZevoPlayCtrlDAH", true, false, 1, true, 1, false};
constexpr LONG kQueryTime = 1;
}  // namespace

CDAHPlayCtrl::CDAHPlayCtrl(const PortLibrary& library) : CPortPlayCtrl(library, kDahTraits) {}

CDAHPlayCtrl::~CDAHPlayCtrl() { Close(); }

bool CDAHPlayCtrl::ReadStreamTime(ZFrameTime* time) {
    if (m_port < 0) return false;
    int32_t fields[6] = {};
    LONG written = 0;
    if (!m_library.queryInfo(m_port, kQueryTime, reinterpret_cast<char*>(fields), LONG(sizeof(fields)), &written))
        return false;
    // Only what the library says it wrote is read.
    if (written != LONG(sizeof(fields))) return false;
    // Six 32-bit fields are 24 bytes, the asserted size of ZFrameTime, so they land in order from
    // year to second.
    std::memcpy(time, fields, sizeof(fields));
    return true;
}

int32_t CDAHPlayCtrl::GetImage(HWND, const char* path) {
    if (path == nullptr || path[0] == '\0') return kPlayCtrlBadArgument;
    size_t length = std::strlen(path);
    // The match is case-sensitive; other endings select format 1.
    bool bmp = length >= 3 && std::strcmp(path + length - 3, "bmp") == 0;
    if (m_port < 0 || !m_library.pictureToFile(m_port, path, bmp ? 0 : 1)) return kPlayCtrlNoPicture;
    return SnapshotWritten(path);
}
