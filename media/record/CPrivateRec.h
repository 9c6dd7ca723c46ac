#pragma once
// The raw stream writer: a vendor's stream as it came, the stream header bytes
// and then every frame's payload with no framing of its own (the vendor's
// player finds the frames again). The file must not exist yet, unless the
// writer is made to replace an old one (the vendor adapters' recordings).
#include "common/ZevoExport.h"
#include "platform/UniqueFd.h"
#include "recordmkv/RecordWriterBase.h"

class ZEVO_EXPORT CPrivateRec : public RecordWriterBase {
public:
    explicit CPrivateRec(bool replaceExisting = false) : m_replaceExisting(replaceExisting) {}
    ~CPrivateRec() override = default;

    void SetParam(const RecordWriterParam* param) override;
    // Creates the file as a new file (an existing one makes it fail); the mode is not used.
    int Open(const char* path, const char* mode) override;
    int WriteHeader(const uint8_t* data, int length) override;
    // Every frame type and codec is written.
    int WriteFrame(const uint8_t* frame, int length) override;
    int Close() override;
    // The system error of the last failed Open (0 when none).
    int LastError() const { return m_lastError; }

private:
    int WriteAll(const uint8_t* data, size_t size);

    UniqueFd m_file;
    bool m_replaceExisting = false;
    int m_lastError = 0;
};
