/*
 * Makes H.264 clips with ffmpeg, takes them apart and wraps them as the frames a test feeds to a
 * player. MakeH264 writes a stream with a delimiter before each picture, SplitAccessUnits cuts at
 * those delimiters, and WrapVideo puts a header before each unit; SuiteClip joins the first two
 * steps and keeps the error text. WithAnnouncedSize rewrites the picture size inside a parameter
 * set bit by bit. The remaining helpers run shell commands, compute checksums and read the
 * process's memory figures.
 */
#include "TestMedia.h"

#include "stream/ZFrameHeader.h"

extern "C" {
#include <libavutil/md5.h>
}

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <utility>

std::string MissingProgram(const char* program, const char* package) {
    if (access(program, X_OK) == 0) return {};
    return std::string(program) + " is missing: install the Debian package " + package;
}

// mkdtemp replaces the X characters in place, so it needs a writable, terminated buffer. If it
// fails, m_path stays empty and the destructor removes nothing.
TempFolder::TempFolder(const char* what) {
    std::string pattern = std::string("/tmp/zevo-") + what + "-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) != nullptr) m_path = buffer.data();
}

TempFolder::~TempFolder() {
    if (!m_path.empty()) {
        int status = 0;
        RunCommand("rm -rf '" + m_path + "'", &status);
    }
}

// The status is what pclose returns, a wait status rather than a plain exit code: 0 means a normal
// exit with code 0. It is -1 when the shell could not be started.
std::string RunCommand(const std::string& command, int* status) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        *status = -1;
        return out;
    }
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    *status = pclose(pipe);
    return out;
}

Bytes ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string MakeH264(const std::string& path, int width, int height, int frames, int keyInterval) {
    std::ostringstream command;
    // aud=1 writes the delimiters SplitAccessUnits relies on. Equal keyint and min-keyint without
    // scene cuts fix the key frames: 50 frames at an interval of 25 give keys at pictures 0 and
    // 25. ffmpeg's messages are folded into standard output so that RunCommand can return them.
    command << "/usr/bin/ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=" << width << "x" << height
            << ":rate=25 -frames:v " << frames << " -c:v libx264 -preset ultrafast -bf 0 -pix_fmt yuv420p"
            << " -x264-params aud=1:keyint=" << keyInterval << ":min-keyint=" << keyInterval
            << ":scenecut=0:sliced-threads=0 -threads 1 -f h264 '" << path << "' 2>&1";
    int status = 0;
    std::string out = RunCommand(command.str(), &status);
    if (status != 0) return out.empty() ? "ffmpeg failed" : out;
    return {};
}

namespace {

// Offset of the next start code (00 00 01) at or after `from`, or size.
size_t NextStartCode(const Bytes& s, size_t from) {
    // Adding 3 to i, rather than subtracting it from the size, keeps streams shorter than three
    // bytes from wrapping the unsigned count.
    for (size_t i = from; i + 3 <= s.size(); ++i)
        if (s[i] == 0 && s[i + 1] == 0 && s[i + 2] == 1) return i;
    return s.size();
}

}  // namespace

// A unit runs from one delimiter (NAL type 9) to the next; bytes before the first delimiter are
// dropped. For 00 00 00 01 09, the start code is found at 1, the unit begins at 0 and the type is
// read from byte 4.
std::vector<Bytes> SplitAccessUnits(const Bytes& stream) {
    std::vector<Bytes> units;
    size_t unitStart = std::string::npos;
    for (size_t at = NextStartCode(stream, 0); at < stream.size(); at = NextStartCode(stream, at + 3)) {
        // A four-byte start code owns its leading zero.
        size_t begin = (at > 0 && stream[at - 1] == 0) ? at - 1 : at;
        uint8_t type = at + 3 < stream.size() ? (stream[at + 3] & 0x1F) : 0;
        if (type == 9) {
            if (unitStart != std::string::npos) units.emplace_back(stream.begin() + unitStart, stream.begin() + begin);
            unitStart = begin;
        }
    }
    // No delimiter follows the last unit, so it is closed by the end of the stream.
    if (unitStart != std::string::npos) units.emplace_back(stream.begin() + unitStart, stream.end());
    return units;
}

// `path` is built from `folder`, so `folder` must stay declared before it in the struct. With a
// non-empty `error` no clip is made and `units` stays empty.
SuiteClip::SuiteClip(const char* what, std::string missing, int width, int height, int frames, int keyInterval)
    : folder(what),
      path(folder.File("clip.h264")),
      error(std::move(missing) + MissingProgram("/usr/bin/ffmpeg", "ffmpeg")) {
    if (!error.empty()) return;
    error = MakeH264(path, width, height, frames, keyInterval);
    if (error.empty()) units = SplitAccessUnits(ReadFileBytes(path));
}

