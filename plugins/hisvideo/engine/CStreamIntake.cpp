/*
 * Turns an incoming record stream into cache entries for playback or into writes for a download.
 * Begin opens the target and stores the header, except for kMaker streams, whose header waits
 * until a key frame supplies the picture size. Frame holds early arrivals back until Begin has
 * succeeded, then passes them and each later frame through HandleFrame, which repairs kMaker sizes
 * and times and branches by mode. Progress comes from video time for kMaker and from payload bytes
 * for the other families. The session context is shared with the rest of the session, and the
 * worker is woken when the cache may have grown.
 */
#include "plugins/hisvideo/engine/CStreamIntake.h"

#include <algorithm>
#include <cstring>

#include "codec/H264Sps.h"
#include "common/LogWrite.h"
#include "playctrl/IZevoPlayCtrl.h"
#include "plugins/hisvideo/engine/CDownloadWriter.h"
#include "plugins/hisvideo/engine/CPlaybackReader.h"
#include "plugins/hisvideo/engine/SessionContext.h"
#include "plugins/hisvideo/engine/SessionThread.h"
#include "record/RecordCache.h"

namespace {

// Microseconds in 64 bits: 10 s and 250000 µs give 10250000. The cast comes before the
// multiplication, which would otherwise overflow 32 bits after 4294 seconds.
uint64_t FrameTime(const ZFrameHeader& header) {
    return static_cast<uint64_t>(header.seconds) * 1000000u + header.microseconds;
}

// The picture size of the first sequence parameter set among the start-code
// separated units of a frame, wherever it stands (encoders put long SEI units first).
bool FindSpsSize(const uint8_t* data, int length, int* width, int* height) {
    for (int at = 0; at + 3 < length; ++at) {
        if (data[at] != 0 || data[at + 1] != 0 || data[at + 2] != 1) continue;
        int unit = at + 3;
        // The low five bits hold the H.264 unit type, and 7 is a sequence parameter set, so a byte
        // of 0x67 matches.
        if ((data[unit] & 0x1F) != 7) continue;
        std::vector<uint8_t> body;
        for (int i = unit + 1; i < length; ++i) {
            // Two zeros followed by 0 or 1 begin the next start code or its padding, so the unit
            // ends here.
            if (i + 2 < length && data[i] == 0 && data[i + 1] == 0 && data[i + 2] <= 1) break;
            // H.264 inserts a 3 after two zero bytes to prevent false start codes. It must be
            // dropped before parsing: 00 00 03 01 becomes 00 00 01.
            if (i >= unit + 3 && data[i] == 3 && data[i - 1] == 0 && data[i - 2] == 0) continue;
            body.push_back(data[i]);
        }
        return ParseH264SpsBody(body.data(), static_cast<int>(body.size()), width, height);
    }
    return false;
}

}  // namespace

// The duration divides the time-based progress of kMaker streams. The expected size divides the
// byte-based progress of the others, where 0 means no progress until the end.
void CStreamIntake::SetRecordLength(uint64_t durationUs, uint64_t expectedSize) {
    m_duration = durationUs;
    m_expectedSize = expectedSize;
}

void CStreamIntake::StartMeasuring() {
    m_measuring = true;
    // A fresh run keeps frames counted in an earlier measurement out of this one.
    m_run = KeyFrameRun();
}

