/*
 * Runs the Python FTP server script as a child process and follows it through the lines it prints.
 * Start turns the options into arguments and waits for a "PORT" line, which tells the port. The
 * later waits read on in the same output for the line that marks an event. CurlDownload is
 * independent of the class and fetches a file from any FTP port on the loopback.
 */
#include "FtpTestServer.h"

#include <cstdlib>
#include <cstring>

namespace {
const char kPython[] = "/usr/bin/python3";  // Debian's own: python3-pyftpdlib lives there
}

bool FtpTestServer::Start(const FtpTestServerOptions& options, std::string& error) {
    if (!RequireProgram(kPython, "python3 (with python3-pyftpdlib)", error)) return false;
    std::vector<std::string> argv = {kPython, FTP_TEST_SERVER_SCRIPT, "--root=" + options.root,
                                     "--port=" + std::to_string(options.port)};
    // Without a user the password is not passed on either.
    if (!options.user.empty()) {
        argv.push_back("--user=" + options.user);
        argv.push_back("--password=" + options.password);
    }
    if (options.anonymous) argv.push_back("--anonymous");
    // A limit left at 0 adds no argument.
    if (options.writeLimit > 0) argv.push_back("--write-limit=" + std::to_string(options.writeLimit));
    if (options.stallAfter > 0) argv.push_back("--stall-after=" + std::to_string(options.stallAfter));
    if (options.dripAfter > 0) argv.push_back("--drip-after=" + std::to_string(options.dripAfter));
    if (options.sizeLessBy > 0) argv.push_back("--size-less-by=" + std::to_string(options.sizeLessBy));
    if (options.sizeAnswer > 0) argv.push_back("--size-answer=" + std::to_string(options.sizeAnswer));
    if (options.holdFinalReply) argv.push_back("--hold-final-reply");
    if (!m_process.Start(argv, error)) return false;
    std::string line;
    // The server's first line decides: "PORT 2121" gives port 2121 from offset 5. This also covers
    // options.port 0, where the number is known only to the server. After a time-out the line is
    // empty and the general message below is used.
    if (!m_process.ReadLine(line, 30000) || line.compare(0, 5, "PORT ") != 0) {
        m_process.Stop();
        error = line.compare(0, 7, "MISSING") == 0
                    ? "pyftpdlib is missing: install the Debian package python3-pyftpdlib"
                    : "the FTP test server did not start (\"" + line + "\"); it needs python3-pyftpdlib";
        return false;
    }
    m_port = std::atoi(line.c_str() + 5);
    return m_port > 0;
}

// Lines with another prefix are read and dropped, so a later wait cannot find them: wait for
// events in the order they are printed. The time-out starts anew for each line.
bool FtpTestServer::WaitForLine(const char* prefix, int timeoutMs) {
    const size_t length = std::strlen(prefix);
    std::string line;
    while (m_process.ReadLine(line, timeoutMs)) {
        if (line.compare(0, length, prefix) == 0) return true;
    }
    return false;
}

bool FtpTestServer::WaitForStall(int timeoutMs) { return WaitForLine("STALLED", timeoutMs); }

bool FtpTestServer::WaitForDrip(int timeoutMs) { return WaitForLine("DRIP", timeoutMs); }

bool FtpTestServer::WaitForHeldReply(int timeoutMs) { return WaitForLine("HELD", timeoutMs); }

bool CurlDownload(int port, const std::string& path, const std::string& user, const std::string& password,
                  std::string& content, std::string& error) {
    if (!RequireProgram("/usr/bin/curl", "curl", error)) return false;
    // No progress display, but errors still go to standard error, which is not piped, so they do
    // not mix with the content.
    std::vector<std::string> argv = {"/usr/bin/curl", "--silent", "--show-error", "--max-time", "60"};
    if (!user.empty()) {
        argv.push_back("--user");
        argv.push_back(user + ":" + password);
    }
    argv.push_back("ftp://127.0.0.1:" + std::to_string(port) + "/" + path);
    ChildProcess curl;
    if (!curl.Start(argv, error)) return false;
    // Reads before waiting: curl would block on a full pipe with a larger file and never end.
    if (!curl.ReadToEnd(content, 60000)) {
        error = "curl did not finish within 60 s";
        return false;
    }
    // After a failed transfer, content still holds the part that arrived.
    const int status = curl.Wait(60000);
    if (status != 0) {
        error = "curl exited with status " + std::to_string(status);
        return false;
    }
    return true;
}
