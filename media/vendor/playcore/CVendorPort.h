#pragma once
// One play port of the stand-in vendor play libraries: a live or recorded
// stream, a file or audio only. Video (H.264 or H.265, elementary or inside an
// MPEG program stream) is decoded with FFmpeg and drawn into the port's
// display regions through libvshow; a stream's G.711 sound goes to
// libaudtone, a container file's sound track (while the sound is on) to a
// CFileSound, at normal speed only.
//
// Threads: stream input decodes and draws on the caller's thread; a file is
// read, decoded and played by the port's own thread at its frame rate times
// the speed (a seek is carried out there too), which hands the file's sound
// to the sound's thread a little ahead of the pictures (the sound output's
// buffer delays it as much). A container file stays open and is read a packet
// at a time, a bare stream a chunk at a time, so a port's memory does not
// grow with the file's length (program streams are read whole). Window
// operations may come from any thread. One recursive lock guards the port, so
// a draw callback may call the port again; the file is read outside it.
#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/WinTypes.h"
#include "common/ZThreadOwner.h"
#include "vendor/playcore/CFileSound.h"
#include "vendor/playcore/EsDecoder.h"
#include "vendor/playcore/IFileSource.h"
#include "vendor/playcore/ProgramStream.h"
#include "vendor/playcore/VideoPicture.h"

class QPainter;
class IVideoShow;

// Called after each picture drawn into the play window (region 0), with a
// painter whose coordinates put the picture in `pictureRect`.
using VendorDrawCallback = void (*)(int32_t port, QPainter* painter, const RECT* pictureRect, void* user);

class CVendorPort : private CZThreadOwner {
public:
    enum class Mode { None, Stream, File, Audio };
    static constexpr uint32_t kFrameMs = 40;  // elementary streams carry no rate: 25 per second
    static constexpr int kRegions = 16;       // region 0 is the play window

    CVendorPort(int32_t number, bool programStreams);
    ~CVendorPort() override;

    bool OpenStream(size_t bufferBytes);
    bool OpenFile(const std::string& path);
    bool OpenAudio();
    // Ends whatever is open; the port can be opened again.
    void CloseAll();
    Mode OpenMode() const { return m_mode; }

    bool InputData(const uint8_t* data, size_t length);
    bool InputAudio(const uint8_t* data, size_t length);

    // Starts or resumes playing into `window` (null: keep the play window),
    // at normal speed unless `keepSpeed`.
    bool Play(HWND window, bool keepSpeed = false);
    void Stop();
    bool Pause(bool pause);
    bool Fast();
    bool Slow();
    bool SetSpeed(float factor);

    // Region 1..15 shows the stream in another window; region 0 is the play
    // window. `source` (null: the whole picture) is the part shown.
    bool SetRegion(int32_t region, const RECT* source, HWND window, bool enable);
    void SetDrawCallback(VendorDrawCallback callback, void* user);

    bool PictureSize(int32_t* width, int32_t* height);
    // The last picture, encoded; empty when none was decoded.
    std::vector<uint8_t> Picture(bool jpeg, int quality = -1);

    uint32_t FileTimeMs();
    // Once the file has played all it holds, its length: a file cut short (an
    // interrupted copy) ends where its data ends, as a whole file does.
    uint32_t PlayedTimeMs();
    bool Seek(uint32_t ms);
    int32_t BufferedFrames();
    bool ResetSourceBuffer();

    bool SoundOn();
    bool SoundOff();
    bool SoundEnabled();

private:
    struct CardDeleter {
        void operator()(IVideoShow* card) const;
    };
    using CardPtr = std::unique_ptr<IVideoShow, CardDeleter>;
    struct Region {
        HWND window = nullptr;
        bool zoomed = false;
        RECT source{};
        RECT client{};
        CardPtr card;
    };

    static int32_t OnSurfaceDraw(QPainter* painter, const RECT* pictureRect, void* user);
    void Video(const uint8_t* data, size_t length);
    void Audio(const uint8_t* data, size_t length);
    void ShowPicture(const VideoPicture& picture);
    void DrawRegion(int32_t number, Region& region, const VideoPicture& picture);
    void FileLoop();
    // Reads ahead until the picture after the next one and the sound to go
    // with it are in, the file ends or kMaxAheadBytes wait. Play thread.
    void ReadAhead();
    // Decodes and shows the next picture; the time until the one after it. Play thread.
    uint32_t PlayNextPicture();
    // Goes to `ms`: decodes from the key frame before it without showing. Play thread.
    void SeekFile(uint32_t ms);
    // Hands the file's sound up to `untilMs` to the sound (or passes over it).
    void FileSoundUntil(uint32_t untilMs);
    void StopFileThread();

    const int32_t m_number;
    const bool m_programStreams;
    std::recursive_mutex m_mutex;
    std::atomic<Mode> m_mode{Mode::None};
    EsDecoder m_decoder;
    ProgramStream m_demuxer;
    bool m_isProgramStream = false;
    bool m_kindKnown = false;
    std::map<int32_t, Region> m_regions;
    VendorDrawCallback m_drawCallback = nullptr;
    void* m_drawUser = nullptr;
    VideoPicture m_last;
    std::atomic<bool> m_playing{false};
    std::atomic<bool> m_paused{false};
    std::atomic<float> m_speed{1.0f};
    std::atomic<uint32_t> m_shownFrames{0};
    bool m_soundOn = false;
    struct AudioCodecDeleter {
        void operator()(void* codec) const;
    };
    std::unique_ptr<void, AudioCodecDeleter> m_audioCodec;
    int32_t m_audioFormat = 0;
    // File mode. The source and the packets read ahead are the play thread's
    // while it runs (the source's length and frame count are fixed at the open).
    std::unique_ptr<IFileSource> m_file;
    struct CodecFree {
        void operator()(AVCodecParameters* codec) const;
    };
    std::unique_ptr<AVCodecParameters, CodecFree> m_soundCodec;  // null: the file plays silently
    uint32_t m_fileDurationMs = 0;
    // Read ahead, in file order per kind: at most kMaxAheadBytes (the bound
    // only stops reading; nothing is dropped).
    std::deque<FilePacket> m_aheadVideo;
    std::deque<FilePacket> m_aheadSound;
    size_t m_aheadBytes = 0;
    bool m_fileAtEnd = false;              // nothing more to read
    std::atomic<uint32_t> m_playedMs{0};   // the time of the picture shown last
    std::atomic<bool> m_playedAll{false};  // the last picture is shown, or a seek found no more: nothing waits
    // A seek asked for and not yet carried out by the play thread (under m_mutex).
    bool m_seekPending = false;
    uint32_t m_seekMs = 0;
    std::unique_ptr<CFileSound> m_fileSound;  // while the sound is on
};
