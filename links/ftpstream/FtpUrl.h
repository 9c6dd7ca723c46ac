#pragma once
// The URL of a file on an FTP server, built from outside texts. The path is
// percent-encoded (its slashes kept) so that, with libcurl sending the whole
// path in one command, the server gets it exactly as given.
#include <string>

// Whether a text can go into an FTP command: no control characters (a line
// break would end the command and start another).
bool IsSafeFtpText(const std::string& text);

// "ftp://host:port/" + the encoded path. False (and no URL) for a host that
// is not a plain name or address, a port outside 1..65535 or an unsafe path.
bool BuildFtpUrl(const std::string& host, int port, const std::string& path, std::string& url);
