/*
 * Runs one play port, which takes pushed stream data, plays a file on its own thread or takes
 * sound alone. An Open call picks the mode and is refused until CloseAll sets it back to None.
 * Pushed data goes through the demuxer or straight to Video and Audio, while FileLoop hands a
 * file's units to the same decoder at the file's pace. Decoded pictures meet in ShowPicture, which
 * keeps the latest and draws it in the regions. The mutex is recursive because methods holding it
 * call others that lock again, and because the draw callback runs under it.
 */
#include "platform/vendor/playcore/CVendorPort.h"

#include <algorithm>
#include <cstdio>

#include "display/VShow.h"
#include "display/WindowWatch.h"
#include "platform/vendor/audtone/AudTone.h"
#include "platform/vendor/playcore/PictureFile.h"

namespace {
// Files are read whole; larger ones are refused.
constexpr long kMaxFileBytes = 256L << 20;
// Fast and Slow double and halve, so four steps from 1.0 reach either limit. Powers of two are
// exact in a float, so stepping back gives exactly 1.0, which FileSoundUntil compares with.
constexpr float kMinSpeed = 1.0f / 16;
constexpr float kMaxSpeed = 16.0f;
constexpr uint8_t kStreamTypeUlaw = 0x91;
// A gap in a file's times longer than this plays as this.
constexpr uint32_t kMaxFrameGapMs = 1000;
// A file's sound goes out this far ahead of its pictures: about what the
// sound output's buffer holds before it plays.
constexpr uint32_t kSoundLeadMs = 300;

using Lock = std::lock_guard<std::recursive_mutex>;

// The owner closes the file on every return path. An empty file and a failed ftell are both
// refused by the size test.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> owner(file, &std::fclose);
    if (std::fseek(file, 0, SEEK_END) != 0) return false;
    long size = std::ftell(file);
    if (size <= 0 || size > kMaxFileBytes || std::fseek(file, 0, SEEK_SET) != 0) return false;
    bytes.resize(size_t(size));
    return std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

int32_t Width(const RECT& r) { return r.right - r.left; }
int32_t Height(const RECT& r) { return r.bottom - r.top; }
}  // namespace

void CVendorPort::CardDeleter::operator()(IVideoShow* card) const {
    if (card != nullptr) CloseCard(card);
}

// AudioCodecClose keeps an open sound output for the next codec of the same thread, so replacing a
// codec does not cut the sound.
void CVendorPort::AudioCodecDeleter::operator()(void* codec) const { AudioCodecClose(codec); }

// The demuxer's callbacks capture this, so the port must stay at its address. They run inside
// InputData, under its lock.
CVendorPort::CVendorPort(int32_t number, bool programStreams)
    : m_number(number),
      m_programStreams(programStreams),
      m_demuxer([this](const uint8_t* data, size_t length) { Video(data, length); },
                [this](const uint8_t* data, size_t length) { Audio(data, length); }) {}

CVendorPort::~CVendorPort() { CloseAll(); }

// The kind of stream is left open here; InputData settles it from the data.
bool CVendorPort::OpenStream(size_t /*bufferBytes*/) {
    Lock lock(m_mutex);
    if (m_mode != Mode::None) return false;
    m_mode = Mode::Stream;
    m_kindKnown = false;
    m_isProgramStream = false;
    m_demuxer.Reset();
    m_decoder.Reset();
    m_shownFrames = 0;
    return true;
}

// The file is read and split before the lock is taken, so a long read does not hold up other calls
// on the port; the mode is therefore checked only afterwards. A file that has a container's name
// but not its content is refused, not tried as an elementary stream.
bool CVendorPort::OpenFile(const std::string& path) {
    ContainerVideo file;
    if (IsContainerFile(path)) {
        if (!ReadContainerVideo(path, size_t(kMaxFileBytes), file)) return false;
    } else if (HasContainerName(path) || !ReadElementaryFile(path, file)) {
        return false;
    }
    Lock lock(m_mutex);
    if (m_mode != Mode::None) return false;
    m_mode = Mode::File;
    m_fileStream.swap(file.stream);
    m_fileUnits.swap(file.units);
    m_fileUnitMs.swap(file.unitMs);
    m_fileDurationMs = file.durationMs;
    m_nextUnit = 0;
    m_fileSoundTrack = std::move(file.sound);
    m_nextSoundPacket = 0;
    m_shownFrames = 0;
    m_decoder.Reset();
    return true;
}

