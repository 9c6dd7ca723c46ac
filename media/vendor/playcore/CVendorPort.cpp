/*
 * Plays a live stream, a file or sound alone into windows. Stream bytes arrive through InputData,
 * are sorted by what they start with, and are decoded and drawn on the caller's thread; a file is
 * instead pulled along by FileLoop on a thread that Play starts. Both ways meet in ShowPicture,
 * which keeps the newest picture for snapshots and draws it into the regions. An open must succeed
 * first, since input, play, seek and region calls refuse while the mode is None, and CloseAll must
 * come before another open.
 */
#include "vendor/playcore/CVendorPort.h"

#include <algorithm>

#include "display/VShow.h"
#include "display/WindowWatch.h"
#include "vendor/audtone/AudTone.h"
#include "vendor/playcore/CContainerFile.h"
#include "vendor/playcore/CElementaryFile.h"
#include "vendor/playcore/PictureFile.h"

namespace {
// Fast and Slow double and halve, so the bounds lie four steps either way from normal speed: 2, 4,
// 8, 16 and 1/2, 1/4, 1/8, 1/16. A step past either end is refused and the speed stays.
constexpr float kMinSpeed = 1.0f / 16;
constexpr float kMaxSpeed = 16.0f;
constexpr uint8_t kStreamTypeUlaw = 0x91;
// A gap in a file's times longer than this plays as this.
constexpr uint32_t kMaxFrameGapMs = 1000;
// A file's sound goes out this far ahead of its pictures: about what the
// sound output's buffer holds before it plays.
constexpr uint32_t kSoundLeadMs = 300;
// What a file port reads ahead of its pictures at most: a few seconds of sound
// and pictures even at high rates.
constexpr size_t kMaxAheadBytes = size_t(16) << 20;

using Lock = std::lock_guard<std::recursive_mutex>;

int32_t Width(const RECT& r) { return r.right - r.left; }
int32_t Height(const RECT& r) { return r.bottom - r.top; }
}  // namespace

void CVendorPort::CardDeleter::operator()(IVideoShow* card) const {
    if (card != nullptr) CloseCard(card);
}

void CVendorPort::AudioCodecDeleter::operator()(void* codec) const { AudioCodecClose(codec); }

// The free function wants the address of a pointer and clears it; here that is this call's own
// copy, which the owner never reads again.
void CVendorPort::CodecFree::operator()(AVCodecParameters* codec) const { avcodec_parameters_free(&codec); }

// The demuxer's callbacks hold this object's address, so the port must stay where it was built.
CVendorPort::CVendorPort(int32_t number, bool programStreams)
    : m_number(number),
      m_programStreams(programStreams),
      m_demuxer([this](const uint8_t* data, size_t length) { Video(data, length); },
                [this](const uint8_t* data, size_t length) { Audio(data, length); }) {}

// The play thread uses the members, so it has to be joined here, before they are destroyed.
CVendorPort::~CVendorPort() { CloseAll(); }

// The kind of data is left open and settled by the first input that shows it. The buffer size goes
// unused because input is handled within the call that brings it.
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

bool CVendorPort::OpenFile(const std::string& path) {
    // Opened before the lock: a slow disk holds up no caller of the port.
    CContainerFile::OpenResult result = CContainerFile::OpenResult::NotContainer;
    std::unique_ptr<IFileSource> file = CContainerFile::Open(path, result);
    if (!file) {
        // Only a file that neither proves to be a broken container nor is named like one is tried
        // as a bare stream.
        if (result == CContainerFile::OpenResult::Unplayable || CContainerFile::HasContainerName(path)) return false;
        file = CElementaryFile::Open(path, m_programStreams);
        if (!file) return false;
    }
    // With its own copy of the parameters, SoundOn can start the sound later without reaching into
    // the source, which belongs to the play thread by then. If the copy fails, the file still
    // opens and plays silently.
    std::unique_ptr<AVCodecParameters, CodecFree> sound;
    if (file->SoundCodec() != nullptr) {
        sound.reset(avcodec_parameters_alloc());
        if (sound && avcodec_parameters_copy(sound.get(), file->SoundCodec()) < 0) sound.reset();
    }
    Lock lock(m_mutex);
    // The file was opened without the lock, so another caller may have opened the port meanwhile.
    // The later one gets false and its source is released on return.
    if (m_mode != Mode::None) return false;
    // A source that names no video codec leaves the decoder without one, and DecodeUnit then
    // detects it from the data.
    m_decoder.Forget();
    if (file->VideoCodec() != nullptr && !m_decoder.OpenFor(*file->VideoCodec())) return false;
    m_mode = Mode::File;
    m_fileDurationMs = file->DurationMs();
    m_file = std::move(file);
    m_soundCodec = std::move(sound);
    m_aheadVideo.clear();
    m_aheadSound.clear();
    m_aheadBytes = 0;
    m_fileAtEnd = false;
    m_playedMs = 0;
    m_playedAll = false;
    m_seekPending = false;
    m_shownFrames = 0;
    return true;
}

