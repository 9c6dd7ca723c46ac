/*
 * Accepts TCP clients on an IPv4 address and answers their framed requests from a table of
 * handlers, recording each request first. An accept thread gives each connection its own thread,
 * which reads and parses one frame at a time and passes it to HandleRequest to be recorded, held
 * if asked, and answered. One mutex guards the tables, records and connection list, and its
 * condition variable wakes those waiting on requests, connections or held answers. Each connection
 * has its own mutex for writes; the two are not held together, so a slow peer does not block the
 * rest.
 */
#include "tests/support/cms/CmsSimulator.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "tests/support/cms/SimFrameIo.h"

namespace cmssim {

// Shared by the connection list, its own thread and senders that copied the list. The descriptor
// is closed only when the last of them lets go, so its number cannot be reused under a running
// read or write.
struct CmsSimulator::Connection {
    int id = 0;
    int fd = -1;
    std::mutex writeMutex;
    // `open` falls as soon as the connection is shut, perhaps while its thread is still in a
    // handler; `finished` rises at the thread's end, so joining it then takes no long wait.
    std::atomic<bool> open{true};
    std::atomic<bool> finished{false};
    std::thread thread;

    ~Connection() {
        if (thread.joinable()) {
            // A thread cannot join itself: join would throw, and from a destructor that ends the
            // process.
            if (thread.get_id() == std::this_thread::get_id()) {
                thread.detach();
            } else {
                thread.join();
            }
        }
        if (fd >= 0) ::close(fd);
    }
    // Wakes a read blocked on the socket but leaves the descriptor to the destructor. The exchange
    // lets one caller through, so repeated calls do nothing.
    void Shut() {
        if (open.exchange(false)) ::shutdown(fd, SHUT_RDWR);
    }
};

CmsSimulator::CmsSimulator() {
    m_handlers["ClientUserLogin"] = [](CmsSimulator& sim, const SimRequest& request) {
        return sim.AnswerLogin(request);
    };
    m_handlers["CuHeart"] = [](CmsSimulator& sim, const SimRequest& request) { return sim.AnswerHeart(request); };
}

// The threads use this object's members, so they must have ended before those are destroyed.
CmsSimulator::~CmsSimulator() { Stop(); }

bool CmsSimulator::Start(uint16_t port, const std::string& address) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lastError = std::string("socket: ") + std::strerror(errno);
        return false;
    }
    // Lets a fixed port be bound again while connections of an earlier run linger in TIME_WAIT.
    int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(port);
    if (::inet_pton(AF_INET, address.c_str(), &local.sin_addr) != 1 ||
        ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 || ::listen(fd, 16) != 0) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lastError = "cannot listen on " + address + ":" + std::to_string(port) + ": " + std::strerror(errno);
        ::close(fd);
        return false;
    }
    // bind does not write the chosen port into `local`, so after Start(0) it has to be read back
    // for Port() to give clients a usable number.
    socklen_t length = sizeof local;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length);
    m_address = address;
    m_port = ntohs(local.sin_port);
    m_listenFd = fd;
    // Cleared before the thread starts; after an earlier Stop the loop would otherwise end at
    // once.
    m_stopping = false;
    m_acceptThread = std::thread([this] { AcceptLoop(); });
    return true;
}

// Returns at once when nothing is listening, so a second call, or the destructor after a Stop,
// does nothing. Records, handlers and counts stay.
void CmsSimulator::Stop() {
    if (m_listenFd < 0) return;
    m_stopping = true;
    // Joined before the list is taken below, so no connection can be added after the swap and be
    // left running.
    if (m_acceptThread.joinable()) m_acceptThread.join();
    ::close(m_listenFd);
    m_listenFd = -1;
    std::vector<std::shared_ptr<Connection>> connections;
    {
        // The list is taken out rather than walked under the lock: the connection threads need
        // m_mutex to finish, and joining them while holding it would deadlock.
        std::lock_guard<std::mutex> lock(m_mutex);
        connections.swap(m_connections);
    }
    for (auto& connection : connections) connection->Shut();
    WakeHeld();
    for (auto& connection : connections) {
        if (connection->thread.joinable()) connection->thread.join();
    }
}

std::string CmsSimulator::LastError() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lastError;
}

