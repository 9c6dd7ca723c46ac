#pragma once
// Recordings for the session tests and the benchmark: a file made by ffmpeg,
// and the channel record of a record served from it.
#include <algorithm>
#include <cstring>
#include <string>

#include "playwnd/ZPlayChannelInfo.h"
#include "plugins/hisvideo/models/RecordChannel.h"
#include "record/RecordTime.h"
#include "tests/support/media/TestMedia.h"
#include "tests/support/rtsp/RtspTestServer.h"

// A recording of `seconds` seconds: H.264 of `size` at 25 frames per second, a key frame
// every 25, G.711 A-law sound; "" or ffmpeg's complaint.
inline std::string MakeRecording(const std::string& path, int seconds, const std::string& size = "320x240") {
    std::string missing = MissingProgram("/usr/bin/ffmpeg", "ffmpeg");
    if (!missing.empty()) return missing;
    int status = 0;
    std::string output = RunCommand(
        "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc2=size=" + size +
            ":rate=25 -f lavfi -i "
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
    std::memcpy(record.deviceId, channelId, std::min<size_t>(std::strlen(channelId), 16));
    record.recordType = 1;
    int64_t begin = ParseRecordTimeCompact("20260101000000");
    std::strcpy(record.startTime, FormatRecordTimeCompact(begin).c_str());
    std::strcpy(record.endTime, FormatRecordTimeCompact(begin + seconds).c_str());
    SetRecordFileSize(record, 0);
    return record;
}

inline RtspTestServerOptions RecordServerOptions(const std::string& file, bool endMarker) {
    RtspTestServerOptions options;
    options.path = "/record";
    options.file = file;
    options.endMarker = endMarker;
    options.transport = "tcp";
    return options;
}
