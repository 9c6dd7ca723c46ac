#pragma once
// The pull model: a sink asks a source for one frame into its own buffer; the source
// fills it when the data has arrived and calls the sink back, which asks for the next.
#include <sys/time.h>

#include <cstdint>
#include <functional>

#include "rtsp/MediaSource.h"

namespace rtsp {

class FramedSource : public MediaSource {
public:
    using AfterGettingFunc = std::function<void(unsigned frameSize, unsigned numTruncatedBytes,
                                                timeval presentationTime, unsigned durationInMicroseconds)>;
    using OnCloseFunc = std::function<void()>;

    explicit FramedSource(UsageEnvironment& env) : MediaSource(env) {}
    ~FramedSource() override = default;

    // Asks for the next frame: at most `maxSize` bytes are written to `to`; `afterGetting` is
    // called once the frame is there (possibly from inside this call), `onClose` when the
    // source has ended. A second request while one is outstanding is refused (false).
    bool GetNextFrame(uint8_t* to, unsigned maxSize, AfterGettingFunc afterGetting, OnCloseFunc onClose);
    // Withdraws the outstanding request; no callback follows.
    void StopGettingFrames();
    bool IsCurrentlyAwaitingData() const { return m_awaitingData; }
    bool IsFramedSource() const override { return true; }

protected:
    // Starts getting the frame for the request in m_to / m_maxSize.
    virtual void DoGetNextFrame() = 0;
    virtual void DoStopGettingFrames() {}

    // Hands the frame (m_frameSize, m_numTruncatedBytes, m_presentationTime,
    // m_durationInMicroseconds) to the requester. The requester may ask for the next
    // frame, stop the source or even destroy it from inside the call.
    void AfterGetting();
    // Tells the requester that no more frames will come.
    void HandleClosure();

    uint8_t* m_to = nullptr;
    unsigned m_maxSize = 0;
    unsigned m_frameSize = 0;
    unsigned m_numTruncatedBytes = 0;
    timeval m_presentationTime{};
    unsigned m_durationInMicroseconds = 0;

private:
    bool m_awaitingData = false;
    AfterGettingFunc m_afterGetting;
    OnCloseFunc m_onClose;
};

}  // namespace rtsp
