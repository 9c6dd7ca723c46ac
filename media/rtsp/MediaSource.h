/*
 * Keeps a reference to the environment, which must therefore outlive the source, and gives default
 * answers to the virtual type queries that a derived source may override.
 */
#pragma once
// Base of every source of media data.
#include "rtsp/UsageEnvironment.h"

namespace rtsp {

class MediaSource {
public:
    explicit MediaSource(UsageEnvironment& env) : m_env(env) {}
    virtual ~MediaSource() = default;
    MediaSource(const MediaSource&) = delete;
    MediaSource& operator=(const MediaSource&) = delete;

    UsageEnvironment& Env() { return m_env; }
    virtual bool IsFramedSource() const { return false; }
    virtual const char* MimeType() const { return "application/octet-stream"; }

private:
    UsageEnvironment& m_env;
};

}  // namespace rtsp
