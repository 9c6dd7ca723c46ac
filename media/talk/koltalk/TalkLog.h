#pragma once
// koltalk's log, "kol_talk.log" in the log folder, one entry per call, bounded
// and rotated like every module log.
void TalkLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
