#pragma once
// FFmpeg's own messages (at the levels FFmpeg prints), appended to
// "log/ffmpeg-0.11.2.log" beside the executable; above kLogRotateBytes the file is moved to the same name with
// ".back" added and a new one begun. The file is opened under the private-file rule (0600, no symbolic link
// followed); a message longer than 4095 bytes is cut.
#include <string>

void InstallFFmpegLog();
void RemoveFFmpegLog();
// The file the messages go to.
std::string FFmpegLogPath();
