#pragma once
#include <cstddef>

#include "rtsp/MediaSession.h"

namespace rtsp {

// Walks the subsessions of a session in SDP order.
class MediaSubsessionIterator {
public:
    explicit MediaSubsessionIterator(const MediaSession& session) : m_session(session) {}
    MediaSubsession* Next() {
        const auto& all = m_session.Subsessions();
        return m_next < all.size() ? all[m_next++].get() : nullptr;
    }
    void Reset() { m_next = 0; }

private:
    const MediaSession& m_session;
    size_t m_next = 0;
};

}  // namespace rtsp