void CmsSimulator::AcceptLoop() {
    while (!m_stopping) {
        // The 50 ms limit lets the loop notice m_stopping without a client connecting, and gives
        // idle rounds a chance to clear ended connections.
        pollfd waiting{m_listenFd, POLLIN, 0};
        if (::poll(&waiting, 1, 50) <= 0) {
            ReapFinished();
            continue;
        }
        int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        // Small frames go out at once instead of waiting to be gathered with later ones.
        int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        auto connection = std::make_shared<Connection>();
        connection->fd = fd;
        {
            // Numbered and listed before its thread starts, so a handler for the very first
            // request already finds the connection through Reply or Push.
            std::lock_guard<std::mutex> lock(m_mutex);
            connection->id = ++m_accepted;
            m_connections.push_back(connection);
        }
        connection->thread = std::thread([this, connection] { ServeConnection(connection); });
        m_changed.notify_all();
        ReapFinished();
    }
}

void CmsSimulator::ReapFinished() {
    std::vector<std::shared_ptr<Connection>> finished;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto it = m_connections.begin(); it != m_connections.end();) {
            if ((*it)->finished) {
                finished.push_back(*it);
                it = m_connections.erase(it);
            } else {
                ++it;
            }
        }
    }
    // The last reference goes here or in the thread itself; either joins outside the lock.
    for (auto& connection : finished) {
        if (connection->thread.joinable()) connection->thread.join();
    }
}

// Handles one request to its end before reading the next, which keeps answers in request order. A
// failed read, a closed peer or Shut ends the loop.
void CmsSimulator::ServeConnection(std::shared_ptr<Connection> connection) {
    SimFrame frame;
    while (connection->open && SimFrameIo::Read(connection->fd, frame) == FrameReadResult::Frame) {
        std::optional<SimMessage> message = SimMessage::Parse(frame.body);
        if (!message) break;  // a body that is not a message ends the connection, as a CMS would
        SimRequest request;
        request.connection = connection->id;
        request.sequence = frame.sequence;
        request.message = std::move(*message);
        request.body = std::move(frame.body);
        HandleRequest(*connection, std::move(request));
    }
    connection->Shut();
    connection->finished = true;
    m_changed.notify_all();
}

// Takes the request by value because a paging fault may alter it. Handler, fault and silence are
// copied under the lock on arrival, so replacing a handler or fault does not affect a request
// already being held.
void CmsSimulator::HandleRequest(Connection& connection, SimRequest request) {
    Handler handler;
    bool silent;
    std::optional<SimPagingFault> fault;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Recorded before anything changes it, so tests see the startRow the client really sent.
        m_requests.push_back(request);
        auto found = m_handlers.find(request.message.Type());
        if (found != m_handlers.end()) handler = found->second;
        auto faulty = m_pagingFaults.find(request.message.Type());
        if (faulty != m_pagingFaults.end()) fault = faulty->second;
        silent = m_silent;
    }
    m_changed.notify_all();
    if (silent || !handler) return;
    {
        // A stop or a closed connection also ends the wait; the handler then still runs, but
        // SendFrame sends nothing on a closed connection.
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [&] { return m_stopping || !connection.open || !m_held.count(request.message.Type()); });
    }
    // A request for startRow 200 reaches the handler as 0, so the client gets the first page
    // again. A request without the field is left alone.
    if (fault && fault->ignoreStartRow && request.message.Field("startRow")) request.message.SetField("startRow", "0");
    // Runs without m_mutex, since handlers may call the simulator's own methods, which lock it.
    std::optional<SimMessage> answer = handler(*this, request);
    if (!answer) return;
    // Overwrites the handler's count: announce 500 reports 500 rows however many the answer holds,
    // 0 reports none, and -1 keeps the true figure.
    if (fault && fault->announce >= 0) answer->SetField(fault->countField, std::to_string(fault->announce));
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_silent) return;  // silenced while the handler ran
    }
    SendFrame(connection, request.sequence, *answer);
}

// The connection's thread and a test's pushes may write at the same moment; writeMutex keeps their
// frames from mixing on the wire.
bool CmsSimulator::SendFrame(Connection& connection, uint32_t sequence, const SimMessage& message) {
    std::string bytes = SimFrameIo::Encode(sequence, message.Print());
    std::lock_guard<std::mutex> lock(connection.writeMutex);
    if (!connection.open) return false;
    return SimFrameIo::WriteAll(connection.fd, bytes);
}