// Brings an elementary file into the same form as a container's video, so that Seek and FileLoop
// need no second path. Unit i starts at i * kFrameMs, and the sound of a program stream is
// dropped.
bool CVendorPort::ReadElementaryFile(const std::string& path, ContainerVideo& file) const {
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, bytes)) return false;
    if (m_programStreams && ProgramStream::LooksLikeProgramStream(bytes.data(), bytes.size())) {
        ProgramStream demuxer(
            [&file](const uint8_t* data, size_t length) { file.stream.insert(file.stream.end(), data, data + length); },
            [](const uint8_t*, size_t) {});
        demuxer.Input(bytes.data(), bytes.size());
    } else {
        file.stream.swap(bytes);
    }
    file.units = FindAccessUnits(file.stream.data(), file.stream.size());
    if (file.units.empty()) return false;
    // Elementary streams carry no times: one unit per frame interval.
    for (size_t i = 0; i < file.units.size(); ++i) file.unitMs.push_back(uint32_t(i) * kFrameMs);
    file.durationMs = uint32_t(file.units.size()) * kFrameMs;
    return true;
}

bool CVendorPort::OpenAudio() {
    Lock lock(m_mutex);
    if (m_mode != Mode::None) return false;
    m_mode = Mode::Audio;
    return true;
}

// The thread is joined before the lock is taken: FileLoop needs the same lock for each unit, and
// joining while holding it would deadlock.
void CVendorPort::CloseAll() {
    StopFileThread();
    Lock lock(m_mutex);
    m_mode = Mode::None;
    m_playing = false;
    m_paused = false;
    m_regions.clear();
    m_drawCallback = nullptr;
    m_drawUser = nullptr;
    m_last = VideoPicture{};
    m_fileStream.clear();
    m_fileUnits.clear();
    m_fileUnitMs.clear();
    m_fileDurationMs = 0;
    m_demuxer.Reset();
    m_decoder.Reset();
    // Locks again, which the recursive mutex permits. It comes before the track is replaced, so
    // the file sound ends before the track whose codec it was started with.
    SoundOff();
    m_fileSoundTrack = ContainerSound();
    m_nextSoundPacket = 0;
}

void CVendorPort::StopFileThread() {
    if (!Started()) return;
    RequestStop();
    JoinThreads();
}

// A program stream is recognised once and then remembered. Otherwise each piece is judged by
// itself: one that begins with a start code is video, any other is sound. A caller must therefore
// begin every video piece with a start code. True means the data was taken, not that a picture
// came of it.
bool CVendorPort::InputData(const uint8_t* data, size_t length) {
    Lock lock(m_mutex);
    if (m_mode != Mode::Stream || data == nullptr || length == 0) return false;
    if (!m_kindKnown) {
        m_isProgramStream = m_programStreams && ProgramStream::LooksLikeProgramStream(data, length);
        m_kindKnown = m_isProgramStream || StartsWithStartCode(data, length);
    }
    if (m_isProgramStream) {
        m_demuxer.Input(data, length);
    } else if (StartsWithStartCode(data, length)) {
        Video(data, length);
    } else {
        // An elementary stream's sound comes in pieces of its own.
        Audio(data, length);
    }
    return true;
}

bool CVendorPort::InputAudio(const uint8_t* data, size_t length) {
    Lock lock(m_mutex);
    // Sound goes to an audio port or beside the picture of a stream port.
    if ((m_mode != Mode::Audio && m_mode != Mode::Stream) || data == nullptr || length == 0) return false;
    Audio(data, length);
    return true;
}

void CVendorPort::Video(const uint8_t* data, size_t length) {
    m_decoder.Input(data, length, [this](const VideoPicture& picture, bool) { ShowPicture(picture); });
}

// Expects the lock to be held. The demuxer's stream type chooses between the two G.711 laws, with
// A-law for everything that is not marked as u-law, including sound that never passed the demuxer.
// A change of law opens a new codec; without sound enabled the block is dropped.
void CVendorPort::Audio(const uint8_t* data, size_t length) {
    if (!m_soundOn) return;
    int32_t format = m_demuxer.AudioStreamType() == kStreamTypeUlaw ? kAudioFormatUlaw : kAudioFormatAlaw;
    if (m_audioCodec == nullptr || m_audioFormat != format) {
        // Mono at 8000 Hz. The length of the first block is only the opening value:
        // AudioCodecDecode goes by the length given with each block, so later blocks may differ.
        AudioCodecFormat codec{format, 1, 8000, 16, int32_t(length)};
        m_audioCodec.reset(AudioCodecOpen(&codec));
        m_audioFormat = format;
    }
    if (m_audioCodec != nullptr) AudioCodecDecode(m_audioCodec.get(), data, int32_t(length));
}