int32_t CStreamIntake::Begin(const void* header, int length) {
    m_context.TouchData();
    // A negative length, or a missing buffer with a positive length, is treated as an empty
    // header, so the copies below never read from null.
    if (length < 0 || (header == nullptr && length > 0)) length = 0;
    const auto* bytes = static_cast<const uint8_t*>(header);
    const StreamFamily family = m_context.family;
    if (m_context.mode == kModePlayback) {
        if (m_cache.OpenBufFile(CFileEdit::CREATE_NEW) == 0) {
            LogWrite("CFileCodec::BegStreamCB OpenFile errror****************************************");
            return -1;
        }
        if (m_cache.OpenCueFile(CFileEdit::CREATE_NEW) == 0) {
            LogWrite("CFileCodec::BegStreamCB OpenCueFile errror****************************************");
            return -1;
        }
        if (family != StreamFamily::kMaker) {
            static const uint8_t kXmtHeader = '0';
            // For kXmt the header entry is the single character '0', whatever bytes were passed
            // in.
            bool written = family == StreamFamily::kXmt
                               ? m_cache.AppendFrame(&kXmtHeader, 1, kCacheTypeHeader, 0, 0) != 0
                               : m_cache.AppendFrame(bytes, static_cast<uint32_t>(length), kCacheTypeHeader, 0, 0) != 0;
            if (!written) {
                LogWrite("CFileCodec::BegStreamCB WriteFile errror****************************************");
                return -1;
            }
        }
    } else if (family != StreamFamily::kMaker) {
        if (!m_writer.OpenVendor(bytes, length)) return -1;
    }
    if (family == StreamFamily::kMaker) {
        // The prefix starts as zeros, with the vendor length at offset 6. Width at offset 1 and
        // height at offset 3 are filled in by HandleFrame from the first usable key frame.
        m_streamHeader.assign(kStreamHeaderPrefix, 0);
        uint32_t vendorLength = static_cast<uint32_t>(length);
        std::memcpy(m_streamHeader.data() + 6, &vendorLength, 4);
        if (length > 0) m_streamHeader.insert(m_streamHeader.end(), bytes, bytes + length);
        m_headerPending = true;
    }
    // Set last, so a failed open leaves the phase as it was and later frames are not sent to a
    // target that is not ready.
    m_phase = 1;
    return 0;
}

int32_t CStreamIntake::Frame(const void* frame, int length) {
    // After the end of the record, frames of other tracks still on their way
    // neither extend the cache past its end entry nor re-arm the loss check.
    if (m_recordEnded) return 0;
    m_context.TouchData();
    if (frame == nullptr || length < static_cast<int>(sizeof(ZFrameHeader))) return -1;
    const auto* bytes = static_cast<const uint8_t*>(frame);
    if (m_phase == 0) {
        // The header has not come yet: keep the frame, in arrival order, up to a bound.
        if (m_preHeader.size() >= kPreHeaderLimit) m_preHeader.pop_front();
        m_preHeader.emplace_back(bytes, bytes + length);
        return 0;
    }
    if (m_phase == 1) {
        // Queued frames go first to keep arrival order. Their results are dropped; the caller
        // learns only the result of its current frame.
        while (!m_preHeader.empty()) {
            std::vector<uint8_t> queued = std::move(m_preHeader.front());
            m_preHeader.pop_front();
            HandleFrame(queued.data(), static_cast<int>(queued.size()));
        }
        m_phase = 2;
    }
    const int result = HandleFrame(bytes, length);
    // The worker may be waiting for the header or for entries of the cache.
    m_worker.Wake();
    return result;
}