// The low five bits of the byte after a start code give the NAL type: 0x65 is 5 (IDR slice) and
// 0x67 is 7 (sequence parameter set), while 0x41 is 1 and the search goes on.
bool IsKeyUnit(const Bytes& unit) {
    for (size_t at = NextStartCode(unit, 0); at + 3 < unit.size(); at = NextStartCode(unit, at + 3)) {
        uint8_t type = unit[at + 3] & 0x1F;
        if (type == 5 || type == 7) return true;
    }
    return false;
}

namespace {

// The bits of a parameter set's payload (emulation prevention removed), read
// and written as a string of '0' and '1'.
class SpsBits {
public:
    // Bits are stored most significant first: 0x42 becomes 01000010.
    explicit SpsBits(const Bytes& rbsp) {
        for (uint8_t byte : rbsp)
            for (int bit = 7; bit >= 0; --bit) m_bits += ((byte >> bit) & 1) ? '1' : '0';
    }
    std::string Take(size_t count) {
        std::string taken = m_bits.substr(m_at, count);
        m_at += count;
        return taken;
    }
    uint32_t TakeNumber(size_t count) { return static_cast<uint32_t>(std::stoul("0" + Take(count), nullptr, 2)); }
    // An Exp-Golomb code as it stands, and its value.
    std::string TakeUe(uint32_t* value = nullptr) {
        // The count of leading zeros gives the length, twice the zeros plus one, and the value is
        // the whole code minus one. For 00101 there are 2 zeros, so 5 bits are taken: binary 5,
        // value 4.
        size_t zeros = 0;
        while (m_at + zeros < m_bits.size() && m_bits[m_at + zeros] == '0') ++zeros;
        std::string code = Take(2 * zeros + 1);
        if (value != nullptr) *value = static_cast<uint32_t>(std::stoul(code, nullptr, 2) - 1);
        return code;
    }
    // Must be the last read: adding npos to m_at wraps the position.
    std::string Rest() { return Take(std::string::npos); }

private:
    std::string m_bits;
    size_t m_at = 0;
};

// Inverse of TakeUe: 4 becomes 5, binary 101, then gets two zeros in front, 00101. The 64-bit sum
// keeps the largest 32-bit value from wrapping to 0.
std::string UeCode(uint32_t value) {
    std::string code;
    for (uint64_t v = uint64_t{value} + 1; v != 0; v >>= 1) code.insert(code.begin(), (v & 1) ? '1' : '0');
    return std::string(code.size() - 1, '0') + code;
}

}  // namespace

// Strips the parameter set down to its raw bits, copies each field up to the size, swaps the two
// size codes, then packs and escapes the bits again. The fields have variable length, so each must
// be read in order to find the next.
Bytes WithAnnouncedSize(const Bytes& unit, uint32_t widthMbs, uint32_t heightMbs) {
    size_t at = NextStartCode(unit, 0);
    while (at + 3 < unit.size() && (unit[at + 3] & 0x1F) != 7) at = NextStartCode(unit, at + 3);
    if (at + 3 >= unit.size()) return unit;
    // `begin` lies past the start code and the NAL header byte. If a four-byte start code follows,
    // its leading zero falls inside this range and goes with the trim after the stop bit.
    const size_t begin = at + 4, end = NextStartCode(unit, begin);
    Bytes rbsp;
    for (size_t i = begin; i < end; ++i) {
        // Within the payload, 00 00 03 hides a 3 that is no data: 00 00 03 01 stands for 00 00 01.
        // The bound keeps the look back from reaching into the NAL header.
        if (i >= begin + 2 && unit[i] == 3 && unit[i - 1] == 0 && unit[i - 2] == 0) continue;
        rbsp.push_back(unit[i]);
    }
    SpsBits in(rbsp);
    std::string out = in.Take(8);  // profile
    const uint32_t profile = static_cast<uint32_t>(std::stoul(out, nullptr, 2));
    out += in.Take(16);  // constraints, level
    out += in.TakeUe();  // id
    // These profiles insert chroma format, bit depths and two flags here; the others go straight
    // on to the frame number field.
    for (uint32_t high : {100u, 110u, 122u, 244u, 44u, 83u, 86u, 118u, 128u, 138u, 139u, 134u, 135u}) {
        if (profile != high) continue;
        uint32_t chroma = 0;
        out += in.TakeUe(&chroma);
        if (chroma == 3) out += in.Take(1);
        out += in.TakeUe();  // bit depths
        out += in.TakeUe();
        out += in.Take(1);
        out += in.Take(1);  // x264 writes no scaling matrices
    }
    out += in.TakeUe();  // log2 max frame number
    uint32_t orderType = 0;
    out += in.TakeUe(&orderType);
    // Order type 0 is followed by one more code, type 2 by none.
    if (orderType == 0) out += in.TakeUe();
    out += in.TakeUe();  // reference frames
    out += in.Take(1);   // gaps
    // The old width and height are read only to move past them, so that Rest begins right behind.
    in.TakeUe();
    in.TakeUe();
    // The standard stores both counts minus one: 120 macroblocks, 1920 pixels, are written as 119.
    out += UeCode(widthMbs - 1) + UeCode(heightMbs - 1) + in.Rest();
    out.erase(out.find_last_of('1') + 1);  // up to the stop bit, then whole bytes again
    // The outer modulo adds nothing to a full byte: 77 bits get 3 zeros, 80 get none.
    out.append((8 - out.size() % 8) % 8, '0');
    Bytes payload;
    for (size_t i = 0; i + 8 <= out.size(); i += 8)
        payload.push_back(static_cast<uint8_t>(std::stoul(out.substr(i, 8), nullptr, 2)));
    Bytes result(unit.begin(), unit.begin() + static_cast<std::ptrdiff_t>(begin));
    int zeros = 0;
    for (uint8_t byte : payload) {
        // After two zeros, a byte of 0 to 3 could look like a start code or an escape, so a 3 goes
        // in between. That 3 breaks the run, hence the reset: four zeros become 00 00 03 00 00.
        if (zeros == 2 && byte <= 3) {
            result.push_back(3);
            zeros = 0;
        }
        result.push_back(byte);
        zeros = byte == 0 ? zeros + 1 : 0;
    }
    result.insert(result.end(), unit.begin() + static_cast<std::ptrdiff_t>(end), unit.end());
    return result;
}

