#pragma once
// A consumer that pulls frames from a framed source (see FramedSource).
#include <functional>

#include "rtsp/FramedSource.h"

namespace rtsp {

class MediaSink {
public:
    using AfterPlayingFunc = std::function<void()>;

    explicit MediaSink(UsageEnvironment& env) : m_env(env) {}
    // Stops the source, so no frame request stays outstanding into a freed buffer.
    virtual ~MediaSink();
    MediaSink(const MediaSink&) = delete;
    MediaSink& operator=(const MediaSink&) = delete;

    UsageEnvironment& Env() { return m_env; }

    // Starts pulling from `source`; `afterPlaying` runs when the source ends. False (with the
    // environment's result message set) when already playing or the source does not fit.
    bool StartPlaying(MediaSource& source, AfterPlayingFunc afterPlaying);
    virtual void StopPlaying();
    bool IsPlaying() const { return m_source != nullptr; }

protected:
    // Asks the source for the next frame; false when that is not possible.
    virtual bool ContinuePlaying() = 0;
    virtual bool SourceIsCompatibleWithUs(MediaSource& source) { return source.IsFramedSource(); }
    // The source has ended: stop and tell the owner.
    void OnSourceClosure();

    FramedSource* m_source = nullptr;

private:
    UsageEnvironment& m_env;
    AfterPlayingFunc m_afterPlaying;
};

}  // namespace rtsp
