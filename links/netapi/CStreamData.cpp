/*
 * Hands device frames to the caller's callback, one at a time under m_deliveryMutex, until Close
 * or the end of the stream clears m_delivering. Close waits for a running callback by taking that
 * mutex before it lets the stream go.
 */
#include "netapi/CStreamData.h"

#include <cstring>

#include "device/IVideoStream.h"

CStreamData::CStreamData(const KolNetStreamRecord* record) {
    if (record) m_record = *record;
}

CStreamData::~CStreamData() { Close(); }

void CStreamData::Close() {
    {
        std::lock_guard<std::mutex> lock(m_deliveryMutex);
        m_delivering = false;
    }
    if (m_stream) {
        m_stream->Close();
        m_stream->Release();
        m_stream = nullptr;
    }
}

int32_t CStreamData::BegStreamCB(const void*, int) { return 0; }

int32_t CStreamData::StreamCB(const void* frame, int length, int) {
    std::lock_guard<std::mutex> lock(m_deliveryMutex);
    if (!m_delivering || !m_record.callback || !frame || length <= 0) return 0;
    m_copy.assign(static_cast<const uint8_t*>(frame), static_cast<const uint8_t*>(frame) + length);
    // The callback must not call Close, which takes the mutex held here; m_copy is overwritten by
    // the next frame.
    KolNetEvent event{1, 0, length, m_copy.data()};
    m_record.callback(&m_record, &event);
    return 0;
}

int32_t CStreamData::EndStreamCB() {
    std::lock_guard<std::mutex> lock(m_deliveryMutex);
    m_delivering = false;
    return 0;
}