// The sum is the last comma-separated column; lines starting with # are headers. A failed run
// shows only as an empty or short list.
std::vector<std::string> FfmpegFrameMd5(const std::string& path) {
    int status = 0;
    std::string out =
        RunCommand("/usr/bin/ffmpeg -nostdin -v error -i '" + path + "' -f framemd5 - 2>/dev/null", &status);
    std::vector<std::string> sums;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] == '#') continue;
        size_t comma = line.rfind(',');
        std::string sum = line.substr(comma + 1);
        sum.erase(0, sum.find_first_not_of(' '));
        sums.push_back(sum);
    }
    return sums;
}

std::string Md5Hex(const uint8_t* data, size_t size) {
    uint8_t digest[16];
    av_md5_sum(digest, data, size);
    char text[33];
    // Each step writes two digits and a terminator that the next step overwrites; the last one
    // lands in text[32].
    for (int i = 0; i < 16; ++i) std::snprintf(text + 2 * i, 3, "%02x", digest[i]);
    return text;
}

Bytes WrapFrame(const Bytes& payload, uint32_t number, uint32_t type, uint32_t codec, uint16_t width, uint16_t height) {
    ZFrameHeader header{};
    header.magic = kZFrameMagic;
    header.frameNumber = number;
    header.frameType = type;
    header.codec = codec;
    header.width = width;
    header.height = height;
    // 40 ms a frame matches MakeH264's 25 per second. Number 30 gives 1200 ms: 1 second and 200000
    // microseconds. 64 bits keep large numbers from overflowing.
    uint64_t ms = static_cast<uint64_t>(number) * 40;
    header.seconds = static_cast<uint32_t>(ms / 1000);
    header.microseconds = static_cast<uint32_t>(ms % 1000) * 1000;
    header.payloadLength = static_cast<uint32_t>(payload.size());
    Bytes frame(sizeof header + payload.size());
    std::memcpy(frame.data(), &header, sizeof header);
    // An empty vector may return a null pointer, which memcpy must not be given even for zero
    // bytes.
    if (!payload.empty()) std::memcpy(frame.data() + sizeof header, payload.data(), payload.size());
    return frame;
}

// Numbers rise by one per unit and the times follow from them, so a second batch continues
// smoothly when `firstNumber` is the previous one plus the units already sent.
std::vector<Bytes> WrapVideo(const std::vector<Bytes>& units, uint32_t firstNumber, uint16_t width, uint16_t height) {
    std::vector<Bytes> frames;
    uint32_t number = firstNumber;
    for (const Bytes& unit : units)
        frames.push_back(WrapFrame(unit, number++, IsKeyUnit(unit) ? kZFrameTypeVideoKey : kZFrameTypeVideo,
                                   kZFrameCodecH264, width, height));
    return frames;
}

// On Linux, writing 5 here sets the peak (VmHWM) back to the current resident size.
void ResetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

// `field` must open the line, colon included; atol then skips the blanks and stops before the
// unit. 0 means that no line matched.
long MemoryKb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field));
    return 0;
}
