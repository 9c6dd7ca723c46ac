/*
 * Reads files from an FTP server through libcurl, in two ways that do not share a connection.
 * Connect, GetFileSize and ReadFile work on the caller's thread over m_connection, guarded by
 * m_syncMutex, and return a whole file in a buffer. Open starts a worker that takes paths queued
 * by RequestFile and passes their bytes to the data callback over m_session, which has no lock and
 * may therefore be replaced only while the worker is stopped. Both ways log in through LogIn,
 * prepare each transfer with SetFile and limit its duration with a CTransferBound.
 */
#include "ftpstream/CZFtpStream.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

#include "common/DebugPrintf.h"
#include "common/LogWrite.h"
#include "common/StringUtil.h"
#include "ftpstream/FtpUrl.h"
#include "ftpstream/TransferBound.h"

namespace {
// What a download into the caller's buffer keeps track of.
struct BufferTarget {
    char* data;
    uint64_t size;
    // Never exceeds size, so the subtraction in WriteIntoBuffer cannot wrap around.
    uint64_t received;
    bool overflow;  // the server sent more than the size it reported
    CTransferBound* bound;
};

// libcurl's write callback; the element size it passes is always 1, so count is in bytes.
// Returning less than count makes libcurl abort the transfer. With a size of 10, 8 bytes received
// and 5 arriving, 2 are copied, overflow is set and 2 is returned.
size_t WriteIntoBuffer(char* bytes, size_t, size_t count, void* user) {
    auto* target = static_cast<BufferTarget*>(user);
    const uint64_t room = target->size - target->received;
    const size_t taken = static_cast<size_t>(std::min<uint64_t>(room, count));
    std::memcpy(target->data + target->received, bytes, taken);
    target->received += taken;
    target->bound->Arrived(target->received);
    if (taken < count) target->overflow = true;  // stops the transfer: the buffer is full
    return taken;
}

size_t DiscardBody(char*, size_t, size_t count, void*) { return count; }

// The longest libcurl waits for a reply (whole seconds, at least one) and for
// the whole transfer; 0 for its defaults.
void LimitCurlWaits(CURL* easy, uint32_t replyMs, uint64_t wholeMs) {
    // Rounded up, so 1500 ms become 2 seconds. Rounding down would turn 500 ms into 0, which means
    // libcurl's default and not a short wait.
    const long replySeconds = replyMs == 0 ? 0 : static_cast<long>(std::max<uint32_t>(1, (replyMs + 999) / 1000));
    curl_easy_setopt(easy, CURLOPT_SERVER_RESPONSE_TIMEOUT, replySeconds);
    // Capped because long has only 32 bits on some platforms, Windows among them.
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(std::min<uint64_t>(wholeMs, LONG_MAX)));
}
}  // namespace

// What the worker's download keeps track of.
struct CZFtpStream::AsyncTarget {
    CZFtpStream* stream;
    CTransferBound bound;
    uint64_t delivered;
};

CZFtpStream::CZFtpStream(IClock& clock) : CZThreadBase(1, "ZFtpStream"), m_clock(clock) {}

// Stops the worker while the members it uses still exist.
CZFtpStream::~CZFtpStream() { Close(); }

void CZFtpStream::SetDataCallback(FtpDataCallback callback, void* user) { m_callback.Set(callback, user); }

// Logs in by requesting the server's root without a body and returns the session, whose connection
// later transfers can reuse. The result is null if the account texts are refused, the URL cannot
// be built, or the login fails or exceeds timeoutMs.
std::unique_ptr<CurlSession> CZFtpStream::LogIn(const Login& login, uint32_t timeoutMs) {
    if (!IsSafeFtpText(login.user) || !IsSafeFtpText(login.password)) return nullptr;
    auto session = std::make_unique<CurlSession>();
    if (!session->Valid() || !SetFile(*session, login, "")) return nullptr;
    CURL* easy = session->Easy();
    // Has to follow SetFile, which switches the body on again.
    curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &DiscardBody);
    const uint32_t start = m_clock.TickMs();
    const CURLcode result = session->Run([&] { return TickDiff(m_clock.TickMs(), start) <= timeoutMs; });
    if (result != CURLE_OK) return nullptr;
    return session;
}

