#pragma once
// The Matroska recording writer of ZevoRecordMKV: one object writes one file
// through its packer (CZPackageMKV), on the caller's thread.
#include <memory>

#include "recordmkv/CZPackageMKV.h"
#include "recordmkv/RecordWriterBase.h"

class CZRecordMKV : public RecordWriterBase {
public:
    CZRecordMKV() = default;
    ~CZRecordMKV() override;

    void SetParam(const RecordWriterParam* param) override;
    // Creates or truncates the file; the mode is not used.
    int Open(const char* path, const char* mode) override;
    // The stream header has no place in a Matroska file: ignored.
    int WriteHeader(const uint8_t* data, int length) override;
    int WriteFrame(const uint8_t* frame, int length) override;
    int Close() override;

private:
    std::unique_ptr<CZPackageMKV> m_packer;
    int32_t m_width = 1280;
    int32_t m_height = 720;
    float m_audioRate = 8000.0f;
    int32_t m_firstWrite = 1;
};
