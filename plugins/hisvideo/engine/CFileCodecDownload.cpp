// Downloads: frames go from the stream's thread straight into a recording
// writer (Matroska or AVI for the maker's frames, the raw vendor file for
// vendor streams); a stopped download keeps its file under a partial name
// from 10 % on and loses it below.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "common/LogWrite.h"
#include "common/StringUtil.h"
#include "device/IVideoStream.h"
#include "device/ZevoDevice.h"
#include "playctrl/loader/DecoderModules.h"
#include "plugins/hisvideo/engine/CFileCodec.h"
#include "plugins/hisvideo/engine/RecordP2P.h"
#include "plugins/hisvideo/models/DownloadNames.h"
#include "record/CH264ToAvi.h"
#include "record/CMatroskaRec.h"
#include "record/CPrivateRec.h"
#include "record/RecordCache.h"
#include "stream/ZFrameHeader.h"

namespace {

constexpr int kKeepPartialFrom = 10;

}  // namespace

// The call returns 0 even without a stream object; the worker then finds OpenRecordStream failing
// and reports kErrorOpenStream through the notice.
int CFileCodec::SetupDownload(uint16_t downloadId, const std::string& targetPath, const ZPlayChannelInfo& record,
                              RecordNoticeProc notice, void* noticeUser) {
    m_mode = kModeDownload;
    m_owner = nullptr;
    m_targetPath = targetPath;
    m_downloadId = downloadId;
    std::string folder = m_pluginFolder.empty() ? DecoderFolder() : m_pluginFolder;
    m_markerPath = ReservationMarkerPath(folder + "cache/", targetPath);
    m_record = record;
    if (m_stream == nullptr) m_stream = ZCreateStreamNonBlock();
    m_notice = notice;
    m_noticeUser = noticeUser;
    StartNoticeThread();
    const std::string adapterName = TextFromField(record.decoder, sizeof record.decoder);
    m_targetWriter = DownloadFileOfPath(adapterName, targetPath).writer;
    StreamChoice choice = DownloadStreamChoice(adapterName);
    m_family = choice.family;
    if (m_stream) m_stream->SetStreamKind(choice.streamKind);
    if (record.connectType == kConnectTypeP2P) RecordP2PManager(true);
    // The worker starts last because it reads the record, the target's writer kind, the family and
    // the stream without a lock.
    m_worker.Start("RecordDownload", [this] { DownloadWorker(); });
    return 0;
}

// This thread only gets the download going. Once the record is open it ends, and the frames are
// written from the stream's thread by OnFrameDownload.
void CFileCodec::DownloadWorker() {
    if (m_state == SessionState::kStopping) return;
    Notify(kNoticeDownload, DownloadValue(kDownloadStarted, m_downloadId), &m_record);
    // FinishPartialDownload acts only in this state, so a session stopped before this point leaves
    // the target path untouched.
    m_state = SessionState::kDownloading;
    m_readDuration = m_writeDuration = RecordDurationUs(m_record);
    m_expectedSize = RecordFileSize(m_record);
    m_streamUrl = TextFromField(m_record.url, sizeof m_record.url);
    if (m_targetWriter == RecordWriterKind::kNone) {
        // The target's name does not say what this stream would be written as.
        LogWrite("CFileCodec download: %s is no file name for a stream of %.64s", m_targetPath.c_str(),
                 m_record.decoder);
        Fail(kErrorWriter);
        return;
    }
    // The mapping rewrites m_streamUrl, so it has to come after the URL is set and before the
    // stream opens. A non-zero result means a stop was asked for, which is no error to report.
    if (ThroughP2P() && RegP2PNetPort() != 0) return;
    if (!OpenRecordStream()) Fail(kErrorOpenStream);
}