void CmsSimulator::SetHandler(const std::string& type, Handler handler) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_handlers[type] = std::move(handler);
}

// Replaces an earlier fault of the type; a default-constructed one changes nothing in the answers
// and so switches the fault off.
void CmsSimulator::SetPagingFault(const std::string& type, const SimPagingFault& fault) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pagingFaults[type] = fault;
}

void CmsSimulator::RemoveHandler(const std::string& type) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_handlers.erase(type);
}

void CmsSimulator::SetAnswer(const std::string& type, const SimMessage& answer) {
    SetHandler(type, [answer](CmsSimulator&, const SimRequest&) { return std::optional<SimMessage>(answer); });
}

SimMessage CmsSimulator::MakeAnswer(const SimRequest& request, int resultCode) {
    SimMessage answer(request.message.Type() + "Response");
    answer.Add("resultCode", resultCode);
    return answer;
}

// Replaces the user list too, dropping users added earlier with AddUser.
void CmsSimulator::SetLoginSettings(const SimLoginSettings& settings) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_login = settings;
}

SimLoginSettings CmsSimulator::LoginSettings() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_login;
}

void CmsSimulator::AddUser(const SimUser& user) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_login.users.push_back(user);
}

void CmsSimulator::RefuseLogin(int resultCode) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_refuseCode = resultCode;
}

void CmsSimulator::RedirectLogin(const std::string& host, uint16_t port, int times) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_redirectHost = host;
    m_redirectPort = port;
    m_redirectsLeft = times;
}

std::vector<std::string> CmsSimulator::IssuedSessions() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_sessions;
}

// Refusal is tested first, then redirection, then the password, so a refused login uses up no
// redirect. Holds m_mutex throughout; MakeAnswer is static and takes no lock.
std::optional<SimMessage> CmsSimulator::AnswerLogin(const SimRequest& request) {
    std::lock_guard<std::mutex> lock(m_mutex);
    SimMessage answer = MakeAnswer(request, 0);
    auto addVersions = [&] {
        answer.Add("cuMinVersion", m_login.cuMinVersion);
        answer.Add("cmsVersion", m_login.cmsVersion);
    };
    if (m_refuseCode != 0) {
        answer.SetField("resultCode", std::to_string(m_refuseCode));
        addVersions();
        return answer;
    }
    if (m_redirectsLeft != 0) {
        // With 2 left, two logins are redirected and the third is served here; a negative count is
        // never lowered, so it redirects without end.
        if (m_redirectsLeft > 0) --m_redirectsLeft;
        answer.Add("cmsType", 1);
        answer.Add("cssIP", m_redirectHost);
        answer.Add("cssPort", m_redirectPort);
        addVersions();
        return answer;
    }
    std::string name = request.message.Field("username").value_or("");
    std::string password = request.message.Field("password").value_or("");
    uint32_t permissions = 0xFFFFFFFFu;
    int32_t moduleSets = -1;
    // With no users set up, every name and password is accepted with all permission bits.
    // Otherwise both must match, and of duplicate entries the last one counts.
    if (!m_login.users.empty()) {
        const SimUser* match = nullptr;
        for (const SimUser& user : m_login.users) {
            if (user.name == name && user.password == password) match = &user;
        }
        if (!match) {
            answer.SetField("resultCode", std::to_string(m_login.badPasswordCode));
            return answer;
        }
        permissions = match->permissions;
        moduleSets = match->moduleSets;
    }
    // The list only grows, so ids do not repeat: the third login on port 5000 gets "sim5000-3".
    std::string session = "sim" + std::to_string(m_port) + "-" + std::to_string(m_sessions.size() + 1);
    m_sessions.push_back(session);
    answer.Add("cmsType", m_login.cmsType);
    answer.Add("sessionId", session);
    answer.Add("domainId", m_login.domainId);
    answer.Add("domainName", m_login.domainName);
    answer.Add("rootAreaId", m_login.rootAreaId);
    answer.Add("rootAreaName", m_login.rootAreaName);
    // Widened from unsigned, so all bits set is 4294967295 and not -1.
    answer.Add("usrPermissions", static_cast<long long>(permissions));
    answer.Add("moduleSets", moduleSets);
    addVersions();
    return answer;
}

