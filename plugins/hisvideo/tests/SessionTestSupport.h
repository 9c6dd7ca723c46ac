#pragma once
// What the session tests share: a recording made by ffmpeg and served by the
// GStreamer RTSP server as a storage server serves it, a plug-in folder of the
// test's own (cache folder, decoder adapters), channel records and a notice
// collector.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "device/ZevoDevice.h"
#include "playwnd/ZPlayChannelInfo.h"
#include "plugins/hisvideo/engine/CRecordPlay.h"
#include "plugins/hisvideo/engine/RecordChannel.h"
#include "plugins/hisvideo/engine/RecordNotice.h"
#include "record/RecordTime.h"
#include "tests/support/media/TestMedia.h"
#include "tests/support/rtsp/RtspTestServer.h"

// Pictures of a 6-second recording that reach a decoder or a file: the stream
// library hands the last of the 150 over inside the end-of-record frame, which
// ends the record without being written.
constexpr int kPicturesKept = 149;

struct Notice {
    int mode;
    int kind;
    int value;
    std::string text;  // the data as text for notices that carry a path
};

// Collects notices from any thread; tests wait for the one they expect.
class NoticeCollector {
public:
    static void Proc(HWND, int mode, int kind, int value, void* data, void* user) {
        auto* self = static_cast<NoticeCollector*>(user);
        std::string text;
        bool carriesText = (kind == kNoticeError && mode == kModeDownload) ||
                           (kind == kNoticeDownload && (value >> 16) == kDownloadPartial);
        if (carriesText && data) text = static_cast<const char*>(data);
        if (kind == kNoticeDownload && (value >> 16) == kDownloadAccepted && data) {
            // The receiver owns the pair and its path.
            auto* info = static_cast<DownloadAcceptInfo*>(data);
            text = *info->targetPath;
            delete info->targetPath;
            delete info;
        }
        std::lock_guard<std::mutex> lock(self->m_mutex);
        self->m_notices.push_back({mode, kind, value, text});
        self->m_changed.notify_all();
    }
    // Waits (real time, at most `ms`) for a notice the predicate accepts; it is returned.
    bool WaitFor(const std::function<bool(const Notice&)>& wanted, int ms, Notice* found = nullptr) {
        std::unique_lock<std::mutex> lock(m_mutex);
        auto match = [&] {
            for (const Notice& notice : m_notices)
                if (wanted(notice)) {
                    if (found) *found = notice;
                    return true;
                }
            return false;
        };
        return m_changed.wait_for(lock, std::chrono::milliseconds(ms), match);
    }
    std::vector<Notice> All() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_notices;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Notice> m_notices;
};

inline bool IsDownload(const Notice& notice, int code) {
    return notice.kind == kNoticeDownload && (notice.value >> 16) == code;
}

// A recording of `seconds` seconds: 320x240 H.264 at 25 frames per second, a key frame
// every 25, G.711 A-law sound; "" or ffmpeg's complaint.
inline std::string MakeRecording(const std::string& path, int seconds) {
    std::string missing = MissingProgram("/usr/bin/ffmpeg", "ffmpeg");
    if (!missing.empty()) return missing;
    int status = 0;
    std::string output = RunCommand(
        "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc2=size=320x240:rate=25 -f lavfi -i "
        "sine=frequency=440:sample_rate=8000 -t " +
            std::to_string(seconds) +
            " -c:v libx264 -preset ultrafast -g 25 -bf 0 -profile:v baseline -pix_fmt yuv420p -c:a pcm_alaw -ar 8000 "
            "-ac 1 '" +
            path + "' 2>&1",
        &status);
    return status == 0 ? "" : "ffmpeg failed: " + output;
}

// The record's channel record: begin 2026-01-01 00:00:00, `seconds` long, on `url`.
inline ZPlayChannelInfo RecordOn(const std::string& url, int seconds, const char* adapter = "ZevoPlayCtrlTav",
                                 const char* channelId = "PU-0000000000001-VI-0-01") {
    ZPlayChannelInfo record{};
    record.connectMode = 3;
    std::strncpy(record.url, url.c_str(), sizeof record.url - 1);
    std::strncpy(record.decoder, adapter, sizeof record.decoder - 1);
    std::strncpy(record.channelId, channelId, sizeof record.channelId - 1);
    std::strncpy(record.deviceId, channelId, 16);
    record.recordType = 1;
    int64_t begin = ParseRecordTimeCompact("20260101000000");
    std::strcpy(record.startTime, FormatRecordTimeCompact(begin).c_str());
    std::strcpy(record.endTime, FormatRecordTimeCompact(begin + seconds).c_str());
    SetRecordFileSize(record, 0);
    return record;
}

// Starts the server over `file` (and the stream library, as the program does);
// fails the test naming the packages when it cannot.
inline void StartRecordServer(RtspTestServer& server) {
    ASSERT_EQ(ZSreamNonBlockInit(), 0);
    std::string error;
    ASSERT_TRUE(server.Start(error)) << error;
}

inline RtspTestServerOptions RecordServerOptions(const std::string& file, bool endMarker) {
    RtspTestServerOptions options;
    options.path = "/record";
    options.file = file;
    options.endMarker = endMarker;
    options.transport = "tcp";
    return options;
}