bool CFileCodec::OpenVendorWriter(const uint8_t* header, int length) {
    std::lock_guard<std::mutex> lock(m_writerMutex);
    // Repeated calls are harmless: a writer that is already there is kept, because opening with
    // "wb+" again would empty the file.
    if (m_writer) return true;
    auto* writer = new (std::nothrow) CPrivateRec();
    bool opened = writer && writer->Open(m_targetPath.c_str(), "wb+") == 0;
    bool withHeader = m_family == StreamFamily::kHik || m_family == StreamFamily::kHbn;
    // Only these two families get the stream header written in front of their frames. An empty
    // header is no error; the file then starts with the first frame.
    if (opened && withHeader && length > 0 && writer->WriteHeader(header, length) < 0) opened = false;
    if (!opened) {
        if (writer) writer->Release();
        Fail(kErrorWriter);
        return false;
    }
    // The writer becomes visible to OnFrameDownload only after it is open and has its header, so
    // no frame can land before the header.
    m_writer = writer;
    return true;
}

bool CFileCodec::OpenMakerWriter() {
    std::lock_guard<std::mutex> lock(m_writerMutex);
    if (m_writer) return true;
    IZRecordMKV* writer = nullptr;
    if (m_targetWriter == RecordWriterKind::kMatroska) {
        CMatroskaRec& loader = CMatroskaRec::Instance();
        // The loader is shared by the process, so a module folder that was set earlier is kept.
        if (loader.ModuleDir().empty()) loader.SetModuleDir(m_pluginFolder.empty() ? DecoderFolder() : m_pluginFolder);
        writer = loader.CreateRecordMKV();
        if (writer) {
            RecordWriterParam param{1280, 720, 8000.0f};
            // The width is taken from bytes 1 and 2 of the stream header and the height from bytes
            // 3 and 4, copied because they are not aligned. If either is zero, or the header is
            // too short, 1280 x 720 stays.
            if (m_streamHeader.size() >= kStreamHeaderPrefix) {
                uint16_t width = 0, height = 0;
                std::memcpy(&width, m_streamHeader.data() + 1, 2);
                std::memcpy(&height, m_streamHeader.data() + 3, 2);
                if (width && height) param = RecordWriterParam{width, height, 8000.0f};
            }
            writer->SetParam(&param);
        }
    } else if (m_targetWriter == RecordWriterKind::kAvi) {
        writer = new (std::nothrow) CH264ToAvi();
    }
    // A null writer covers a target kind without a branch above, a Matroska module that gave no
    // writer and failed memory; all end as kErrorWriter.
    if (writer == nullptr || writer->Open(m_targetPath.c_str(), "wb+") != 0) {
        if (writer) writer->Release();
        Fail(kErrorWriter);
        return false;
    }
    m_writer = writer;
    return true;
}

int CFileCodec::OnFrameDownload(const uint8_t* frame, int length, uint32_t type, uint64_t) {
    std::lock_guard<std::mutex> lock(m_writerMutex);
    if (m_writer == nullptr) return -1;
    // The end is handled before the frame header is read. The writer is released before the notice
    // goes out, so the receiver does not find the session still holding the file, and the stored
    // progress keeps EndUnfinishedDownloadLocked from renaming it.
    if (type == kZFrameTypeEndOfStream) {
        CloseWriterLocked();
        m_lastProgress = kDownloadComplete;
        m_dataTickSet = false;
        Notify(kNoticeDownload, DownloadValue(kDownloadComplete, m_downloadId), &m_record);
        return 0;
    }
    ZFrameHeader header;
    std::memcpy(&header, frame, sizeof header);
    if (m_family == StreamFamily::kMaker && type != kZFrameTypeAudio && header.codec != kZFrameCodecH264) {
        // The Matroska and AVI files hold H.264 only: anything else would end as a file without video.
        CloseWriterLocked();
        // The writer has to be released first, since Windows normally refuses to delete a file
        // that is still open.
        std::remove(m_targetPath.c_str());
        Fail(kErrorWriter);
        return -1;
    }
    if (m_writer->WriteFrame(frame, length) < 0) {
        CloseWriterLocked();
        Fail(kErrorWriter);
        return -1;
    }
    // Stays at -1 while no percent can be given, and then nothing is reported for this frame.
    int percent = -1;
    if (m_family == StreamFamily::kMaker) {
        // Frame times measure the maker's progress: 150 s written of 600 s gives 25. The
        // comparison keeps the unsigned difference from wrapping, and the cap of 99 leaves
        // completion to the end-of-stream frame.
        if (m_writeLast >= m_writeFirst)
            percent = static_cast<int>(std::min<uint64_t>((m_writeLast - m_writeFirst) * 100 / m_writeDuration, 99));
    } else if (m_expectedSize > 0) {
        // A record listed with size 0 gives no percent at all.
        percent = static_cast<int>(std::min<uint64_t>(m_bytesReceived * 100 / m_expectedSize, 99));
    }
    if (percent >= 0) ReportPercent(percent);
    return 0;
}