// The picture is kept even while stopped or paused, so PictureSize and Picture work without play.
// Only pictures met while playing are counted and drawn.
void CVendorPort::ShowPicture(const VideoPicture& picture) {
    m_last.width = picture.width;
    m_last.height = picture.height;
    m_last.planes.assign(picture.planes.begin(), picture.planes.end());
    if (!m_playing || m_paused) return;
    ++m_shownFrames;
    for (auto& [number, region] : m_regions) DrawRegion(number, region, picture);
}

// The card is made at the first picture and again when the client area changes size. If that
// fails, the region stays without a card and the next picture tries again.
void CVendorPort::DrawRegion(int32_t number, Region& region, const VideoPicture& picture) {
    if (region.window == nullptr || !IsWindowVisible(region.window)) return;
    RECT client{};
    if (!GetClientRect(region.window, &client) || Width(client) <= 0 || Height(client) <= 0) return;
    if (!region.card || Width(client) != Width(region.client) || Height(client) != Height(region.client)) {
        region.card.reset(CreateCard(nullptr, Width(client), Height(client), kVShowSurfaceYV12, region.window));
        if (!region.card) return;
        region.client = client;
        // Only region 0 calls the draw callback, so a picture shown in several regions does not
        // call it once for each.
        if (number == 0) SetCardSurfaceDC_CB(region.card.get(), &CVendorPort::OnSurfaceDraw, this);
    }
    RECT source{0, 0, picture.width, picture.height};
    if (region.zoomed) {
        // Keeps at least one pixel inside the picture and the clamp bounds in order. At a width of
        // 704, a zoom from 700 to 900 becomes 700 to 704, and one from 900 to 950 becomes 703 to
        // 704.
        source.left = std::clamp(region.source.left, 0, picture.width - 1);
        source.top = std::clamp(region.source.top, 0, picture.height - 1);
        source.right = std::clamp(region.source.right, source.left + 1, picture.width);
        source.bottom = std::clamp(region.source.bottom, source.top + 1, picture.height);
    }
    FillCardYUV(region.card.get(), picture.Y(), picture.U(), picture.V(), &region.client, &source);
}

int32_t CVendorPort::OnSurfaceDraw(QPainter* painter, const RECT* pictureRect, void* user) {
    auto* self = static_cast<CVendorPort*>(user);
    // Runs inside FillCardYUV, with the port's lock held by this thread.
    if (self->m_drawCallback != nullptr) self->m_drawCallback(self->m_number, painter, pictureRect, self->m_drawUser);
    return 0;
}

// Also resumes after Stop or Pause. The file thread is started at the first call and later calls
// only set the flags it reads; a file goes on from m_nextUnit.
bool CVendorPort::Play(HWND window, bool keepSpeed) {
    Lock lock(m_mutex);
    if (m_mode == Mode::None) return false;
    if (window != nullptr) m_regions[0].window = window;
    if (!keepSpeed) m_speed = 1.0f;
    m_paused = false;
    m_playing = true;
    if (m_mode == Mode::File && !Started()) {
        // A stop request left from an earlier close would end FileLoop at its first test.
        ResetStopRequest();
        if (!StartNamedThread("vendor file", [this] { FileLoop(); })) return false;
    }
    return true;
}

// The file thread keeps running idle and m_nextUnit stays, so a later Play continues at the same
// place. CloseAll is what ends the thread.
void CVendorPort::Stop() {
    Lock lock(m_mutex);
    m_playing = false;
}

// A file stands still while paused, but a stream goes on being decoded, so its last picture keeps
// changing without being drawn.
bool CVendorPort::Pause(bool pause) {
    if (m_mode == Mode::None) return false;
    m_paused = pause;
    return true;
}

// At the limit the doubled factor is refused and the speed stays as it was; Slow behaves the same
// at the lower end.
bool CVendorPort::Fast() { return SetSpeed(m_speed * 2); }

bool CVendorPort::Slow() { return SetSpeed(m_speed / 2); }

