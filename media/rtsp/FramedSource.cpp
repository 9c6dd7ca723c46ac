/*
 * Keeps the single outstanding frame request of a source and its two callbacks. GetNextFrame
 * records the request and starts the subclass, which ends it through AfterGetting or
 * HandleClosure.
 */
#include "rtsp/FramedSource.h"

#include <utility>

namespace rtsp {

bool FramedSource::GetNextFrame(uint8_t* to, unsigned maxSize, AfterGettingFunc afterGetting, OnCloseFunc onClose) {
    if (m_awaitingData) {
        Env().SetResultMsg("FramedSource::GetNextFrame(): attempting to read more than once at the same time");
        return false;
    }
    m_to = to;
    m_maxSize = maxSize;
    m_numTruncatedBytes = 0;
    m_durationInMicroseconds = 0;
    m_afterGetting = std::move(afterGetting);
    m_onClose = std::move(onClose);
    // Set before DoGetNextFrame, since a frame delivered from inside that call would otherwise be
    // dropped by AfterGetting.
    m_awaitingData = true;
    DoGetNextFrame();
    return true;
}

void FramedSource::StopGettingFrames() {
    m_awaitingData = false;
    m_afterGetting = nullptr;
    m_onClose = nullptr;
    DoStopGettingFrames();
}

void FramedSource::AfterGetting() {
    if (!m_awaitingData) return;
    // The request is cleared before the callback runs, so the callback can ask for the next frame.
    // No member may be touched afterwards.
    m_awaitingData = false;
    AfterGettingFunc callback = std::move(m_afterGetting);
    m_afterGetting = nullptr;
    if (callback) callback(m_frameSize, m_numTruncatedBytes, m_presentationTime, m_durationInMicroseconds);
}

void FramedSource::HandleClosure() {
    m_awaitingData = false;
    OnCloseFunc callback = std::move(m_onClose);
    m_onClose = nullptr;
    m_afterGetting = nullptr;
    if (callback) callback();
}

}  // namespace rtsp
