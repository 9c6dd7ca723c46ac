#pragma once
// Starts and stops our GStreamer RTSP test server (rtsp_test_server.py) for a test:
// H.264 video with G.711 or G.722 audio on 127.0.0.1, on a free port it picks, over UDP
// and TCP, with no, Basic or Digest authorisation.
//
// GStreamer 1.22 can abort on a burst of simultaneous first connections: let one client
// finish its DESCRIBE before starting many at once.
#include <sys/types.h>

#include <cstdint>
#include <string>

struct RtspTestServerOptions {
    std::string path = "/test";
    std::string auth = "none";  // "none", "basic" or "digest"
    std::string user = "user";
    std::string password = "secret";
    int sessionTimeout = 60;  // seconds
    int width = 320;
    int height = 240;
    int fps = 25;
    int keyInterval = 25;            // frames between key frames
    std::string audio = "pcma";      // "pcma", "pcmu", "g722" or "none"
    std::string audioWave = "sine";  // "sine" or "white-noise"
    std::string transport = "all";   // "all", "udp" or "tcp"
    // A Matroska file (H.264, G.711 A-law with audio "pcma") served seekable from its start
    // to every client, as a storage server serves a recording; empty: the live test sources.
    std::string file;
    // With a file: the storage server's end-of-record packet after the last frame.
    bool endMarker = false;
    // Live sources: one stream shared by every client, as a camera serves it; false
    // gives each client its own (for tests whose clients come and go many at a time,
    // around a deadlock of gst-rtsp-server on shared media: rtsp_test_server.py).
    bool shared = true;

    // The live sources with a stream of each client's own (shared false).
    static RtspTestServerOptions Unshared() {
        RtspTestServerOptions options;
        options.shared = false;
        return options;
    }
};

class RtspTestServer {
public:
    explicit RtspTestServer(RtspTestServerOptions options = RtspTestServerOptions());
    ~RtspTestServer();
    RtspTestServer(const RtspTestServer&) = delete;
    RtspTestServer& operator=(const RtspTestServer&) = delete;

    // Starts the server and waits until it listens (at most 30 s). False with a reason that
    // names the Debian packages when GStreamer's Python bindings are missing.
    bool Start(std::string& error);
    // Stops the server by its process id and waits for it.
    void Stop();

    // Whether the server answers an OPTIONS request within the time: a server
    // whose main loop hangs (rtsp_test_server.py names a deadlock) does not.
    bool Answers(int timeoutMs) const;
    bool Running() const { return m_pid > 0; }
    pid_t Pid() const { return m_pid; }
    uint16_t Port() const { return m_port; }
    const RtspTestServerOptions& Options() const { return m_options; }
    // "rtsp://127.0.0.1:<port><path>", with "user:password@" when asked.
    std::string Url(bool withCredentials = false) const;

    // The script, for tests that want to run it themselves.
    static std::string ScriptPath();

private:
    RtspTestServerOptions m_options;
    pid_t m_pid = -1;
    uint16_t m_port = 0;
};
