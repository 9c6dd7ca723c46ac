#include "plugins/hisvideo/engine/CFileCodec.h"

#include <cstring>

#include "codec/H264Sps.h"
#include "common/LogWrite.h"
#include "common/StringUtil.h"
#include "device/IVideoStream.h"
#include "device/ZevoDevice.h"
#include "p2pmanage/IZP2PManage.h"
#include "platform/Clock.h"
#include "playctrl/loader/StreamUrl.h"
#include "plugins/hisvideo/engine/RecordP2P.h"
#include "recordmkv/IZRecordMKV.h"
#include "stream/ZFrameHeader.h"

// The interface's allocator gives null on exhaustion.
CFileCodec* CFileCodec::Create() { return new CFileCodec(); }

CFileCodec::CFileCodec() = default;

CFileCodec::~CFileCodec() { Stop(); }

int32_t CFileCodec::AddRef() { return m_refCount.fetch_add(1) + 1; }

int32_t CFileCodec::Release() {
    int32_t before = m_refCount.fetch_sub(1);
    if (before - 1 < 1) delete this;
    return before;
}

void CFileCodec::SetTexts(const char* text1, const char* text2) {
    m_text1 = text1 ? text1 : "";
    m_text2 = text2 ? text2 : "";
}

void CFileCodec::TouchData() {
    m_lastDataTick = SystemClock().TickMs();
    m_dataTickSet = true;
}

void CFileCodec::Notify(int kind, int value, void* data) {
    if (m_notice) m_notice(m_owner, m_mode, kind, value, data, m_noticeUser);
}

void CFileCodec::Fail(int error) {
    m_error = error;
    m_state = SessionState::kFailed;
}

int32_t CFileCodec::BegStreamCB(const void* header, int length) {
    TouchData();
    if (length < 0 || (header == nullptr && length > 0)) length = 0;
    const auto* bytes = static_cast<const uint8_t*>(header);
    if (m_mode == kModePlayback) {
        if (m_writeCache.OpenBufFile(CFileEdit::CREATE_NEW) == 0) {
            LogWrite("CFileCodec::BegStreamCB OpenFile errror****************************************");
            return -1;
        }
        if (m_writeCache.OpenCueFile(CFileEdit::CREATE_NEW) == 0) {
            LogWrite("CFileCodec::BegStreamCB OpenCueFile errror****************************************");
            return -1;
        }
        if (m_family != StreamFamily::kMaker) {
            static const uint8_t kXmtHeader = '0';
            bool written =
                m_family == StreamFamily::kXmt
                    ? m_writeCache.AppendFrame(&kXmtHeader, 1, kCacheTypeHeader, 0, 0) != 0
                    : m_writeCache.AppendFrame(bytes, static_cast<uint32_t>(length), kCacheTypeHeader, 0, 0) != 0;
            if (!written) {
                LogWrite("CFileCodec::BegStreamCB WriteFile errror****************************************");
                return -1;
            }
        }
    } else if (m_family != StreamFamily::kMaker) {
        if (!OpenVendorWriter(bytes, length)) return -1;
    }
    if (m_family == StreamFamily::kMaker) {
        m_streamHeader.assign(kStreamHeaderPrefix, 0);
        uint32_t vendorLength = static_cast<uint32_t>(length);
        std::memcpy(m_streamHeader.data() + 6, &vendorLength, 4);
        if (length > 0) m_streamHeader.insert(m_streamHeader.end(), bytes, bytes + length);
        m_headerPending = true;
    }
    m_phase = 1;
    return 0;
}

