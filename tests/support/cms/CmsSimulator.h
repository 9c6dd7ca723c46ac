#pragma once
// A simulated CMS: a TCP server on 127.0.0.1 speaking the command framing with
// plain blocking sockets, one thread per connection. Each request type is
// answered by one entry of a handler table; ClientUserLogin and CuHeart have
// built-in entries. Every request received is recorded so tests can check what
// the client sent.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/cms/SimLoginSettings.h"
#include "tests/support/cms/SimMessage.h"

namespace cmssim {

// The resultCode of an answer to a request that names an area, device or map
// the simulator does not hold.
constexpr int kUnknownTarget = 1;

// A CMS that pages badly, for the tests of paged loads: every answer to the
// type announces `announce` rows in its field `countField` (when announce >= 0),
// and with ignoreStartRow every request of the type is answered from row 0.
struct SimPagingFault {
    std::string countField;
    long long announce = -1;
    bool ignoreStartRow = false;
};

struct SimRequest {
    int connection = 0;  // id of the connection it came on (1, 2, ... in accept order)
    uint32_t sequence = 0;
    SimMessage message;
    std::string body;  // the body as received
};

class CmsSimulator {
public:
    // Returns the answer to send with the request's sequence number, or nothing
    // (no answer now; a test may answer later with Reply).
    using Handler = std::function<std::optional<SimMessage>(CmsSimulator&, const SimRequest&)>;

    CmsSimulator();
    ~CmsSimulator();
    CmsSimulator(const CmsSimulator&) = delete;
    CmsSimulator& operator=(const CmsSimulator&) = delete;

    // Listens on address:port (port 0 picks a free one). False with LastError() on failure.
    bool Start(uint16_t port = 0, const std::string& address = "127.0.0.1");
    void Stop();
    uint16_t Port() const { return m_port; }
    const std::string& Address() const { return m_address; }
    std::string LastError() const;

    // The handler table, one entry per request type.
    void SetHandler(const std::string& type, Handler handler);
    void RemoveHandler(const std::string& type);
    // A fixed answer to every request of that type.
    void SetAnswer(const std::string& type, const SimMessage& answer);
    // An answer of type request + "Response" carrying resultCode.
    static SimMessage MakeAnswer(const SimRequest& request, int resultCode = 0);

    // Login behaviour of the built-in ClientUserLogin entry.
    void SetLoginSettings(const SimLoginSettings& settings);
    SimLoginSettings LoginSettings() const;
    void AddUser(const SimUser& user);
    // Every login is refused with this result code (0 stops refusing).
    void RefuseLogin(int resultCode);
    // The next `times` logins (-1: every login) are redirected to host:port.
    void RedirectLogin(const std::string& host, uint16_t port, int times = -1);
    // Session ids handed out by successful logins, oldest first.
    std::vector<std::string> IssuedSessions() const;

    // While silent, requests are recorded but nothing is answered.
    void SetSilent(bool silent);
    // Requests of `type` are recorded at once but answered only after
    // ReleaseAnswers (a slow CMS); later requests on their connection wait behind them.
    void HoldAnswers(const std::string& type);
    void ReleaseAnswers(const std::string& type);

    // Pages of `type` are answered with the fault from now on (see SimPagingFault).
    void SetPagingFault(const std::string& type, const SimPagingFault& fault);

    // Answers a recorded request now, on its connection, with its sequence number.
    bool Reply(const SimRequest& request, const SimMessage& answer);
    // Sends a message to every open connection; returns how many got it.
    int Push(const SimMessage& message, uint32_t sequence = 0);
    // A hostile burst: every message framed back to back and written in one go to
    // every open connection (a peer flooding the client); returns how many got it.
    int PushBurst(const std::vector<SimMessage>& messages);
    // Sends bytes as they stand (broken frames) on one connection.
    bool SendRaw(int connection, const std::string& bytes);
    // Closes every open connection; the listener stays up.
    void DropConnections();

    std::vector<SimRequest> Requests() const;
    std::vector<SimRequest> RequestsOfType(const std::string& type) const;
    void ClearRequests();
    // Waits (real time) until at least `count` requests of that type were recorded.
    bool WaitForRequests(const std::string& type, size_t count, int timeoutMs) const;
    int OpenConnections() const;
    int AcceptedConnections() const;
    // Waits (real time) until at least `count` connections were accepted.
    bool WaitForAccepted(int count, int timeoutMs) const;

private:
    struct Connection;

    void AcceptLoop();
    void ServeConnection(std::shared_ptr<Connection> connection);
    void ReapFinished();
    void HandleRequest(Connection& connection, SimRequest request);
    void WakeHeld();
    bool SendFrame(Connection& connection, uint32_t sequence, const SimMessage& message);
    std::optional<SimMessage> AnswerLogin(const SimRequest& request);
    std::optional<SimMessage> AnswerHeart(const SimRequest& request);

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::map<std::string, Handler> m_handlers;
    std::vector<SimRequest> m_requests;
    std::vector<std::shared_ptr<Connection>> m_connections;
    SimLoginSettings m_login;
    int m_refuseCode = 0;
    std::string m_redirectHost;
    uint16_t m_redirectPort = 0;
    int m_redirectsLeft = 0;
    std::vector<std::string> m_sessions;
    bool m_silent = false;
    std::set<std::string> m_held;
    std::map<std::string, SimPagingFault> m_pagingFaults;
    int m_accepted = 0;
    std::string m_lastError;

    std::string m_address;
    uint16_t m_port = 0;
    int m_listenFd = -1;
    std::atomic<bool> m_stopping{false};
    std::thread m_acceptThread;
};

}  // namespace cmssim
