/*
 * Writes the frames of a download into its target file and settles what becomes of that file. One
 * of the open methods creates the writer, Write passes frames to it and reports progress, and the
 * end frame, a failure, a lost stream or the owner's stop closes it. The writer pointer changes
 * only under m_mutex, so a frame that arrives after the end finds no writer and is refused with
 * -1.
 */
#include "plugins/hisvideo/engine/CDownloadWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "plugins/hisvideo/engine/SessionContext.h"
#include "plugins/hisvideo/models/DownloadNames.h"
#include "record/CH264ToAvi.h"
#include "record/CMatroskaRec.h"
#include "record/CPrivateRec.h"
#include "recordmkv/IZRecordMKV.h"
#include "stream/ZFrameHeader.h"

namespace {

// Progress, in percent, from which an unfinished file is kept: at 10 it is renamed, at 9 it is
// deleted.
constexpr int kKeepPartialFrom = 10;

}  // namespace

void CDownloadWriter::SetTarget(const std::string& targetPath, const std::string& markerPath) {
    m_targetPath = targetPath;
    m_markerPath = markerPath;
}

// A repeated call finds the writer in place and succeeds without touching the file. Only kHik and
// kHbn files begin with the stream's header; for other families it is not written.
bool CDownloadWriter::OpenVendor(const uint8_t* header, int length) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_writer) return true;
    auto* writer = new (std::nothrow) CPrivateRec();
    bool opened = writer && writer->Open(m_targetPath.c_str(), "wb+") == 0;
    bool withHeader = m_context.family == StreamFamily::kHik || m_context.family == StreamFamily::kHbn;
    if (opened && withHeader && length > 0 && writer->WriteHeader(header, length) < 0) opened = false;
    if (!opened) {
        if (writer) writer->Release();
        m_context.Fail(kErrorWriter);
        return false;
    }
    m_writer = writer;
    return true;
}

bool CDownloadWriter::OpenMaker(const std::vector<uint8_t>& streamHeader) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_writer) return true;
    IZRecordMKV* writer = nullptr;
    if (m_kind == RecordWriterKind::kMatroska) {
        CMatroskaRec& loader = CMatroskaRec::Instance();
        if (loader.ModuleDir().empty()) loader.SetModuleDir(m_context.ModuleFolder());
        writer = loader.CreateRecordMKV();
        if (writer) {
            // These sizes hold when the stream header is too short or gives a zero; otherwise the
            // width comes from bytes 1-2 and the height from bytes 3-4.
            RecordWriterParam param{1280, 720, 8000.0f};
            if (streamHeader.size() >= kStreamHeaderPrefix) {
                uint16_t width = 0, height = 0;
                std::memcpy(&width, streamHeader.data() + 1, 2);
                std::memcpy(&height, streamHeader.data() + 3, 2);
                if (width && height) param = RecordWriterParam{width, height, 8000.0f};
            }
            writer->SetParam(&param);
        }
    } else if (m_kind == RecordWriterKind::kAvi) {
        writer = new (std::nothrow) CH264ToAvi();
    }
    // A kind that is neither Matroska nor AVI leaves the pointer null and fails here just like a
    // refused open.
    if (writer == nullptr || writer->Open(m_targetPath.c_str(), "wb+") != 0) {
        if (writer) writer->Release();
        m_context.Fail(kErrorWriter);
        return false;
    }
    m_writer = writer;
    return true;
}

int CDownloadWriter::Write(const uint8_t* frame, int length, uint32_t type, int percent) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_writer == nullptr) return -1;
    // Handled before the frame's bytes are read, so the end frame needs no frame header. The
    // kDownloadComplete mark makes a later Lost leave the file alone, and clearing dataTickSet
    // keeps the silence that follows from counting as a lost stream.
    if (type == kZFrameTypeEndOfStream) {
        CloseLocked();
        m_context.lastProgress = kDownloadComplete;
        m_context.dataTickSet = false;
        m_context.Notify(kNoticeDownload, DownloadValue(kDownloadComplete, m_context.downloadId), &m_context.record);
        return 0;
    }
    ZFrameHeader header;
    std::memcpy(&header, frame, sizeof header);
    if (m_context.family == StreamFamily::kMaker && type != kZFrameTypeAudio && header.codec != kZFrameCodecH264) {
        // The Matroska and AVI files hold H.264 only: anything else would end as a file without video.
        CloseLocked();
        std::remove(m_targetPath.c_str());
        m_context.Fail(kErrorWriter);
        return -1;
    }
    if (m_writer->WriteFrame(frame, length) < 0) {
        CloseLocked();
        m_context.Fail(kErrorWriter);
        return -1;
    }
    if (percent >= 0) ReportPercent(percent);
    return 0;
}

void CDownloadWriter::ReportPercent(int percent) {
    // Many frames fall on the same percent; only a change is worth a notice.
    if (percent == m_context.lastProgress) return;
    m_context.lastProgress = percent;
    m_context.Notify(kNoticeDownload, DownloadValue(percent, m_context.downloadId), &m_context.record);
}

void CDownloadWriter::RemoveMarker() {
    if (m_markerPath.empty()) return;
    std::remove(m_markerPath.c_str());
    m_markerPath.clear();
}

void CDownloadWriter::Release() {
    std::lock_guard<std::mutex> lock(m_mutex);
    CloseLocked();
}

void CDownloadWriter::CloseLocked() {
    if (m_writer == nullptr) return;
    m_writer->Release();
    m_writer = nullptr;
}

std::string CDownloadWriter::PartialName() const {
    int percent = m_context.lastProgress < 0 ? 0 : m_context.lastProgress.load();
    return PartialDownloadName(m_targetPath, m_context.text1, percent);
}

void CDownloadWriter::Lost() {
    std::string partial;
    {
        // The decision and the file's fate are taken once, under the writer's lock.
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!EndUnfinishedLocked(partial)) return;
    }
    // A kept file is announced by its partial name, a deleted one as a lost stream with the
    // target's name.
    if (!partial.empty())
        m_context.Notify(kNoticeDownload, DownloadValue(kDownloadPartial, m_context.downloadId), partial.data());
    else
        m_context.Notify(kNoticeError, DownloadValue(kErrorStreamLost, m_context.downloadId), m_targetPath.data());
}

// Works only while the state is still kDownloading, so Stop has to call it before setting
// kStopping. The partial name is dropped here and no notice is sent.
void CDownloadWriter::FinishPartial() {
    if (m_context.mode != kModeDownload || m_context.state != SessionState::kDownloading || m_context.error != 0)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    std::string partial;
    EndUnfinishedLocked(partial);
}

bool CDownloadWriter::EndUnfinishedLocked(std::string& partial) {
    const int progress = m_context.lastProgress;
    if (progress == kDownloadComplete || progress == kDownloadPartial) return false;
    // The writer must let go of the file first, as Windows normally refuses to rename or delete an
    // open one.
    CloseLocked();
    partial.clear();
    if (progress >= kKeepPartialFrom) {
        // PartialName puts lastProgress into the name, so it has to run before kDownloadPartial
        // overwrites that value below.
        partial = PartialName();
        std::rename(m_targetPath.c_str(), partial.c_str());
    } else {
        std::remove(m_targetPath.c_str());
    }
    m_context.lastProgress = kDownloadPartial;
    return true;
}
