#pragma once
// The raw stream writer: a vendor's stream as it came, the stream header bytes
// and then every frame's payload with no framing of its own (the vendor's
// player finds the frames again). The file must not exist yet.
#include "common/ZevoExport.h"
#include "recordmkv/IZRecordMKV.h"
#include "rtsp/UniqueFd.h"

class ZEVO_EXPORT CPrivateRec : public IZRecordMKV {
public:
    CPrivateRec() = default;
    ~CPrivateRec() override = default;

    void SetParam(const RecordWriterParam* param) override;
    // Creates the file as a new file (an existing one makes it fail); the mode is not used.
    int Open(const char* path, const char* mode) override;
    int WriteHeader(const uint8_t* data, int length) override;
    // Every frame type and codec is written.
    int WriteFrame(const uint8_t* frame, int length) override;
    int Close() override;
    void Release() override;

private:
    int WriteAll(const uint8_t* data, size_t size);

    rtsp::UniqueFd m_file;
};
