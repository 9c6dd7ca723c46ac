#pragma once
// Starts and stops our pyftpdlib test server (ftp_test_server.py) for a test,
// on 127.0.0.1, serving one folder read-only.
#include <string>

#include "ChildProcess.h"

struct FtpTestServerOptions {
    std::string root;  // the folder served
    int port = 0;      // 0: a free port the system picks
    std::string user;  // empty: no user account
    std::string password;
    bool anonymous = false;
    int writeLimit = 0;  // bytes per second of a download, 0 unthrottled
    int stallAfter = 0;  // stop a download for good after this many bytes
};

class FtpTestServer {
public:
    // False with a reason that names the Debian package when pyftpdlib is missing.
    bool Start(const FtpTestServerOptions& options, std::string& error);
    void Stop() { m_process.Stop(); }
    int Port() const { return m_port; }
    // Waits for the "STALLED" line of a stalling download.
    bool WaitForStall(int timeoutMs);

private:
    ChildProcess m_process;
    int m_port = 0;
};

// Downloads ftp://127.0.0.1:<port>/<path> with the curl program into `content`.
bool CurlDownload(int port, const std::string& path, const std::string& user, const std::string& password,
                  std::string& content, std::string& error);