// Points the session at `path` on the login's server, with the login's
// account and mode; every transfer is byte for byte.
bool CZFtpStream::SetFile(CurlSession& session, const Login& login, const std::string& path) {
    std::string url;
    if (!BuildFtpUrl(login.host, login.port, path, url)) return false;
    CURL* easy = session.Easy();
    // libcurl copies string options, so the local url may go out of scope.
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "ftp");
    // The asterisk rules out a proxy for any host, including one named in the environment.
    curl_easy_setopt(easy, CURLOPT_NOPROXY, "*");
    // Keeps libcurl from using signals for its timeouts, which does not go together with several
    // threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_TRANSFERTEXT, 0L);
    // The whole path in one command, as the caller gave it.
    curl_easy_setopt(easy, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_NOCWD));
    // Null makes libcurl log in anonymously and also clears an account set earlier on this
    // session.
    if (login.user.empty()) {
        curl_easy_setopt(easy, CURLOPT_USERNAME, nullptr);
        curl_easy_setopt(easy, CURLOPT_PASSWORD, nullptr);
    } else {
        curl_easy_setopt(easy, CURLOPT_USERNAME, login.user.c_str());
        curl_easy_setopt(easy, CURLOPT_PASSWORD, login.password.c_str());
    }
    // Active mode: the server connects back to the address of the control connection.
    curl_easy_setopt(easy, CURLOPT_FTPPORT, login.passive ? nullptr : "-");
    curl_easy_setopt(easy, CURLOPT_NOBODY, 0L);
    return true;
}

// The caller must hold m_syncMutex. Clearing the size makes the next ReadFile ask for it again.
void CZFtpStream::CloseConnection() {
    m_connection.reset();
    m_openPath.clear();
    m_fileSize = 0;
    m_fileRead = false;
}

int CZFtpStream::Connect(const char* host, int port, const char* user, const char* password, uint32_t timeoutMs) {
    std::lock_guard<std::mutex> lock(m_syncMutex);
    CloseConnection();
    // Kept because the later GetFileSize and ReadFile use the same limit.
    m_readTimeoutMs = timeoutMs;
    m_connectLogin = {TextOrEmpty(host), port, TextOrEmpty(user), TextOrEmpty(password), true};
    m_connection = LogIn(m_connectLogin, timeoutMs);
    if (m_connection == nullptr) {
        DebugPrintf("connect ftp server error");
        return -1;
    }
    return 0;
}

// Asks for the size with a request that has no body, and on success remembers path and size for
// ReadFile. A result of 0 stands for a failure as well as for an empty file.
uint64_t CZFtpStream::GetFileSize(const char* path) {
    std::lock_guard<std::mutex> lock(m_syncMutex);
    if (m_connection == nullptr || !SetFile(*m_connection, m_connectLogin, TextOrEmpty(path))) return 0;
    CURL* easy = m_connection->Easy();
    curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &DiscardBody);
    const uint32_t start = m_clock.TickMs();
    const CURLcode result =
        m_connection->Run([&] { return !Cancelled() && TickDiff(m_clock.TickMs(), start) <= m_readTimeoutMs; });
    curl_off_t size = -1;
    if (result != CURLE_OK || curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &size) != CURLE_OK ||
        size <= 0) {
        return 0;
    }
    m_openPath = TextOrEmpty(path);
    m_fileSize = static_cast<uint64_t>(size);
    // A newly asked size permits one more ReadFile.
    m_fileRead = false;
    return m_fileSize;
}

