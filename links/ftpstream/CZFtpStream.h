#pragma once
// The FTP reader on libcurl. The synchronous way runs on the caller's thread
// over its own connection; the asynchronous way runs on the worker over
// another. The request queue is the only thing both threads touch.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/GuardedCallback.h"
#include "common/TavUnknownImpl.h"
#include "common/ZThreadBase.h"
#include "ftpstream/CurlSession.h"
#include "ftpstream/IZFtpStream.h"
#include "platform/Clock.h"

class CZFtpStream : public TavUnknownImpl<IZFtpStream>, public CZThreadBase {
public:
    explicit CZFtpStream(IClock& clock = SystemClock());

    void Close() override;
    void SetDataCallback(FtpDataCallback callback, void* user) override;
    int Connect(const char* host, int port, const char* user, const char* password, uint32_t timeoutMs) override;
    int Open(const char* host, int port, const char* user, const char* password) override;
    int ReadFile(const char* path, char** buffer, uint32_t* sizeLowHigh) override;
    int RequestFile(const char* path) override;
    uint64_t GetFileSize(const char* path) override;
    void SetReadLimit(uint32_t totalMs, const std::atomic<bool>* cancel) override;
    void FreeBuffer(char* buffer) override;

    void ThreadProc(int index) override;

    // The port of an anonymous Open, and the longest its login may take.
    static constexpr int kDefaultFtpPort = 21;
    static constexpr uint32_t kOpenTimeoutMs = 15000;
    // Largest piece handed to the data callback.
    static constexpr int kPieceBytes = 2048;

protected:
    ~CZFtpStream() override;

private:
    // Whether the caller's flag ends the read under way (under m_syncMutex).
    bool Cancelled() const;
    // Where a session logs in.
    struct Login {
        std::string host;
        int port = 0;
        std::string user;
        std::string password;
        bool passive = true;
    };
    // A session logged in at `login` (no file yet), or null.
    std::unique_ptr<CurlSession> LogIn(const Login& login, uint32_t timeoutMs);
    bool SetFile(CurlSession& session, const Login& login, const std::string& path);
    void CloseConnection();
    // Close without dropping the queued requests.
    void CloseConnections();
    bool TakeNewestRequest(std::string& path);
    void FetchRequested(const std::string& path);
    void Deliver(const char* data, size_t length);
    struct AsyncTarget;

    IClock& m_clock;

    GuardedCallback<FtpDataCallback> m_callback;

    // The asynchronous way: the worker's session and where it logs in.
    Login m_openLogin;
    std::unique_ptr<CurlSession> m_session;
    // Requests, oldest first; served newest first. No bound: callers ask for
    // the few pictures they show, and Close drops what is left.
    std::mutex m_queueMutex;
    std::vector<std::string> m_requests;

    // The synchronous way: the connection, the file GetFileSize found and its
    // size, whether ReadFile has read it, the read time-out, the cap on a
    // whole read and the caller's flag that ends one.
    std::mutex m_syncMutex;
    Login m_connectLogin;
    std::unique_ptr<CurlSession> m_connection;
    std::string m_openPath;
    uint64_t m_fileSize = 0;
    bool m_fileRead = false;
    uint32_t m_readTimeoutMs = 0;
    uint32_t m_readCapMs = 0;
    const std::atomic<bool>* m_cancel = nullptr;
};
