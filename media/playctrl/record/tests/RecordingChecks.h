#pragma once
// What a recording must show to real tools: mkvinfo reads the Matroska file to
// its end with no error and finds the cue points written when it was closed,
// ffprobe finds H.264 of the stream's size, and ffmpeg decodes pictures from
// it. Each check returns the problems found, empty when none.
#include <cstdlib>
#include <string>

#include "TestMedia.h"

inline std::string RecordingTools() {
    return MissingProgram("/usr/bin/ffprobe", "ffmpeg") + MissingProgram("/usr/bin/mkvinfo", "mkvtoolnix");
}

// The output of ffprobe with `arguments` on the file (its decoder's remarks
// left out), without the final line end; empty when ffprobe fails.
inline std::string Ffprobe(const std::string& arguments, const std::string& file) {
    int status = 0;
    std::string out =
        RunCommand("/usr/bin/ffprobe -v error " + arguments + " -of csv=p=0 '" + file + "' 2>/dev/null", &status);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return status == 0 ? out : std::string();
}

inline std::string VideoProblems(const std::string& file, int width, int height, int minimumPictures) {
    std::string probed =
        Ffprobe("-count_frames -select_streams v -show_entries stream=codec_name,width,height,nb_read_frames", file);
    std::string prefix = "h264," + std::to_string(width) + "," + std::to_string(height) + ",";
    if (probed.compare(0, prefix.size(), prefix) != 0) return file + ": ffprobe: " + probed;
    int pictures = std::atoi(probed.c_str() + prefix.size());
    if (pictures < minimumPictures) return file + ": only " + std::to_string(pictures) + " pictures decoded";
    return {};
}

inline std::string MatroskaProblems(const std::string& file, int width, int height, int minimumPictures) {
    int status = 0;
    std::string info = RunCommand("/usr/bin/mkvinfo -v '" + file + "' 2>&1", &status);
    bool broken = status != 0 || info.find("ended prematurely") != std::string::npos ||
                  info.find("rror") != std::string::npos || info.find("Cues") == std::string::npos;
    if (broken) return file + ": mkvinfo: " + info.substr(0, 2000);
    return VideoProblems(file, width, height, minimumPictures);
}

// The codec of the file's first sound stream as ffprobe names it ("pcm_alaw"), empty when none.
inline std::string AudioCodec(const std::string& file) {
    return Ffprobe("-select_streams a:0 -show_entries stream=codec_name", file);
}