// The range test is written as a negation so that a NaN is refused too. A file follows the new
// speed from the next unit on.
bool CVendorPort::SetSpeed(float factor) {
    if (m_mode == Mode::None || !(factor >= kMinSpeed && factor <= kMaxSpeed)) return false;
    m_speed = factor;
    return true;
}

// Region 0 is the main picture: disabling it ends its zoom but keeps its window, and it may be
// enabled without naming one. The other regions need a window and are erased with their card when
// disabled.
bool CVendorPort::SetRegion(int32_t region, const RECT* source, HWND window, bool enable) {
    Lock lock(m_mutex);
    if (m_mode == Mode::None || region < 0 || region >= kRegions) return false;
    if (!enable) {
        if (region == 0) {
            m_regions[0].zoomed = false;
        } else {
            m_regions.erase(region);
        }
        return true;
    }
    if (window == nullptr && region != 0) return false;
    Region& entry = m_regions[region];
    if (window != nullptr && entry.window != window) {
        entry.window = window;
        // The card was made for the former window; DrawRegion makes another with the next picture.
        entry.card.reset();
    }
    // A missing, empty or reversed rectangle means no zoom, and the whole picture is drawn.
    entry.zoomed = source != nullptr && source->right > source->left && source->bottom > source->top;
    if (entry.zoomed) entry.source = *source;
    return true;
}

// The callback runs under this lock, so when this returns to another thread, the former callback
// is no longer running and its user data may go.
void CVendorPort::SetDrawCallback(VendorDrawCallback callback, void* user) {
    Lock lock(m_mutex);
    m_drawCallback = callback;
    m_drawUser = user;
}

bool CVendorPort::PictureSize(int32_t* width, int32_t* height) {
    Lock lock(m_mutex);
    if (m_last.Empty() || width == nullptr || height == nullptr) return false;
    *width = m_last.width;
    *height = m_last.height;
    return true;
}

// Only the copy is made under the lock. Encoding works on the copy, so it does not hold up
// decoding. The result is empty before the first picture.
std::vector<uint8_t> CVendorPort::Picture(bool jpeg, int quality) {
    VideoPicture picture;
    {
        Lock lock(m_mutex);
        picture = m_last;
    }
    if (picture.Empty()) return {};
    return jpeg ? EncodeJpeg(picture, quality) : EncodeBmp(picture);
}

uint32_t CVendorPort::FileTimeMs() {
    Lock lock(m_mutex);
    return m_mode == Mode::File ? m_fileDurationMs : 0;
}

// For a file this is the start time of the unit last handed to the decoder, or of the one before
// the target right after a Seek. A stream has no such times here, so its shown pictures are
// counted at kFrameMs each.
uint32_t CVendorPort::PlayedTimeMs() {
    Lock lock(m_mutex);
    if (m_mode == Mode::File) return m_nextUnit == 0 ? 0 : m_fileUnitMs[m_nextUnit - 1];
    return m_shownFrames * kFrameMs;
}

bool CVendorPort::Seek(uint32_t ms) {
    Lock lock(m_mutex);
    if (m_mode != Mode::File) return false;
    // The last unit that starts at or before the time.
    size_t after = size_t(std::upper_bound(m_fileUnitMs.begin(), m_fileUnitMs.end(), ms) - m_fileUnitMs.begin());
    // With units at 0, 40, 80 and 120 ms, a seek to 100 finds index 3 and takes unit 2, at 80. A
    // time past the end gives the last unit.
    size_t target = after == 0 ? 0 : after - 1;
    // Decoding starts again at the key frame at or before the target; the
    // pictures before the target are decoded but not shown.
    size_t key = target;
    while (key > 0 && !m_fileUnits[key].key) --key;
    m_decoder.Reset();
    // Stops short of the target, which FileLoop decodes and shows next. The lock is held
    // throughout, so a distant key frame makes the call longer and no unit is played in between.
    for (size_t i = key; i < target; ++i) {
        const EsUnit& unit = m_fileUnits[i];
        m_decoder.DecodeUnit(m_fileStream.data() + unit.offset, unit.size, [](const VideoPicture&, bool) {});
    }
    m_nextUnit = target;
    // The sound goes on from the picture the play goes on from.
    const uint32_t from = target < m_fileUnitMs.size() ? m_fileUnitMs[target] : m_fileDurationMs;
    const auto& packets = m_fileSoundTrack.packets;
    // The first packet at or after that time; earlier ones would be heard behind the picture.
    m_nextSoundPacket = size_t(std::lower_bound(packets.begin(), packets.end(), from,
                                                [](const SoundPacket& p, uint32_t ms) { return p.ms < ms; }) -
                               packets.begin());
    if (m_fileSound) m_fileSound->Flush();
    return true;
}

