#pragma once
// An RTSP/1.0 client on one TCP connection: OPTIONS, DESCRIBE, SETUP (UDP, interleaved
// TCP, or a TCP connection that the server opens back to us), PLAY, PAUSE and
// SET_PARAMETER. Requests are matched to responses by CSeq (an answer without one belongs
// to the oldest request waiting, as answers come in order); a 401 is answered with Basic or
// Digest authorisation from the URL's credentials and the request repeated. Once a SETUP
// is answered, the subsession's receiver reports go to the server's RTCP port or on the
// odd interleaved channel. All of it runs on the environment's scheduler thread.
#include <netinet/in.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "rtsp/Authenticator.h"
#include "rtsp/InterleavedChannels.h"
#include "rtsp/MediaSession.h"
#include "rtsp/RtspStreamParser.h"
#include "rtsp/RtspUrl.h"
#include "rtsp/UsageEnvironment.h"

namespace rtsp {

enum class RtspTransport {
    Interleaved,  // RTP in "$" frames on the RTSP connection
    Udp,          // RTP and RTCP on a UDP port pair of ours
    BackConnect,  // RTP in "$" frames on a TCP connection the server opens to our RTP port
};

class RtspClient {
public:
    // resultCode: 0 success; > 0 the RTSP status code of a refusal; < 0 a negative errno
    // (connection failed or closed, malformed or oversized answer). resultString: on success
    // the body (the SDP of a DESCRIBE) or the reason phrase; on failure a text that names
    // the CSeq and the server's address.
    using ResponseHandler = std::function<void(RtspClient& client, int resultCode, const std::string& resultString)>;
    // Called after a connection failed or was closed by the server (once the requests in
    // flight have been failed), with a negative errno and a text naming the server. It may
    // destroy the client.
    using ConnectionLostHandler = std::function<void(int code, const std::string& reason)>;

    // A client for `url`; null (with the environment's result message) when the URL is unusable.
    static std::unique_ptr<RtspClient> CreateNew(UsageEnvironment& env, const std::string& url);
    RtspClient(UsageEnvironment& env, const RtspUrl& url);
    // Closes the connection; handlers of requests still in flight are not called.
    virtual ~RtspClient();
    RtspClient(const RtspClient&) = delete;
    RtspClient& operator=(const RtspClient&) = delete;

    // The whole User-Agent text; "" sends no User-Agent header.
    void SetUserAgent(const std::string& userAgent) { m_userAgent = userAgent; }
    void SetConnectionLostHandler(ConnectionLostHandler handler) { m_connectionLost = std::move(handler); }

    // Each returns the request's CSeq, or 0 when it could not be sent (the environment's
    // result message says why). The handler may be empty: the answer is then only consumed.
    // A handler may destroy the client.
    unsigned SendOptionsCommand(ResponseHandler handler);
    unsigned SendDescribeCommand(ResponseHandler handler);  // with "Accept: application/sdp"
    unsigned SendSetupCommand(MediaSubsession& subsession, ResponseHandler handler, RtspTransport transport);
    // "Range: npt=start-end"; an end not after the start leaves the range open ("npt=start-"),
    // as an empty range would play nothing.
    unsigned SendPlayCommand(MediaSession& session, ResponseHandler handler, double start = 0.0, double end = -1.0);
    // PLAY without a Range: a paused server goes on where it paused.
    unsigned SendResumeCommand(MediaSession& session, ResponseHandler handler);
    unsigned SendPauseCommand(MediaSession& session, ResponseHandler handler);
    unsigned SendSetParameterCommand(MediaSession& session, ResponseHandler handler);  // without body

    UsageEnvironment& Env() { return m_env; }
    const std::string& Url() const { return m_url.urlWithoutCredentials; }
    const std::string& SessionId() const { return m_sessionId; }
    // The ";timeout=" of the server's Session header in seconds; 0 when it gave none.
    unsigned SessionTimeoutParameter() const { return m_sessionTimeout; }
    // "host:port" of the server.
    std::string PeerAddress() const;
    int SocketNum() const { return m_socket.get(); }
    size_t PendingRequestCount() const { return m_pending.size(); }
    // Where "$" frames of the connection go (the RTP interfaces register themselves).
    const std::shared_ptr<InterleavedChannels>& Channels() const { return m_channels; }

    // Bounds on what the server may send.
    static constexpr size_t kInputBufferSize = 96 * 1024;
    // Unsent bytes of requests, our answers to the server's requests and reports; a server
    // that does not read past it loses the connection.
    static constexpr size_t kMaxOutputBytes = 256 * 1024;
    static constexpr size_t kMaxSessionIdLength = 256;
    // Requests waiting for an answer; more are refused (a server that never answers).
    static constexpr size_t kMaxPendingRequests = 64;

private:
    struct Request {
        unsigned cseq = 0;
        std::string method;
        std::string url;
        std::string extraHeaders;
        ResponseHandler handler;
        MediaSubsession* subsession = nullptr;
        RtspTransport transport = RtspTransport::Udp;
        int authRetries = 0;
    };

    unsigned SendRequest(Request request);
    // A request of `method` on `url` with no more than its extra headers.
    unsigned SendPlainRequest(const char* method, std::string url, ResponseHandler handler,
                              std::string extraHeaders = std::string());
    std::string BuildRequestText(const Request& request);
    bool EnsureConnection(std::string& error, int& errorCode);
    void UpdateSocketHandler();
    void OnSocketEvent(int conditions);
    void Flush();
    void HandleReadable();
    // Parses what has arrived; false when the client is gone or the connection failed.
    bool ProcessInput();
    void HandleResponse(RtspMessage& response);
    void HandleServerRequest(const RtspMessage& request);
    bool TakeSetupAnswer(Request& request, const RtspMessage& response, std::string& error);
    void StartReceiverReports(MediaSubsession& subsession, RtspTransport transport, uint16_t serverRtcpPort);
    // Queues one "$" frame of ours; false when there is no connection or no room.
    bool QueueInterleavedFrame(uint8_t channel, const uint8_t* data, size_t size);
    void Complete(Request request, int resultCode, const std::string& resultString);
    // Fails every request in flight with `code` and closes the connection.
    void ConnectionFailed(int code, const std::string& reason);
    void CloseConnection();
    std::string Context(unsigned cseq) const;

    UsageEnvironment& m_env;
    RtspUrl m_url;
    std::string m_baseUrl;
    std::string m_userAgent = "ZevoRtspCore";
    ConnectionLostHandler m_connectionLost;
    Authenticator m_auth;

    UniqueFd m_socket;
    sockaddr_in m_peer{};
    bool m_connecting = false;
    unsigned m_connection = 0;  // counts connections, so a reader sees when a handler replaced its own
    std::string m_output;
    std::vector<uint8_t> m_input;
    size_t m_inputBytes = 0;
    RtspParseLimits m_limits;

    unsigned m_nextCSeq = 1;
    std::map<unsigned, Request> m_pending;
    TaskToken m_failureTask = 0;
    int m_deferredErrorCode = 0;
    std::string m_deferredError;

    std::string m_sessionId;
    unsigned m_sessionTimeout = 0;
    unsigned m_nextChannelId = 0;
    std::shared_ptr<InterleavedChannels> m_channels = std::make_shared<InterleavedChannels>();
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace rtsp
