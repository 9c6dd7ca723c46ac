/*
 * Opens the file for a new recording and hands it over ready for frames. Both entry points choose
 * a writer kind and extension, build the name, open the writer and pass it to Finish, which writes
 * any header and fills the result. The result is filled only on success; on failure the local
 * owner releases the writer.
 */
#include "playctrl/record/RecordingWriters.h"

#include <cerrno>
#include <cstdio>

#include "common/LogWrite.h"
#include "playctrl/IZevoPlayCtrl.h"
#include "record/CH264ToAvi.h"
#include "record/CMatroskaRec.h"
#include "record/CPrivateRec.h"

namespace {
constexpr float kRecordAudioRate = 8000.0f;
constexpr const char* kMakerAdapterName = "ZevoPlayCtrlTav";

// Writes the header (when there is one) into the opened writer and hands the
// file over; a header not written whole removes the new file.
int32_t Finish(RecordWriterPtr writer, const std::string& fileName, const std::vector<uint8_t>* header,
               RecordingFile& file) {
    uint32_t headerBytes = 0;
    if (header != nullptr && !header->empty()) {
        int written = writer->WriteHeader(header->data(), int(header->size()));
        if (written != int(header->size())) {
            // The writer goes first, so that the file is closed before it is removed.
            writer.reset();
            std::remove(fileName.c_str());
            return kPlayCtrlRecordFailed;
        }
        // Lets the recorder count the header towards a size limit.
        headerBytes = uint32_t(written);
    }
    file.writer = std::move(writer);
    file.fileName = fileName;
    file.headerBytes = headerBytes;
    return kPlayCtrlOk;
}
}  // namespace

int32_t OpenMakerRecording(const RecordRequest& request, int32_t width, int32_t height,
                           const std::vector<uint8_t>& vendorHeader, RecordingFile& file) {
    // The main recording is Matroska whatever format the request holds.
    const RecordFileChoice choice =
        ChooseRecordFile(kMakerAdapterName, request.main ? kRecordFormatMatroska : request.format);
    if (choice.writer == RecordWriterKind::kNone) return kPlayCtrlRecordFailed;
    std::string fileName;
    if (!FormatRecordName(request.name, choice.extension.c_str(), fileName)) {
        LogWrite("Recording name too long (%zu bytes): %.64s...", request.name.size(), request.name.c_str());
        return kPlayCtrlRecordFailed;
    }
    RecordWriterPtr writer;
    if (choice.writer == RecordWriterKind::kMatroska) {
        writer.reset(CMatroskaRec::Instance().CreateRecordMKV());
        if (writer) {
            // The picture size and audio rate are set before Open, so the writer has them when the
            // file is created.
            RecordWriterParam param{width, height, kRecordAudioRate};
            writer->SetParam(&param);
        }
    } else if (choice.writer == RecordWriterKind::kAvi) {
        writer.reset(new CH264ToAvi());
    } else {
        writer.reset(new CPrivateRec());
    }
    if (!writer || writer->Open(fileName.c_str(), "wb+") != 0) return kPlayCtrlRecordFailed;
    // Only the raw file takes the vendor header; the other kinds report 0 header bytes.
    const bool raw = choice.writer == RecordWriterKind::kRaw;
    return Finish(std::move(writer), fileName, raw ? &vendorHeader : nullptr, file);
}

int32_t OpenVendorRecording(const RecordRequest& request, const char* adapterName, const std::vector<uint8_t>* header,
                            RecordingFile& file) {
    // A vendor's stream is written raw whatever format was asked.
    const RecordFileChoice choice = ChooseRecordFile(adapterName, kRecordFormatRaw);
    std::string fileName;
    if (!FormatRecordName(request.name, choice.extension.c_str(), fileName)) return kPlayCtrlRecordFailed;
    // The plain pointer is kept for LastError, which is asked through the concrete type; the owner
    // below frees the object.
    auto* raw = new CPrivateRec(true);
    RecordWriterPtr writer(raw);
    // EIO stands in when no system error was recorded, since returning 0 would tell the recorder
    // that the file is open.
    if (writer->Open(fileName.c_str(), "wb+") != 0) return raw->LastError() != 0 ? raw->LastError() : EIO;
    return Finish(std::move(writer), fileName, header, file);
}