std::optional<SimMessage> CmsSimulator::AnswerHeart(const SimRequest& request) {
    SimMessage answer = MakeAnswer(request, 0);
    std::time_t now = std::time(nullptr);
    std::tm parts{};
    ::gmtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
    answer.Add("serverTime", text);
    return answer;
}

void CmsSimulator::SetSilent(bool silent) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_silent = silent;
}

void CmsSimulator::HoldAnswers(const std::string& type) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_held.insert(type);
}

// Frees every waiting request of the type on all connections, and later ones are no longer held.
void CmsSimulator::ReleaseAnswers(const std::string& type) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_held.erase(type);
    }
    m_changed.notify_all();
}

// False when the connection has ended and left the list, or when the write fails.
bool CmsSimulator::Reply(const SimRequest& request, const SimMessage& answer) {
    std::shared_ptr<Connection> target;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto& connection : m_connections) {
            if (connection->id == request.connection) target = connection;
        }
    }
    return target && SendFrame(*target, request.sequence, answer);
}

int CmsSimulator::Push(const SimMessage& message, uint32_t sequence) {
    std::vector<std::shared_ptr<Connection>> connections;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        connections = m_connections;
    }
    int sent = 0;
    for (auto& connection : connections) {
        if (SendFrame(*connection, sequence, message)) ++sent;
    }
    return sent;
}

int CmsSimulator::PushBurst(const std::vector<SimMessage>& messages) {
    std::string bytes;
    for (const SimMessage& message : messages) bytes += SimFrameIo::Encode(0, message.Print());
    std::vector<std::shared_ptr<Connection>> connections;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        connections = m_connections;
    }
    int sent = 0;
    for (auto& connection : connections) {
        // Held for the whole burst, so no answer can slip in between its frames.
        std::lock_guard<std::mutex> lock(connection->writeMutex);
        if (connection->open && SimFrameIo::WriteAll(connection->fd, bytes)) ++sent;
    }
    return sent;
}

bool CmsSimulator::SendRaw(int connectionId, const std::string& bytes) {
    std::shared_ptr<Connection> target;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto& connection : m_connections) {
            if (connection->id == connectionId) target = connection;
        }
    }
    if (!target) return false;
    std::lock_guard<std::mutex> lock(target->writeMutex);
    return target->open && SimFrameIo::WriteAll(target->fd, bytes);
}

// Ended connections stay listed until the accept thread reaps them, but OpenConnections stops
// counting them at once.
void CmsSimulator::DropConnections() {
    std::vector<std::shared_ptr<Connection>> connections;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        connections = m_connections;
    }
    for (auto& connection : connections) connection->Shut();
    WakeHeld();
}

// `open` and m_stopping change without m_mutex. A waiter holds it from its test until it sleeps,
// so passing through the lock puts the notify after that gap.
void CmsSimulator::WakeHeld() {
    // Taken once after the flags changed, so no held answer misses the wake-up.
    { std::lock_guard<std::mutex> lock(m_mutex); }
    m_changed.notify_all();
}

std::vector<SimRequest> CmsSimulator::Requests() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

std::vector<SimRequest> CmsSimulator::RequestsOfType(const std::string& type) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<SimRequest> found;
    for (const SimRequest& request : m_requests) {
        if (request.message.Type() == type) found.push_back(request);
    }
    return found;
}

// WaitForRequests counts from zero again; issued sessions and the accepted count are kept.
void CmsSimulator::ClearRequests() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_requests.clear();
}

// Counts what is recorded now, including requests from before the call; returns false if the time
// runs out first.
bool CmsSimulator::WaitForRequests(const std::string& type, size_t count, int timeoutMs) const {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        size_t seen = 0;
        for (const SimRequest& request : m_requests) {
            if (request.message.Type() == type) ++seen;
        }
        return seen >= count;
    });
}

int CmsSimulator::OpenConnections() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    int open = 0;
    for (const auto& connection : m_connections) {
        if (connection->open) ++open;
    }
    return open;
}

int CmsSimulator::AcceptedConnections() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_accepted;
}

// Counts connections ever accepted, closed ones included, so after a reconnect the caller waits
// for 2, not 1.
bool CmsSimulator::WaitForAccepted(int count, int timeoutMs) const {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_accepted >= count; });
}

}  // namespace cmssim
