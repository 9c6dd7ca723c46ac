#include "decode/FFmpegLog.h"

#include "common/LogWrite.h"
#include "common/ModulePath.h"
#include "platform/PrivateFile.h"

extern "C" {
#include <libavutil/log.h>
}

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <sys/stat.h>

namespace {

std::mutex& FileMutex() {
    static std::mutex mutex;
    return mutex;
}

void RotateWhenLarge(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || info.st_size <= kLogRotateBytes) return;
    const std::string back = path + ".back";
    std::remove(back.c_str());
    std::rename(path.c_str(), back.c_str());
}

// Called by FFmpeg from any of its threads, for every message whatever its level.
// Only the levels FFmpeg itself would print (information and worse by default)
// are written: FFmpeg 5 reports every NAL unit it reads at debug level, which
// would reopen the file several times per picture and fill it within minutes.
void WriteMessage(void* /*item*/, int level, const char* format, va_list args) {
    if (format == nullptr || level > av_log_get_level()) return;
    const std::string path = FFmpegLogPath();
    std::lock_guard<std::mutex> lock(FileMutex());
    RotateWhenLarge(path);
    PrivateFile file(path, PrivateFileMode::Append);
    if (!file.IsOpen()) return;
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char prefix[64];
    std::snprintf(prefix, sizeof prefix, "\r\n[%04d-%02d-%02d %02d:%02d:%02d]", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    char text[4096];
    int length = std::vsnprintf(text, sizeof text, format, args);
    if (length < 0) return;
    file.Write(std::string(prefix) + std::string(text, std::min(static_cast<size_t>(length), sizeof text - 1)));
}

}  // namespace

std::string FFmpegLogPath() {
    // The module log lives in the same folder; its base follows LogSetBaseDir.
    std::string moduleLog = LogFilePath();
    return moduleLog.substr(0, moduleLog.rfind('/') + 1) + "ffmpeg-0.11.2.log";
}

void InstallFFmpegLog() { av_log_set_callback(&WriteMessage); }

void RemoveFFmpegLog() { av_log_set_callback(&av_log_default_callback); }
