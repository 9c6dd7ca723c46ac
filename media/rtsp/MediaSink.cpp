/*
 * Ties a sink to one source at a time. StartPlaying checks and stores the source, then lets the
 * subclass pull frames; StopPlaying or the source's closure releases it.
 */
#include "rtsp/MediaSink.h"

#include <utility>

namespace rtsp {

MediaSink::~MediaSink() { MediaSink::StopPlaying(); }

bool MediaSink::StartPlaying(MediaSource& source, AfterPlayingFunc afterPlaying) {
    if (m_source) {
        m_env.SetResultMsg("This sink is already being played");
        return false;
    }
    if (!SourceIsCompatibleWithUs(source)) {
        m_env.SetResultMsg("MediaSink::startPlaying(): source is not compatible!");
        return false;
    }
    // The cast relies on SourceIsCompatibleWithUs, so an override must still refuse unframed
    // sources.
    m_source = static_cast<FramedSource*>(&source);
    m_afterPlaying = std::move(afterPlaying);
    return ContinuePlaying();
}

void MediaSink::StopPlaying() {
    if (m_source) m_source->StopGettingFrames();
    m_source = nullptr;
    m_afterPlaying = nullptr;
}

void MediaSink::OnSourceClosure() {
    // Moved out first, so the callback finds the sink idle and can start it again.
    AfterPlayingFunc afterPlaying = std::move(m_afterPlaying);
    m_source = nullptr;
    m_afterPlaying = nullptr;
    if (afterPlaying) afterPlaying();
}

}  // namespace rtsp
