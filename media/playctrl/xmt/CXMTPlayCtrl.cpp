#include "playctrl/xmt/CXMTPlayCtrl.h"

#include <QImage>
#include <QString>

#include <cstdio>
#include <ctime>
#include <string>

#include "platform/DebugOutput.h"
#include "vendor/playcore/ReplaceFile.h"

namespace {
const PortTraits kXmtTraits{"CXMTPlayCtrl", "ZevoPlayCtrlXMT", false, false, 0, true, 1, true};

bool EndsWithBmp(const std::string& path) { return path.size() >= 3 && path.compare(path.size() - 3, 3, "bmp") == 0; }

// Converts the BMP file to a JPEG under `path`, through a temporary name.
bool BmpToJpeg(const std::string& bmp, const std::string& path) {
    QImage picture;
    if (!picture.load(QString::fromLocal8Bit(bmp.c_str()), "BMP")) return false;
    std::string temporary = TemporaryBeside(path);
    if (temporary.empty()) return false;
    if (!picture.save(QString::fromLocal8Bit(temporary.c_str()), "JPG")) {
        std::remove(temporary.c_str());
        return false;
    }
    return RenameIntoPlace(temporary, path);
}
}  // namespace

CXMTPlayCtrl::CXMTPlayCtrl(const PortLibrary& library) : CPortPlayCtrl(library, kXmtTraits) {}

CXMTPlayCtrl::~CXMTPlayCtrl() { Close(); }

bool CXMTPlayCtrl::ReadStreamTime(ZFrameTime* time) {
    if (m_port < 0) return false;
    time_t seconds = time_t(m_library.streamTime(m_port));
    if (seconds == 0) return false;
    std::tm local{};
    if (localtime_r(&seconds, &local) == nullptr) return false;
    *time =
        ZFrameTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
    return true;
}

int32_t CXMTPlayCtrl::GetImage(HWND, const char* path) {
    if (path == nullptr || path[0] == '\0') return kPlayCtrlBadArgument;
    LONG port = m_port;
    std::string wanted = path;
    bool bmp = EndsWithBmp(wanted);
    // The library writes BMP only; for a JPEG its picture goes to a temporary
    // file of its own (never to a name beside the wanted one, which may be
    // another picture of the user's) and is converted from there.
    std::string written = bmp ? wanted : TemporaryBeside(wanted);
    if (port < 0 || written.empty() || !m_library.catchPicture(port, written.c_str())) {
        char text[160];
        std::snprintf(text, sizeof(text), "%s H264_PLAY_CatchPic[%d]\n", "CXMTPlayCtrl::GetImage",
                      port >= 0 ? int32_t(m_library.lastError(port)) : -1);
        DebugOutput(text);
        if (!bmp && !written.empty()) std::remove(written.c_str());
        return kPlayCtrlNoPicture;
    }
    if (!bmp) {
        bool converted = BmpToJpeg(written, wanted);
        std::remove(written.c_str());
        if (!converted) return kPlayCtrlNoPicture;
    }
    return SnapshotWritten(path);
}
