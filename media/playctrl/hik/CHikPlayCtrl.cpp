/*
 * Adapts the PlayM4 function table to CPortPlayCtrl, adding what this library does its own way:
 * snapshots and stream time. A snapshot goes from picture size to a buffer, which the library
 * fills and which then replaces the file. Stream time is polled from the open port and unpacked
 * from one 32-bit word.
 */
#include "playctrl/hik/CHikPlayCtrl.h"

#include <cstring>
#include <vector>

#include "vendor/playcore/ReplaceFile.h"

namespace {
const PortTraits kHikTraits{"CHikPlayCtrl", "ZevoPlayCtrlHIK", true, true, 1, false, 0, false};

bool EndsWith(const char* text, const char* end) {
    size_t length = std::strlen(text);
    size_t endLength = std::strlen(end);
    return length >= endLength && std::strcmp(text + length - endLength, end) == 0;
}
}  // namespace

CHikPlayCtrl::CHikPlayCtrl(const PortLibrary& library) : CPortPlayCtrl(library, kHikTraits) {}

CHikPlayCtrl::~CHikPlayCtrl() { Close(); }

// From the top bit down: 6 bits of year since 2000, 4 month, 5 day, 5 hour, 6 minute, 6 second.
// 0x60DEA7AD gives 2024, 3, 15, 10, 30, 45.
ZFrameTime CHikPlayCtrl::UnpackSpecialData(DWORD packed) {
    return ZFrameTime{int32_t(packed >> 26) + 2000,   int32_t((packed >> 22) & 0xF), int32_t((packed >> 17) & 0x1F),
                      int32_t((packed >> 12) & 0x1F), int32_t((packed >> 6) & 0x3F), int32_t(packed & 0x3F)};
}

bool CHikPlayCtrl::ReadStreamTime(ZFrameTime* time) {
    if (m_port < 0) return false;
    DWORD packed = m_library.specialData(m_port);
    if (packed == kNoSpecialData) return false;
    *time = UnpackSpecialData(packed);
    return true;
}

int32_t CHikPlayCtrl::GetImage(HWND, const char* path) {
    if (path == nullptr || path[0] == '\0') return kPlayCtrlBadArgument;
    int32_t width = 0, height = 0;
    // The side limit keeps the largest BMP buffer, 16384 * 16384 * 4 + 54 = 1073741878 bytes,
    // within a DWORD.
    if (!PictureSize(&width, &height) || width > kMaxPictureSide || height > kMaxPictureSide) return kPlayCtrlNoPicture;
    bool bmp = EndsWith(path, "bmp");
    size_t size = bmp ? size_t(width) * size_t(height) * 4 + 54 : size_t(width) * size_t(height) * 3 / 2;
    std::vector<BYTE> buffer(size);
    DWORD written = 0;
    BOOL got = bmp ? m_library.getBmp(m_port, buffer.data(), DWORD(size), &written)
                   : m_library.getJpeg(m_port, buffer.data(), DWORD(size), &written);
    // The library's count is believed only as far as the buffer reaches.
    if (!got || written == 0 || written > size) return kPlayCtrlNoPicture;
    // The file is touched only once the whole picture is in memory, so a failed capture leaves an
    // earlier file alone.
    if (!ReplaceFileWith(path, buffer.data(), written)) return kPlayCtrlNoPicture;
    return SnapshotWritten(path);
}