bool CVendorPort::OpenAudio() {
    Lock lock(m_mutex);
    if (m_mode != Mode::None) return false;
    m_mode = Mode::Audio;
    return true;
}

void CVendorPort::CloseAll() {
    // Joined before the lock is taken: the loop takes the same lock each round, so waiting for it
    // with the lock held could never end. After the join the source and the queues can be cleared
    // here.
    StopFileThread();
    Lock lock(m_mutex);
    m_mode = Mode::None;
    m_playing = false;
    m_paused = false;
    m_regions.clear();
    m_drawCallback = nullptr;
    m_drawUser = nullptr;
    m_last = VideoPicture{};
    m_aheadVideo.clear();
    m_aheadSound.clear();
    m_aheadBytes = 0;
    m_file.reset();
    m_fileDurationMs = 0;
    m_playedMs = 0;
    m_playedAll = false;
    m_seekPending = false;
    m_demuxer.Reset();
    m_decoder.Forget();
    // Takes the lock a second time, which the recursive mutex allows. The next open starts with
    // the sound off.
    SoundOff();
    m_soundCodec.reset();
}

void CVendorPort::StopFileThread() {
    if (!Started()) return;
    RequestStop();
    JoinThreads();
}

bool CVendorPort::InputData(const uint8_t* data, size_t length) {
    Lock lock(m_mutex);
    if (m_mode != Mode::Stream || data == nullptr || length == 0) return false;
    // Settled once, by the first input that is a program stream or begins with a start code; until
    // then each input is tested again, and one that is neither goes to Audio.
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

// The decoder calls back within Input, once per finished picture, so one piece of data may show no
// picture or several.
void CVendorPort::Video(const uint8_t* data, size_t length) {
    m_decoder.Input(data, length, [this](const VideoPicture& picture, bool) { ShowPicture(picture); });
}

void CVendorPort::Audio(const uint8_t* data, size_t length) {
    if (!m_soundOn) return;
    int32_t format = m_demuxer.AudioStreamType() == kStreamTypeUlaw ? kAudioFormatUlaw : kAudioFormatAlaw;
    // Opened on the first sound after SoundOn, and again when the stream switches between A-law
    // and mu-law. After a failed open the pointer stays null, so the next piece tries again.
    if (m_audioCodec == nullptr || m_audioFormat != format) {
        AudioCodecFormat codec{format, 1, 8000, 16, int32_t(length)};
        m_audioCodec.reset(AudioCodecOpen(&codec));
        m_audioFormat = format;
    }
    if (m_audioCodec != nullptr) AudioCodecDecode(m_audioCodec.get(), data, int32_t(length));
}

// The picture is kept even while paused or stopped, so Picture and PictureSize answer with the
// newest decoded one; counting and drawing happen only while playing. The planes are copied
// because the decoder reuses its buffer for the next frame.
void CVendorPort::ShowPicture(const VideoPicture& picture) {
    m_last.width = picture.width;
    m_last.height = picture.height;
    m_last.planes.assign(picture.planes.begin(), picture.planes.end());
    if (!m_playing || m_paused) return;
    ++m_shownFrames;
    for (auto& [number, region] : m_regions) DrawRegion(number, region, picture);
}

void CVendorPort::DrawRegion(int32_t number, Region& region, const VideoPicture& picture) {
    if (region.window == nullptr || !IsWindowVisible(region.window)) return;
    RECT client{};
    if (!GetClientRect(region.window, &client) || Width(client) <= 0 || Height(client) <= 0) return;
    // A card is made for one client size, so a resized window gets a new one at its next picture.
    if (!region.card || Width(client) != Width(region.client) || Height(client) != Height(region.client)) {
        region.card.reset(CreateCard(nullptr, Width(client), Height(client), kVShowSurfaceYV12, region.window));
        if (!region.card) return;
        region.client = client;
        // Attached for region 0 alone, and to each new card of it. OnSurfaceDraw looks up the
        // user's callback at every draw, so changing that callback needs no new card.
        if (number == 0) SetCardSurfaceDC_CB(region.card.get(), &CVendorPort::OnSurfaceDraw, this);
    }
    RECT source{0, 0, picture.width, picture.height};
    // Keeps the zoomed part inside the picture and at least one pixel wide and high. In a picture
    // 704 wide, 600 to 800 becomes 600 to 704, and 900 to 1000 becomes 703 to 704. Left is clamped
    // first because right's lower bound builds on it.
    if (region.zoomed) {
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

// Starts or resumes. A file's thread is started by the first Play and runs until CloseAll; Stop
// and Pause only leave it idle. A seek asked for before that first Play waits for the thread.
bool CVendorPort::Play(HWND window, bool keepSpeed) {
    Lock lock(m_mutex);
    if (m_mode == Mode::None) return false;
    if (window != nullptr) m_regions[0].window = window;
    if (!keepSpeed) m_speed = 1.0f;
    m_paused = false;
    m_playing = true;
    if (m_mode == Mode::File && !Started()) {
        // A stop request left from an earlier CloseAll would end the new loop at once.
        ResetStopRequest();
        if (!StartNamedThread("vendor file", [this] { FileLoop(); })) return false;
    }
    return true;
}

void CVendorPort::Stop() {
    Lock lock(m_mutex);
    m_playing = false;
}

// Works on atomics without the lock, as SetSpeed does, so the call does not wait for a picture
// being decoded. The play thread notices on its next round.
bool CVendorPort::Pause(bool pause) {
    if (m_mode == Mode::None) return false;
    m_paused = pause;
    return true;
}

bool CVendorPort::Fast() { return SetSpeed(m_speed * 2); }

bool CVendorPort::Slow() { return SetSpeed(m_speed / 2); }

bool CVendorPort::SetSpeed(float factor) {
    // Written as a negated range test so that NaN, for which both comparisons are false, is
    // refused too.
    if (m_mode == Mode::None || !(factor >= kMinSpeed && factor <= kMaxSpeed)) return false;
    m_speed = factor;
    return true;
}

bool CVendorPort::SetRegion(int32_t region, const RECT* source, HWND window, bool enable) {
    Lock lock(m_mutex);
    if (m_mode == Mode::None || region < 0 || region >= kRegions) return false;
    if (!enable) {
        // Region 0 only loses its zoom, because its entry also holds the play window. Other
        // regions go away together with their card.
        if (region == 0) {
            m_regions[0].zoomed = false;
        } else {
            m_regions.erase(region);
        }
        return true;
    }
    // Region 0 may come without a window, to change the zoom alone; its window can come from Play.
    if (window == nullptr && region != 0) return false;
    Region& entry = m_regions[region];
    // A card belongs to the window it was created for, so a new window drops it and DrawRegion
    // makes another. The same window keeps its card.
    if (window != nullptr && entry.window != window) {
        entry.window = window;
        entry.card.reset();
    }
    // An empty or reversed rectangle counts as no zoom, and the whole picture is shown.
    entry.zoomed = source != nullptr && source->right > source->left && source->bottom > source->top;
    if (entry.zoomed) entry.source = *source;
    return true;
}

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

std::vector<uint8_t> CVendorPort::Picture(bool jpeg, int quality) {
    VideoPicture picture;
    {
        // Only the copy is made under the lock; encoding afterwards does not hold up decoding and
        // drawing.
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

uint32_t CVendorPort::PlayedTimeMs() {
    Lock lock(m_mutex);
    if (m_mode == Mode::File) {
        // Reports the target while a seek waits, so a caller reading the time right after Seek
        // does not see the old place.
        if (m_seekPending) return m_seekMs;
        // The last picture's time lies before the end of the file: with 40 ms pictures a 10000 ms
        // file ends on 9960, yet 10000 is reported. A length of 0 falls back to the last picture's
        // time.
        return m_playedAll && m_fileDurationMs > 0 ? m_fileDurationMs : m_playedMs.load();
    }
    // Counts shown pictures only, so the time stands still during a pause; 250 pictures give 10000
    // ms.
    return m_shownFrames * kFrameMs;
}

// The time is limited to the file's length. A second call before the play thread picks up the
// first overwrites it, so only the newest is carried out.
bool CVendorPort::Seek(uint32_t ms) {
    Lock lock(m_mutex);
    if (m_mode != Mode::File) return false;
    // The play thread goes there: reading and decoding up to the time take a while.
    m_seekMs = std::min(ms, m_fileDurationMs);
    m_seekPending = true;
    return true;
}

// A file not yet played out gives at least 1, even when the estimate is 0, so for a file 0 means
// that nothing is left.
int32_t CVendorPort::BufferedFrames() {
    Lock lock(m_mutex);
    if (m_mode != Mode::File || m_playedAll) return 0;
    // A container tells its length, not its pictures: an estimate at its rate.
    return std::max<int32_t>(1, m_file->FramesAfter(m_playedMs));
}

// The kind settled by InputData stays, so a stream must go on in the same form. A file's packets
// already read ahead stay queued.
bool CVendorPort::ResetSourceBuffer() {
    Lock lock(m_mutex);
    if (m_mode == Mode::None) return false;
    m_demuxer.Reset();
    m_decoder.Reset();
    return true;
}

bool CVendorPort::SoundOn() {
    Lock lock(m_mutex);
    if (m_mode == Mode::None) return false;
    m_soundOn = true;
    // A file without sound plays on silently; its sound stays "on".
    if (m_mode == Mode::File && !m_fileSound && m_soundCodec) {
        auto sound = std::make_unique<CFileSound>();
        // If the start fails the sound still counts as on, and another call to SoundOn tries
        // again.
        if (sound->Start(*m_soundCodec)) m_fileSound = std::move(sound);
    }
    return true;
}

bool CVendorPort::SoundEnabled() {
    Lock lock(m_mutex);
    return m_soundOn;
}

// Clears the sound even on a closed port, where it returns false; CloseAll relies on this, having
// set the mode to None before.
bool CVendorPort::SoundOff() {
    Lock lock(m_mutex);
    m_soundOn = false;
    m_audioCodec.reset();
    m_fileSound.reset();
    return m_mode != Mode::None;
}

void CVendorPort::FileSoundUntil(uint32_t untilMs) {
    // Sound plays at normal speed only; faster or slower the pictures go alone.
    const bool audible = m_fileSound && m_speed == 1.0f;
    // Packets are taken off even when they are not heard. Otherwise sound switched on later would
    // begin with an old backlog, and the byte count would stay high and stop ReadAhead. The size
    // is subtracted before the pop, which ends the reference.
    while (!m_aheadSound.empty() && m_aheadSound.front().ms < untilMs) {
        const FilePacket& packet = m_aheadSound.front();
        if (audible) m_fileSound->Queue(packet.data, packet.size);
        m_aheadBytes -= packet.size;
        m_aheadSound.pop_front();
    }
}

void CVendorPort::ReadAhead() {
    // Two pictures are needed because the gap between them sets the wait. With pictures at 0 and
    // 40 ms, reading goes on until a packet at 340 ms or later, so the sound due with the first
    // one is in.
    auto enough = [this](uint32_t lastMs) {
        return m_aheadVideo.size() >= 2 && lastMs >= m_aheadVideo[1].ms + kSoundLeadMs;
    };
    uint32_t lastMs = 0;
    while (!m_fileAtEnd && m_aheadBytes < kMaxAheadBytes && !enough(lastMs)) {
        FilePacket packet;
        if (!m_file->Read(packet)) {
            m_fileAtEnd = true;
            break;
        }
        // Time and size are noted before the packet is moved into its queue.
        lastMs = packet.ms;
        m_aheadBytes += packet.size;
        (packet.video ? m_aheadVideo : m_aheadSound).push_back(std::move(packet));
    }
}

// Reads without the lock, then holds it while decoding, drawing and handing over sound. The early
// return of 1 sends FileLoop back almost at once to pick up a seek.
uint32_t CVendorPort::PlayNextPicture() {
    ReadAhead();
    Lock lock(m_mutex);
    // A seek asked for meanwhile comes first.
    if (m_seekPending || m_aheadVideo.empty()) return 1;
    FilePacket unit = std::move(m_aheadVideo.front());
    m_aheadVideo.pop_front();
    m_aheadBytes -= unit.size;
    m_decoder.DecodeUnit(unit.data, unit.size, [this](const VideoPicture& picture, bool) { ShowPicture(picture); });
    m_playedMs = unit.ms;
    const bool last = m_aheadVideo.empty();
    // With no further picture to set a limit, all the queued sound goes out.
    FileSoundUntil(last ? UINT32_MAX : m_aheadVideo.front().ms + kSoundLeadMs);
    // The next picture comes after the file's own interval, at the speed.
    const uint32_t interval = last ? kFrameMs : std::min(m_aheadVideo.front().ms - unit.ms, kMaxFrameGapMs);
    // An interval of 40 ms waits 20 ms at speed 2 and 640 ms at 1/16. Two pictures with the same
    // time still wait 1 ms.
    return std::max<uint32_t>(1, uint32_t(float(interval) / m_speed));
}

void CVendorPort::SeekFile(uint32_t ms) {
    m_aheadVideo.clear();
    m_aheadSound.clear();
    m_aheadBytes = 0;
    // A failed seek counts as the end of the file: nothing is read below, and FileLoop marks the
    // file as played out.
    m_fileAtEnd = !m_file->Seek(ms);
    {
        Lock lock(m_mutex);
        m_decoder.Reset();
        if (m_fileSound) m_fileSound->Flush();
    }
    // Decoding starts again at the key frame at or before the time; the
    // pictures before it are decoded but not shown, its sound left out.
    FilePacket packet;
    // The stop request is checked for each packet, so CloseAll need not wait for a long run of
    // decoding.
    while (!m_fileAtEnd && m_aheadBytes < kMaxAheadBytes && WaitForStop(0) == 0) {
        if (!m_file->Read(packet)) {
            m_fileAtEnd = true;
            break;
        }
        // For a seek to 5000 with a key frame at 4000 and pictures 40 ms apart, the 25 pictures
        // from 4000 to 4960 are decoded unseen, and the one at 5000 is queued for playing.
        const bool reached = packet.ms >= ms;
        if (reached) {
            m_aheadBytes += packet.size;
            (packet.video ? m_aheadVideo : m_aheadSound).push_back(std::move(packet));
            // Sound from the sought time on may come before its first picture; it is queued and
            // reading goes on until a picture is in.
            if (m_aheadVideo.empty()) continue;
            break;
        }
        if (!packet.video) continue;
        // Locked per packet, so other callers get in between two decodes.
        Lock lock(m_mutex);
        if (m_seekPending) break;  // a newer seek: this one is over
        m_decoder.DecodeUnit(packet.data, packet.size, [](const VideoPicture&, bool) {});
    }
    m_playedMs = ms;
}

// Each round carries out a waiting seek or plays one picture, then waits as long as that picture
// lasts. While paused, stopped or played out it looks again every 10 ms, so a later seek can start
// the file again. A seek is carried out during a pause too, but its picture appears only when
// playing resumes.
void CVendorPort::FileLoop() {
    while (WaitForStop(0) == 0) {
        uint32_t waitMs = 10;
        bool seek = false;
        uint32_t seekMs = 0;
        bool play = false;
        {
            Lock lock(m_mutex);
            // Takes and clears the request in one step under the lock; a seek asked for from here
            // on sets the flag again and is not lost.
            std::swap(seek, m_seekPending);
            seekMs = m_seekMs;
            if (seek) {
                m_playedMs = seekMs;  // the time asked for, until a picture there is shown
                m_playedAll = false;
            }
            play = m_playing && !m_paused;
        }
        if (seek) {
            SeekFile(seekMs);
            // A seek past what the file holds (one cut after its index) finds nothing to show.
            m_playedAll = m_fileAtEnd && m_aheadVideo.empty();
            // Skips the wait, so the first picture at the new place follows directly.
            continue;
        }
        if (play && !(m_fileAtEnd && m_aheadVideo.empty())) {
            waitMs = PlayNextPicture();
            m_playedAll = m_fileAtEnd && m_aheadVideo.empty();
        }
        WaitForStop(waitMs);
    }
}
