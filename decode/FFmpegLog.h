#pragma once
// FFmpeg's own messages (at the levels FFmpeg prints), appended to
// "log/ffmpeg-0.11.2.log" beside the executable; above kLogRotateBytes the file is moved to the same name with
// ".back" added and a new one begun.
#include <string>

void InstallFFmpegLog();
void RemoveFFmpegLog();
// The file the messages go to.
std::string FFmpegLogPath();
