#pragma once
// Test media made at test time with ffmpeg: H.264 elementary streams cut into
// access units and wrapped in ZFrameHeader frames, ffmpeg's own per-frame
// checksums of the same streams, and G.711 audio.
#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

// Fails (an empty string) with a message naming the package when the program is missing.
std::string MissingProgram(const char* program, const char* package);

// A fresh folder of its own under the system's temporary folder, removed by the destructor.
class TempFolder {
public:
    explicit TempFolder(const char* what);
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& Path() const { return m_path; }
    std::string File(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// Runs a shell command; its standard output, `status` its exit status.
std::string RunCommand(const std::string& command, int* status);

// Resets the process's peak resident size (Linux 4.0 and later).
void ResetPeakMemory();
// A "VmHWM:" (peak) or "VmRSS:" (now) figure of the process, in kB.
long MemoryKb(const char* field);
Bytes ReadFileBytes(const std::string& path);

// Encodes `frames` pictures of ffmpeg's testsrc2 at width x height, 25 per second,
// with x264 (one access-unit delimiter before each picture, no B-frames, a key
// frame every `keyInterval` pictures) into an H.264 elementary stream file.
// Empty on success, otherwise ffmpeg's complaint.
std::string MakeH264(const std::string& path, int width, int height, int frames, int keyInterval = 25);

// The access units of an elementary stream made by MakeH264.
std::vector<Bytes> SplitAccessUnits(const Bytes& stream);
// Whether the access unit carries a sequence parameter set or an IDR slice.
bool IsKeyUnit(const Bytes& unit);

// A clip a whole suite of tests plays: MakeH264's stream in a folder of its
// own, cut into access units. `error` says why there are none: what the
// suite found missing before (`missing`), ffmpeg missing, or its complaint.
struct SuiteClip {
    SuiteClip(const char* what, std::string missing, int width, int height, int frames, int keyInterval);
    TempFolder folder;
    std::string path;  // the stream, in `folder`
    std::string error;
    std::vector<Bytes> units;
};

// The access unit with its sequence parameter set announcing `widthMbs` x
// `heightMbs` macroblocks instead (a camera may announce anything); the rest
// of the parameter set and of the unit stay as they were. A unit without a
// parameter set comes back unchanged.
Bytes WithAnnouncedSize(const Bytes& unit, uint32_t widthMbs, uint32_t heightMbs);

// ffmpeg's MD5 of every decoded picture (planar 4:2:0, Y then U then V, rows packed).
std::vector<std::string> FfmpegFrameMd5(const std::string& path);
std::string Md5Hex(const uint8_t* data, size_t size);

// One frame: the 32-byte header and the payload. Time = number x 40 ms.
Bytes WrapFrame(const Bytes& payload, uint32_t number, uint32_t type, uint32_t codec, uint16_t width, uint16_t height);
// The H.264 access units of a stream as frames numbered from `firstNumber`.
std::vector<Bytes> WrapVideo(const std::vector<Bytes>& units, uint32_t firstNumber, uint16_t width, uint16_t height);