int32_t CFileCodec::StreamCB(const void* frame, int length, int) {
    // After the end of the record, frames of other tracks still on their way
    // neither extend the cache past its end entry nor re-arm the loss check.
    if (m_recordEnded) return 0;
    TouchData();
    if (frame == nullptr || length < static_cast<int>(sizeof(ZFrameHeader))) return -1;
    const auto* bytes = static_cast<const uint8_t*>(frame);
    if (m_phase == 0) {
        // The header has not come yet: keep the frame, in arrival order, up to a bound.
        if (m_preHeader.size() >= kPreHeaderLimit) m_preHeader.pop_front();
        m_preHeader.emplace_back(bytes, bytes + length);
        return 0;
    }
    if (m_phase == 1) {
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

uint64_t CFileCodec::FrameTime(const ZFrameHeader& header) const {
    return static_cast<uint64_t>(header.seconds) * 1000000u + header.microseconds;
}

int CFileCodec::HandleFrame(const uint8_t* frame, int length) {
    ZFrameHeader header;
    std::memcpy(&header, frame, sizeof header);
    if (header.payloadLength > static_cast<uint32_t>(length) - sizeof header) return -1;
    uint32_t type = header.frameType;
    bool video = type != kZFrameTypeAudio && type != kZFrameTypeEndOfStream;
    if (type == kZFrameTypeEndOfStream) m_recordEnded = true;

    if (m_family != StreamFamily::kMaker) {
        uint64_t time =
            type == kZFrameTypeEndOfStream ? static_cast<uint64_t>(RecordEndSeconds(m_record)) : FrameTime(header);
        if (type != kZFrameTypeEndOfStream) m_bytesReceived += header.payloadLength;
        if (m_mode == kModeDownload) return OnFrameDownload(frame, length, type, time);
        return OnFramePlayback(frame + sizeof header, static_cast<int>(header.payloadLength), type, time, 0);
    }

    if (video && (header.width == 0 || header.height == 0) && !FillPictureSize(header, frame)) return 0;
    if (m_headerPending) {
        if (type != kZFrameTypeVideoKey) return 0;
        m_headerPending = false;
        if (m_streamHeader.size() < kStreamHeaderPrefix) m_streamHeader.assign(kStreamHeaderPrefix, 0);
        std::memcpy(m_streamHeader.data() + 1, &header.width, 2);
        std::memcpy(m_streamHeader.data() + 3, &header.height, 2);
        if (m_mode == kModePlayback) {
            if (m_writeCache.AppendFrame(m_streamHeader.data(), static_cast<uint32_t>(m_streamHeader.size()),
                                         kCacheTypeHeader, 0, 0) == 0) {
                LogWrite("CFileCodec::StreamCB Head errror****************************************");
                return -1;
            }
        } else if (!OpenMakerWriter()) {
            return -1;
        }
    }

    uint64_t time = FrameTime(header);
    if (video && time < m_writeLast) {
        if (m_writeLast != 0 && m_writeInterval != 0) {
            // A time that goes backwards is moved to one interval after the last frame.
            time = m_writeLast + m_writeInterval;
            ZFrameHeader corrected = header;
            corrected.seconds = static_cast<uint32_t>(time / 1000000u);
            corrected.microseconds = static_cast<uint32_t>(time % 1000000u);
            std::memcpy(const_cast<uint8_t*>(frame), &corrected, sizeof corrected);
        } else {
            m_writeLast = time;
            if (m_writeInterval == 0) m_writeFirst = time;
        }
    }
    if (type == kZFrameTypeEndOfStream) time = static_cast<uint64_t>(RecordEndSeconds(m_record));
    if (video) {
        if (m_writeFirst == 0) m_writeFirst = time;
        if (m_writeLast == 0) m_writeLast = time;
        if (m_writeInterval == 0 &&
            (header.frameNumber == m_writeLastNumber || header.frameNumber == m_writeLastNumber + 1) &&
            time > m_writeLast)
            m_writeInterval = time - m_writeLast;
        m_writeLast = time;
        m_writeLastNumber = header.frameNumber;
    }
    if (m_mode == kModeDownload) return OnFrameDownload(frame, length, type, time);
    return OnFramePlayback(frame, length, type, time, header.frameNumber);
}

namespace {

// The picture size of the first sequence parameter set among the start-code
// separated units of a frame, wherever it stands (encoders put long SEI units first).
bool FindSpsSize(const uint8_t* data, int length, int* width, int* height) {
    for (int at = 0; at + 3 < length; ++at) {
        if (data[at] != 0 || data[at + 1] != 0 || data[at + 2] != 1) continue;
        int unit = at + 3;
        if ((data[unit] & 0x1F) != 7) continue;
        std::vector<uint8_t> body;
        for (int i = unit + 1; i < length; ++i) {
            if (i + 2 < length && data[i] == 0 && data[i + 1] == 0 && data[i + 2] <= 1) break;
            if (i >= unit + 3 && data[i] == 3 && data[i - 1] == 0 && data[i - 2] == 0) continue;
            body.push_back(data[i]);
        }
        return ParseH264SpsBody(body.data(), static_cast<int>(body.size()), width, height);
    }
    return false;
}

}  // namespace

bool CFileCodec::FillPictureSize(ZFrameHeader& header, const uint8_t* frame) {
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
    if (m_pictureWidth == 0 || m_pictureHeight == 0) return false;
    header.width = m_pictureWidth;
    header.height = m_pictureHeight;
    std::memcpy(const_cast<uint8_t*>(frame), &header, sizeof header);
    return true;
}

bool CFileCodec::ThroughP2P() const {
    return m_record.connectType == kConnectTypeP2P && RecordP2PManager(false) != nullptr;
}

int CFileCodec::RegP2PNetPort() {
    IZP2PManage* manager = RecordP2PManager(false);
    std::string p2pId = TextFromField(m_record.p2pId, sizeof m_record.p2pId);
    int port = GetUrlPort(m_streamUrl);
    uint16_t devicePort = port > 0 && port <= 0xFFFF ? static_cast<uint16_t>(port) : 0;
    manager->RegNetPort(p2pId.c_str(), devicePort, 1);
    for (;;) {
        ZP2PMapAddr mapped{};
        if (manager->GetMapAddr(p2pId.c_str(), devicePort, &mapped) == 0 && mapped.localPort > 0 &&
            mapped.state == kP2PMapped) {
            std::string host = TextFromField(mapped.localAddress, sizeof mapped.localAddress);
            m_streamUrl = ReplaceUrlHost(m_streamUrl, host + ":" + std::to_string(mapped.localPort));
            return 0;
        }
        if (m_worker.StopAsked(300)) return 65535;
    }
}

void CFileCodec::StartNoticeThread() {
    if (m_notice == nullptr) return;
    m_noticeThread.Start("RecordNotice", [this] { NoticeLoop(); });
}

void CFileCodec::NoticeLoop() {
    while (!m_noticeThread.StopAsked(500)) {
        SessionState state = m_state;
        bool lost = m_dataTickSet && TickDiff(SystemClock().TickMs(), m_lastDataTick) >= kStreamLossMs;
        switch (state) {
        case SessionState::kPlaying:
        case SessionState::kPaused: {
            if (state == SessionState::kPlaying) {
                int position = Position();
                if (position >= 0) {
                    if (position > 999) position = 999;
                    if (position != m_lastPosition) {
                        m_lastPosition = position;
                        Notify(kNoticePosition, position, nullptr);
                    }
                }
            }
            if (m_speedTextShown && TickDiff(SystemClock().TickMs(), m_speedTextTick) >= 3000) {
                std::lock_guard<std::mutex> lock(m_decoderMutex);
                if (m_decoder) m_decoder->SetOverlayText(m_owner, nullptr);
                m_speedTextShown = false;
            }
            if (lost) OnStreamLost();
            break;
        }
        case SessionState::kEnded:
            Notify(kNoticePosition, 1000, &m_record);
            return;
        case SessionState::kFailed: {
            int error = m_error;
            Notify(kNoticeError, m_mode == kModeDownload ? DownloadValue(error, m_downloadId) : error, &m_record);
            return;
        }
        case SessionState::kDownloading:
            if (lost) {
                OnStreamLost();
                return;
            }
            break;
        default:
            break;
        }
    }
}

void CFileCodec::OnStreamLost() {
    if (m_stream) {
        m_stream->Close();
    }
    m_dataTickSet = false;
    AppendGapEntry();
    if (m_mode == kModePlayback) {
        std::string path = m_writeCache.FileName();
        Notify(kNoticeError, kErrorStreamLost, path.data());
    } else {
        DownloadLost();
    }
}

void CFileCodec::AppendGapEntry() {
    if (!m_writeCache.CueOpen()) return;
    // Data offset and size are kept by the cache itself; a gap carries no data.
    m_writeCache.AppendFrame(nullptr, 0, kCacheTypeGap, m_writeLast + m_writeInterval, 0);
    m_worker.Wake();
}

int CFileCodec::Stop() {
    FinishPartialDownload();
    m_state = SessionState::kStopping;
    m_noticeThread.Stop();
    m_notice = nullptr;
    m_noticeUser = nullptr;
    m_worker.Stop();
    StopAudio();
    CloseDecoder();
    if (m_stream) {
        m_stream->Close();
        m_stream->Release();
        m_stream = nullptr;
    }
    m_writeCache.CloseFiles(0);
    m_readCache.CloseFiles(0);
    ResetAfterStop();
    if (!m_markerPath.empty()) {
        std::remove(m_markerPath.c_str());
        m_markerPath.clear();
    }
    m_preHeader.clear();
    m_streamHeader.clear();
    m_headerPending = true;
    m_phase = 0;
    m_recordEnded = false;
    ReleaseWriter();
    return 0;
}

void CFileCodec::CloseDecoder() {
    std::lock_guard<std::mutex> lock(m_decoderMutex);
    if (m_decoder) {
        m_decoder->Close();
        m_decoder->Release();
        m_decoder = nullptr;
    }
}

void CFileCodec::ResetAfterStop() {
    m_readInterval = 0;
    m_readFirst = 0;
    m_readCurrent = 0;
    m_readDuration = 1;
    m_readLastNumber = 0;
    m_readHasNumber = false;
    m_state = SessionState::kIdle;
    m_speed = 1.0f;
    m_lastPosition = -1;
    m_lastProgress = -1;
    m_sound = false;
    m_error = 0;
    m_readState = 0;
    m_speedTextShown = false;
    m_writeInterval = m_writeFirst = m_writeLast = 0;
    m_writeDuration = 1;
    m_writeLastNumber = 0;
    m_bytesReceived = 0;
    m_dataTickSet = false;
    m_downloadId = 0;
    m_targetWriter = RecordWriterKind::kNone;
    m_family = StreamFamily::kNone;
}