// Fetches the whole file into a new buffer, which the caller gives back through FreeBuffer. `path`
// counts only if no size is known yet; otherwise the file last given to GetFileSize is read. On
// failure *buffer stays null.
int CZFtpStream::ReadFile(const char* path, char** buffer, uint32_t* sizeLowHigh) {
    if (buffer == nullptr || sizeLowHigh == nullptr) return -1;
    *buffer = nullptr;
    bool known = false;
    {
        // Held only for this look, because GetFileSize takes the same mutex and would hang. The
        // connection may be closed before the lock is taken again, hence the second check below.
        std::lock_guard<std::mutex> lock(m_syncMutex);
        known = m_fileSize != 0;
    }
    if (!known && GetFileSize(path) == 0) return -1;

    std::lock_guard<std::mutex> lock(m_syncMutex);
    if (m_connection == nullptr || m_fileSize == 0) return -1;
    // The size is split into its low and high half, so 5 GiB (0x140000000) gives 0x40000000 and 1.
    // Both are filled in even if the file then proves too large.
    sizeLowHigh[0] = static_cast<uint32_t>(m_fileSize);
    sizeLowHigh[1] = static_cast<uint32_t>(m_fileSize >> 32);
    if (m_fileSize > kMaxFtpFileBytes) {
        LogWrite("ftp file %s on %s:%d is %llu bytes: files above %llu bytes are not read", m_openPath.c_str(),
                 m_connectLogin.host.c_str(), m_connectLogin.port, static_cast<unsigned long long>(m_fileSize),
                 static_cast<unsigned long long>(kMaxFtpFileBytes));
        DebugPrintf("ftp file too large: %llu bytes", static_cast<unsigned long long>(m_fileSize));
        return -1;
    }
    if (m_fileRead) {
        LogWrite("ftp file %s was read already: connect again for the next file", m_openPath.c_str());
        return -1;
    }
    // Set before the transfer, so a failed attempt counts as the one read too.
    m_fileRead = true;
    // One byte more than the file, all zeroed, so the data is followed by a zero byte. nothrow
    // turns a lack of memory into the -1 below.
    std::unique_ptr<char[]> data(new (std::nothrow) char[m_fileSize + 1]());
    if (data == nullptr || !SetFile(*m_connection, m_connectLogin, m_openPath)) return -1;

    CTransferBound bound(m_clock, m_readTimeoutMs);
    bound.SetExpectedSize(m_fileSize);
    bound.SetTotalCap(m_readCapMs);
    BufferTarget target{data.get(), m_fileSize, 0, false, &bound};
    CURL* easy = m_connection->Easy();
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WriteIntoBuffer);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &target);
    // libcurl waits for the closing reply inside one call, a minute by itself:
    // its own time limits bound those waits too.
    LimitCurlWaits(easy, m_readTimeoutMs, bound.AllowedMs());
    // libcurl would stop at the size the server reported and drop the rest
    // unseen: every byte is counted here, so more than that size is an error.
    curl_easy_setopt(easy, CURLOPT_IGNORE_CONTENT_LENGTH, 1L);
    const char* exceeded = nullptr;
    const CURLcode result = m_connection->Run([&] {
        exceeded = Cancelled() ? "ended by the caller" : bound.Exceeded();
        return exceeded == nullptr;
    });
    // The session outlives this call but target does not, so the pointer is taken back; the next
    // two lines restore the defaults for later requests.
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, nullptr);
    curl_easy_setopt(easy, CURLOPT_IGNORE_CONTENT_LENGTH, 0L);
    LimitCurlWaits(easy, 0, 0);
    // Asked before the overflow and the curl result, because giving up also ends the transfer with
    // a curl error and the log should name the real reason.
    if (exceeded != nullptr) {
        DebugPrintf("read ftp file timeout");
        LogWrite("ftp file %s on %s:%d: given up after %llu of %llu bytes: %s", m_openPath.c_str(),
                 m_connectLogin.host.c_str(), m_connectLogin.port, static_cast<unsigned long long>(target.received),
                 static_cast<unsigned long long>(m_fileSize), exceeded);
        return -1;
    }
    if (target.overflow) {
        // The file changed since its size was asked: what fits would be a cut file.
        LogWrite("ftp file %s on %s:%d is longer than the %llu bytes SIZE reported: not read", m_openPath.c_str(),
                 m_connectLogin.host.c_str(), m_connectLogin.port, static_cast<unsigned long long>(m_fileSize));
        return -1;
    }
    // Both are needed: all bytes may have arrived although the server's closing reply reports a
    // failure.
    const bool whole = target.received == m_fileSize && result == CURLE_OK;
    if (!whole) {
        LogWrite("ftp file %s on %s:%d: the transfer ended after %llu of %llu bytes (%s)", m_openPath.c_str(),
                 m_connectLogin.host.c_str(), m_connectLogin.port, static_cast<unsigned long long>(target.received),
                 static_cast<unsigned long long>(m_fileSize), curl_easy_strerror(result));
        return -1;
    }
    *buffer = data.release();
    return 0;
}

// Releases with delete[] what ReadFile allocated with new[], inside this library, so that both use
// the same heap.
void CZFtpStream::FreeBuffer(char* buffer) { delete[] buffer; }

// Waits for a running ReadFile, as that holds the mutex. The flag is kept as a pointer and must
// outlive the reads; setting it needs no lock, so another thread can end a read in progress.
void CZFtpStream::SetReadLimit(uint32_t totalMs, const std::atomic<bool>* cancel) {
    std::lock_guard<std::mutex> lock(m_syncMutex);
    m_readCapMs = totalMs;
    m_cancel = cancel;
}

bool CZFtpStream::Cancelled() const { return m_cancel != nullptr && m_cancel->load(); }

