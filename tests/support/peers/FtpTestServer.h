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
    int writeLimit = 0;           // bytes per second of a download, 0 unthrottled
    int stallAfter = 0;           // stop a download for good after this many bytes
    int dripAfter = 0;            // after this many bytes of a download, one byte every 20 ms
    int sizeLessBy = 0;           // a connection's first SIZE answers this many bytes fewer than the file holds
    int sizeAnswer = 0;           // every SIZE answers this many bytes, whatever the file holds
    bool holdFinalReply = false;  // a download's data is sent, its closing 226 reply never
};

class FtpTestServer {
public:
    // False with a reason that names the Debian package when pyftpdlib is missing.
    bool Start(const FtpTestServerOptions& options, std::string& error);
    void Stop() { m_process.Stop(); }
    int Port() const { return m_port; }
    // Waits for the "STALLED" line of a stalling download.
    bool WaitForStall(int timeoutMs);
    // Waits for the next "DRIP" line of a dripping download.
    bool WaitForDrip(int timeoutMs);
    // Waits for the "HELD" line of a download whose closing reply was held back.
    bool WaitForHeldReply(int timeoutMs);

private:
    bool WaitForLine(const char* prefix, int timeoutMs);

    ChildProcess m_process;
    int m_port = 0;
};

// Downloads ftp://127.0.0.1:<port>/<path> with the curl program into `content`.
bool CurlDownload(int port, const std::string& path, const std::string& user, const std::string& password,
                  std::string& content, std::string& error);
