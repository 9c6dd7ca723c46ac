#pragma once
// What a recording must show to real tools: mkvinfo reads the Matroska file to
// its end, ffprobe finds H.264 of the stream's size, and ffmpeg decodes
// pictures from it. Each returns the problems found, empty when none.
#include <cstdlib>
#include <string>

#include "TestMedia.h"

inline std::string RecordingTools() {
    return MissingProgram("/usr/bin/ffprobe", "ffmpeg") + MissingProgram("/usr/bin/mkvinfo", "mkvtoolnix");
}

// "codec,width,height,decoded pictures" of the file's video, as ffprobe counts
// them (its decoder's remarks on the stream are left out).
inline std::string ProbeVideo(const std::string& file) {
    int status = 0;
    std::string out = RunCommand(
        "/usr/bin/ffprobe -v error -count_frames -select_streams v"
        " -show_entries stream=codec_name,width,height,nb_read_frames -of csv=p=0 '" +
            file + "' 2>/dev/null",
        &status);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return status == 0 ? out : "ffprobe failed (" + std::to_string(status) + "): " + out;
}

inline std::string VideoProblems(const std::string& file, int width, int height, int minimumPictures) {
    std::string probed = ProbeVideo(file);
    std::string prefix = "h264," + std::to_string(width) + "," + std::to_string(height) + ",";
    if (probed.compare(0, prefix.size(), prefix) != 0) return file + ": " + probed;
    int pictures = std::atoi(probed.c_str() + prefix.size());
    if (pictures < minimumPictures) return file + ": only " + std::to_string(pictures) + " pictures decoded";
    return {};
}

inline std::string MatroskaProblems(const std::string& file, int width, int height, int minimumPictures) {
    int status = 0;
    std::string info = RunCommand("/usr/bin/mkvinfo -v '" + file + "' 2>/dev/null", &status);
    if (status != 0 || info.find("ended prematurely") != std::string::npos) return file + ": mkvinfo: " + info;
    return VideoProblems(file, width, height, minimumPictures);
}

// The codec of the file's first sound stream as ffprobe names it ("pcm_alaw"), empty when none.
inline std::string AudioCodec(const std::string& file) {
    int status = 0;
    std::string out = RunCommand(
        "/usr/bin/ffprobe -v error -select_streams a:0 -show_entries stream=codec_name"
        " -of csv=p=0 '" +
            file + "' 2>/dev/null",
        &status);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}