int CStreamIntake::HandleFrame(const uint8_t* frame, int length) {
    ZFrameHeader header;
    std::memcpy(&header, frame, sizeof header);
    // Frame has already checked that the length covers the header, so this unsigned subtraction
    // cannot wrap. Bytes beyond the payload are tolerated.
    if (header.payloadLength > static_cast<uint32_t>(length) - sizeof header) return -1;
    uint32_t type = header.frameType;
    bool video = type != kZFrameTypeAudio && type != kZFrameTypeEndOfStream;
    if (type == kZFrameTypeEndOfStream) m_recordEnded = true;
    const ZPlayChannelInfo& record = m_context.record;

    if (m_context.family != StreamFamily::kMaker) {
        uint64_t time =
            type == kZFrameTypeEndOfStream ? static_cast<uint64_t>(RecordEndSeconds(record)) : FrameTime(header);
        if (type != kZFrameTypeEndOfStream) m_bytesReceived += header.payloadLength;
        if (m_context.mode == kModeDownload) return OnFrameDownload(frame, length, type);
        // For these families playback stores the bare payload, whereas a download receives the
        // frame with its header.
        return OnFramePlayback(frame + sizeof header, static_cast<int>(header.payloadLength), type, time, 0);
    }

    // A video frame whose size cannot be found is dropped without an error, before it can affect
    // the timing.
    if (video && (header.width == 0 || header.height == 0) && !FillPictureSize(header, frame)) return 0;
    if (m_headerPending) {
        // Nothing, audio included, is stored before the first key frame, because the header entry
        // must come first and needs that frame's size.
        if (type != kZFrameTypeVideoKey) return 0;
        m_headerPending = false;
        if (m_streamHeader.size() < kStreamHeaderPrefix) m_streamHeader.assign(kStreamHeaderPrefix, 0);
        std::memcpy(m_streamHeader.data() + 1, &header.width, 2);
        std::memcpy(m_streamHeader.data() + 3, &header.height, 2);
        if (m_context.mode == kModePlayback) {
            if (m_cache.AppendFrame(m_streamHeader.data(), static_cast<uint32_t>(m_streamHeader.size()),
                                    kCacheTypeHeader, 0, 0) == 0) {
                LogWrite("CFileCodec::StreamCB Head errror****************************************");
                return -1;
            }
        } else if (!m_writer.OpenMaker(m_streamHeader)) {
            return -1;
        }
    }

    uint64_t time = FrameTime(header);
    if (video && time < m_last) {
        if (m_last != 0 && m_interval != 0) {
            // A time that goes backwards is moved to one interval after the last frame.
            time = m_last + m_interval;
            ZFrameHeader corrected = header;
            corrected.seconds = static_cast<uint32_t>(time / 1000000u);
            corrected.microseconds = static_cast<uint32_t>(time % 1000000u);
            // The new time is also written into the caller's buffer, so the stored frame carries
            // it. With a last time of 10000000 and an interval of 40000, a frame at 9000000
            // becomes 10 s and 40000 µs.
            std::memcpy(const_cast<uint8_t*>(frame), &corrected, sizeof corrected);
        } else {
            // No interval is known yet, so the timeline restarts at this earlier frame. Moving the
            // first time too keeps the elapsed span from going negative.
            m_last = time;
            if (m_interval == 0) m_first = time;
        }
    }
    if (type == kZFrameTypeEndOfStream) time = static_cast<uint64_t>(RecordEndSeconds(record));
    if (video) {
        if (m_first == 0) m_first = time;
        if (m_last == 0) m_last = time;
        // The interval is taken once, from two frames with equal or consecutive numbers and a
        // rising time: 7 at 1000000 and 8 at 1040000 give 40000.
        if (m_interval == 0 && (header.frameNumber == m_lastNumber || header.frameNumber == m_lastNumber + 1) &&
            time > m_last)
            m_interval = time - m_last;
        m_last = time;
        m_lastNumber = header.frameNumber;
    }
    if (m_context.mode == kModeDownload) return OnFrameDownload(frame, length, type);
    return OnFramePlayback(frame, length, type, time, header.frameNumber);
}

bool CStreamIntake::FillPictureSize(ZFrameHeader& header, const uint8_t* frame) {
    // Servers that speak plain RTP send no picture size with the frames: the
    // key frames' sequence parameter sets carry it.
    if (header.codec != kZFrameCodecH264) return false;
    int width = 0, height = 0;
    if (header.frameType == kZFrameTypeVideoKey &&
        FindSpsSize(frame + sizeof header, static_cast<int>(header.payloadLength), &width, &height) && width > 0 &&
        height > 0 && width <= 0xFFFF && height <= 0xFFFF) {
        m_pictureWidth = static_cast<uint16_t>(width);
        m_pictureHeight = static_cast<uint16_t>(height);
    }
    // Frames without a parameter set reuse the last size found. Until one has been found, the
    // caller drops them.
    if (m_pictureWidth == 0 || m_pictureHeight == 0) return false;
    header.width = m_pictureWidth;
    header.height = m_pictureHeight;
    std::memcpy(const_cast<uint8_t*>(frame), &header, sizeof header);
    return true;
}

