#pragma once
// VLC's RTSP output (Debian's vlc-bin) as a second real RTSP server for tests: a 45 s
// H.264 clip made with ffmpeg, played by cvlc and served as
// "rtsp://127.0.0.1:<port>/test" with Basic authorisation, over UDP only (VLC refuses
// interleaved TCP with 461). When the clip ends VLC rebuilds its output and drops every
// client, so a test keeps well within the 45 s.
//
// VLC refuses to run as root: under root the server runs as the user "nobody", with a
// home of its own in a temporary folder that it may write.
#include <sys/types.h>

#include <cstdint>
#include <string>

struct VlcRtspServerOptions {
    std::string user = "user";
    std::string password = "secret";
    int width = 352;
    int height = 288;
};

class VlcRtspServer {
public:
    explicit VlcRtspServer(VlcRtspServerOptions options = VlcRtspServerOptions());
    // Stops the server and removes its temporary folder.
    ~VlcRtspServer();
    VlcRtspServer(const VlcRtspServer&) = delete;
    VlcRtspServer& operator=(const VlcRtspServer&) = delete;

    // Makes the clip, starts cvlc and waits until it listens (at most 30 s). False with a
    // reason naming the Debian package when cvlc or ffmpeg is missing.
    bool Start(std::string& error);
    void Stop();

    uint16_t Port() const { return m_port; }
    const VlcRtspServerOptions& Options() const { return m_options; }
    // "rtsp://127.0.0.1:<port>/test", with "user:password@" when asked.
    std::string Url(bool withCredentials = false) const;

private:
    bool MakeFolder(std::string& error);
    bool MakeClip(std::string& error);
    bool Launch(uint16_t port, std::string& error);
    std::string LogTail() const;

    VlcRtspServerOptions m_options;
    std::string m_folder;
    pid_t m_pid = -1;
    uint16_t m_port = 0;
};