void CFileCodec::ReportPercent(int percent) {
    // Many frames share one percent, so a notice goes out only when the value changes.
    if (percent == m_lastProgress) return;
    m_lastProgress = percent;
    Notify(kNoticeDownload, DownloadValue(percent, m_downloadId), &m_record);
}

void CFileCodec::ReleaseWriter() {
    std::lock_guard<std::mutex> lock(m_writerMutex);
    CloseWriterLocked();
}

// The caller must hold m_writerMutex. Calling it without a writer does nothing, so several ending
// paths may use it in turn.
void CFileCodec::CloseWriterLocked() {
    if (m_writer == nullptr) return;
    m_writer->Release();
    m_writer = nullptr;
}

std::string CFileCodec::PartialName() const {
    // Negative progress means that no percent was reported yet and counts as 0 in the name.
    int percent = m_lastProgress < 0 ? 0 : m_lastProgress.load();
    return PartialDownloadName(m_targetPath, m_text1, percent);
}

void CFileCodec::DownloadLost() {
    std::string partial;
    {
        // The decision and the file's fate are taken once, under the writer's lock.
        std::lock_guard<std::mutex> lock(m_writerMutex);
        // False means that the download had already ended, complete or partial, and no second
        // notice is sent.
        if (!EndUnfinishedDownloadLocked(partial)) return;
    }
    // An empty name means the file was deleted, which is reported as a lost stream with the
    // target's path. The partial name lives in a local string, so a receiver that needs it later
    // must copy it.
    if (!partial.empty())
        Notify(kNoticeDownload, DownloadValue(kDownloadPartial, m_downloadId), partial.data());
    else
        Notify(kNoticeError, DownloadValue(kErrorStreamLost, m_downloadId), m_targetPath.data());
}

// Ends a running download the same way as DownloadLost but without a notice; one that failed is
// left as it is.
void CFileCodec::FinishPartialDownload() {
    if (m_mode != kModeDownload || m_state != SessionState::kDownloading || m_error != 0) return;
    std::lock_guard<std::mutex> lock(m_writerMutex);
    std::string partial;
    EndUnfinishedDownloadLocked(partial);
}

// The caller must hold m_writerMutex. The final value stored in m_lastProgress makes a second call
// return false, so the file is renamed or deleted once.
bool CFileCodec::EndUnfinishedDownloadLocked(std::string& partial) {
    const int progress = m_lastProgress;
    if (progress == kDownloadComplete || progress == kDownloadPartial) return false;
    CloseWriterLocked();
    partial.clear();
    // Progress 10 renames the file and 9 deletes it; a download without any percent is deleted
    // too. The name is built before m_lastProgress is overwritten, because PartialName reads the
    // percent from there.
    if (progress >= kKeepPartialFrom) {
        partial = PartialName();
        std::rename(m_targetPath.c_str(), partial.c_str());
    } else {
        std::remove(m_targetPath.c_str());
    }
    m_lastProgress = kDownloadPartial;
    return true;
}
