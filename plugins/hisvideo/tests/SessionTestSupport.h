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
#include "plugins/hisvideo/engine/RecordNotice.h"
#include "plugins/hisvideo/models/RecordChannel.h"
#include "plugins/hisvideo/tests/RecordMedia.h"
#include "record/RecordTime.h"
#include "tests/support/media/TestMedia.h"
#include "tests/support/rtsp/RtspTestServer.h"

// Pictures of a 6-second recording that reach a decoder or a file: all of
// them, the last one too, which arrives just before the end-of-record packet.
constexpr int kPicturesKept = 150;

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

// Starts the server over `file` (and the stream library, as the program does);
// fails the test naming the packages when it cannot.
inline void StartRecordServer(RtspTestServer& server) {
    ASSERT_EQ(ZSreamNonBlockInit(), 0);
    std::string error;
    ASSERT_TRUE(server.Start(error)) << error;
}