// Units not yet given to the decoder. Pushed streams report 0.
int32_t CVendorPort::BufferedFrames() {
    Lock lock(m_mutex);
    return m_mode == Mode::File ? int32_t(m_fileUnits.size() - m_nextUnit) : 0;
}

// Drops partly received data but not the recognised kind of stream, nor a file's place.
bool CVendorPort::ResetSourceBuffer() {
    Lock lock(m_mutex);
    if (m_mode == Mode::None) return false;
    m_demuxer.Reset();
    m_decoder.Reset();
    return true;
}

// For pushed sound only the flag is set, and Audio opens the codec with the next block. A file's
// output is started here; if that fails the call still succeeds, and another SoundOn tries again.
bool CVendorPort::SoundOn() {
    Lock lock(m_mutex);
    if (m_mode == Mode::None) return false;
    m_soundOn = true;
    // A file without sound plays on silently; its sound stays "on".
    if (m_mode == Mode::File && !m_fileSound && !m_fileSoundTrack.Empty()) {
        auto sound = std::make_unique<CFileSound>();
        if (sound->Start(*m_fileSoundTrack.codec)) m_fileSound = std::move(sound);
    }
    return true;
}

bool CVendorPort::SoundEnabled() {
    Lock lock(m_mutex);
    return m_soundOn;
}

// Releases both kinds of output. CloseAll calls it with the mode already None and ignores the
// result.
bool CVendorPort::SoundOff() {
    Lock lock(m_mutex);
    m_soundOn = false;
    m_audioCodec.reset();
    m_fileSound.reset();
    return m_mode != Mode::None;
}

void CVendorPort::FileSoundUntil(uint32_t untilMs) {
    const auto& packets = m_fileSoundTrack.packets;
    // Sound plays at normal speed only; faster or slower the pictures go alone.
    const bool audible = m_fileSound && m_speed == 1.0f;
    // The index moves on even when nothing is queued. Otherwise turning the sound on, or returning
    // to normal speed, would first play everything that was passed over.
    for (; m_nextSoundPacket < packets.size() && packets[m_nextSoundPacket].ms < untilMs; ++m_nextSoundPacket) {
        const SoundPacket& packet = packets[m_nextSoundPacket];
        if (audible) m_fileSound->Queue(m_fileSoundTrack.bytes.data() + packet.offset, packet.size);
    }
}

// Each pass handles one unit under the lock and waits outside it, so other calls get their turn
// between units. With nothing to play it looks again every 10 ms.
void CVendorPort::FileLoop() {
    while (WaitForStop(0) == 0) {
        uint32_t waitMs = 10;
        {
            Lock lock(m_mutex);
            if (m_playing && !m_paused && m_nextUnit < m_fileUnits.size()) {
                // Advanced before decoding, so the played time already includes this unit when the
                // draw callback asks for it.
                size_t shown = m_nextUnit++;
                const EsUnit& unit = m_fileUnits[shown];
                m_decoder.DecodeUnit(m_fileStream.data() + unit.offset, unit.size,
                                     [this](const VideoPicture& picture, bool) { ShowPicture(picture); });
                // The next unit comes after the file's own interval, at the speed.
                uint32_t interval = m_nextUnit < m_fileUnits.size()
                                        ? std::min(m_fileUnitMs[m_nextUnit] - m_fileUnitMs[shown], kMaxFrameGapMs)
                                        : kFrameMs;
                // An interval of 40 ms waits 20 at double speed and 80 at half. The minimum of 1
                // keeps a zero interval from running on without a pause.
                waitMs = std::max<uint32_t>(1, uint32_t(float(interval) / m_speed));
                // If the next unit is due at 400 ms, packets before 700 are queued. After the last
                // unit no picture is left to wait for, so the remaining sound goes out at once.
                FileSoundUntil(m_nextUnit < m_fileUnits.size() ? m_fileUnitMs[m_nextUnit] + kSoundLeadMs : UINT32_MAX);
            }
        }
        WaitForStop(waitMs);
    }
}