// Only if both user and password are non-empty are the account and the given port used, in passive
// mode. Otherwise the login is anonymous and active on kDefaultFtpPort, and the port argument is
// ignored.
int CZFtpStream::Open(const char* host, int port, const char* user, const char* password) {
    // Requests queued before Open are kept: they are what the worker serves first.
    CloseConnections();
    const bool withAccount = user != nullptr && *user != '\0' && password != nullptr && *password != '\0';
    if (withAccount) {
        m_openLogin = {TextOrEmpty(host), port, user, password, true};
    } else {
        m_openLogin = {TextOrEmpty(host), kDefaultFtpPort, "", "", false};
    }
    m_session = LogIn(m_openLogin, kOpenTimeoutMs);
    if (m_session == nullptr) {
        DebugPrintf("CZFtpStream------open exception");
        return -1;
    }
    return Start();
}

int CZFtpStream::RequestFile(const char* path) {
    std::lock_guard<std::mutex> lock(m_queueMutex);
    m_requests.push_back(TextOrEmpty(path));
    return 0;
}

// Takes the last path queued: with A, B and C waiting, C goes first and A last.
bool CZFtpStream::TakeNewestRequest(std::string& path) {
    std::lock_guard<std::mutex> lock(m_queueMutex);
    if (m_requests.empty()) return false;
    path = std::move(m_requests.back());
    m_requests.pop_back();
    return true;
}

// Fetches at most one file per round, so a stop request is seen between files.
void CZFtpStream::ThreadProc(int) {
    while (WaitForStop(10) == 0) {
        std::string path;
        if (TakeNewestRequest(path)) FetchRequested(path);
    }
}

// Splits a block into pieces of at most kPieceBytes; twice that size plus one byte makes three
// calls. The callback is fetched once, so all pieces of a block go to the same receiver.
void CZFtpStream::Deliver(const char* data, size_t length) {
    const auto target = m_callback.Get();
    if (target.callback == nullptr) return;
    for (size_t done = 0; done < length;) {
        const size_t piece = std::min<size_t>(length - done, kPieceBytes);
        target.callback(data + done, static_cast<int>(piece), target.user);
        done += piece;
    }
}

// Streams one file to the callback as it arrives. A failure is only logged: pieces already
// delivered are not taken back, and the callback is not told.
void CZFtpStream::FetchRequested(const std::string& path) {
    if (m_session == nullptr || !SetFile(*m_session, m_openLogin, path)) {
        DebugPrintf("CZFtpStream------get file exception");
        return;
    }
    CURL* easy = m_session->Easy();
    AsyncTarget target{this, CTransferBound(m_clock, kOpenTimeoutMs), 0};
    // The plus sign turns the lambda into a plain function pointer, which a variadic function such
    // as curl_easy_setopt needs.
    curl_easy_setopt(
        easy, CURLOPT_WRITEFUNCTION, +[](char* bytes, size_t, size_t count, void* user) -> size_t {
            auto* target = static_cast<AsyncTarget*>(user);
            target->stream->Deliver(bytes, count);
            target->delivered += count;
            target->bound.Arrived(target->delivered);
            return count;
        });
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &target);
    LimitCurlWaits(easy, kOpenTimeoutMs, 0);
    const char* exceeded = nullptr;
    const CURLcode result = m_session->Run([&] {
        curl_off_t size = -1;  // known once the server answered SIZE
        if (curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &size) == CURLE_OK && size > 0)
            target.bound.SetExpectedSize(static_cast<uint64_t>(size));
        exceeded = target.bound.Exceeded();
        // Also ends the transfer on a stop request, so that Stop does not have to wait for the
        // rest of the file.
        return exceeded == nullptr && WaitForStop(0) == 0;
    });
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, nullptr);
    if (exceeded != nullptr) {
        LogWrite("ftp file %s on %s:%d: given up after %llu bytes: %s", path.c_str(), m_openLogin.host.c_str(),
                 m_openLogin.port, static_cast<unsigned long long>(target.delivered), exceeded);
    }
    if (result != CURLE_OK) DebugPrintf("CZFtpStream------get file exception");
}

void CZFtpStream::CloseConnections() {
    {
        std::lock_guard<std::mutex> lock(m_syncMutex);
        CloseConnection();
    }
    // The worker uses m_session without a lock, so it has to be stopped before the session is
    // destroyed.
    Stop();
    m_session.reset();
}

// Drops the waiting requests too, which Open must not do and therefore calls CloseConnections
// directly.
void CZFtpStream::Close() {
    CloseConnections();
    std::lock_guard<std::mutex> lock(m_queueMutex);
    m_requests.clear();
}

ZEVO_EXTERN_C IZFtpStream* ZCreateFtpStream() {
    if (!StartCurl()) {
        LogWrite("the network library could not be started: FTP files cannot be read");
        return nullptr;
    }
    return new CZFtpStream();
}
