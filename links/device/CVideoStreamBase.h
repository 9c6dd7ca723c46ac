#pragma once
// What the blocking and the non-blocking network stream share: the playback
// of a recording is Open on the recording's URL (RecordUrl.h), and the stream
// header is read into a buffer of kHeaderCapacity bytes.
#include <vector>

#include "common/TavUnknownImpl.h"
#include "device/IVideoStream.h"

class CVideoStreamBase : public TavUnknownImpl<IVideoStream> {
public:
    int32_t OpenRecord(const char* url, int recordType, const char* startTime, const char* endTime, IStreamCB* sink,
                       const char* property) final;
    int32_t Reserved(int) final { return 0; }

    static constexpr int32_t kHeaderCapacity = 2048;

protected:
    std::vector<char> m_header = std::vector<char>(kHeaderCapacity, 0);
};