int CStreamIntake::OnFramePlayback(const uint8_t* frame, int length, uint32_t type, uint64_t time, uint32_t number) {
    if (m_cache.AppendFrame(frame, static_cast<uint32_t>(length), type, time, number) == 0) {
        LogWrite("CFileCodec::StreamCB WriteFile errror****************************************");
        return -1;
    }
    if (m_context.family == StreamFamily::kMaker) {
        bool video = type != kZFrameTypeAudio && type != kZFrameTypeEndOfStream;
        // This measurement is for the reader's pace and is handed over once. It is separate from
        // m_interval, which repairs backward times.
        if (video && m_measuring && m_run.Add(number, type == kZFrameTypeVideoKey, time)) {
            m_reader.SetInterval(m_run.Interval());
            m_measuring = false;
        }
        if (type == kZFrameTypeEndOfStream) {
            m_context.dataTickSet = false;
            ReportCaching(1000);
        } else if (video) {
            // Capped at 999 because 1000 is kept for the end frame. 30 s received of a 60 s record
            // gives 500.
            ReportCaching(static_cast<int>(std::min<uint64_t>((m_last - m_first) * 1000 / m_duration, 999)));
        }
        return 0;
    }
    if (type == kZFrameTypeEndOfStream) {
        // The bytes actually received replace the listed size, so ExpectedSize is exact from here
        // on.
        m_expectedSize = m_bytesReceived;
        m_context.dataTickSet = false;
        ReportCaching(1000);
    } else if (m_expectedSize > 0) {
        ReportCaching(static_cast<int>(std::min<uint64_t>(m_bytesReceived * 1000 / m_expectedSize, 999)));
    }
    return 0;
}

void CStreamIntake::ReportCaching(int progress) {
    // Frames arrive far more often than the per mille value changes, so repeated values are not
    // sent to the owner.
    if (progress == m_context.lastProgress) return;
    m_context.lastProgress = progress;
    m_context.Notify(kNoticeCaching, progress, &m_context.record);
}

int CStreamIntake::OnFrameDownload(const uint8_t* frame, int length, uint32_t type) {
    // The progress with this frame, once it is written.
    int percent = -1;
    if (m_context.family == StreamFamily::kMaker) {
        // The times are unsigned, so a last time before the first would wrap to a huge span. 45 s
        // of 60 s gives 75, and 100 is never passed from here.
        if (m_last >= m_first)
            percent = static_cast<int>(std::min<uint64_t>((m_last - m_first) * 100 / m_duration, 99));
    } else if (m_expectedSize > 0) {
        // A record listed with size 0 gives no percent at all.
        percent = static_cast<int>(std::min<uint64_t>(m_bytesReceived * 100 / m_expectedSize, 99));
    }
    return m_writer.Write(frame, length, type, percent);
}

void CStreamIntake::AppendGap() {
    if (!m_cache.CueOpen()) return;
    // Data offset and size are kept by the cache itself; a gap carries no data.
    m_cache.AppendFrame(nullptr, 0, kCacheTypeGap, m_last + m_interval, 0);
    m_worker.Wake();
}

void CStreamIntake::Reset() {
    m_interval = m_first = m_last = 0;
    // One rather than zero, because the progress calculations divide by it.
    m_duration = 1;
    m_lastNumber = 0;
    m_bytesReceived = 0;
}

void CStreamIntake::Clear() {
    m_preHeader.clear();
    m_streamHeader.clear();
    m_headerPending = true;
    // Phase 0 makes Frame queue again until the next Begin, and clearing the end flag lets it
    // accept frames at all.
    m_phase = 0;
    m_recordEnded = false;
}
