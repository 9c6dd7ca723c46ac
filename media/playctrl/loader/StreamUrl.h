#pragma once
// The host part of a media URL: "scheme://[user:password@]host[:port]/path".
#include <string>

// The port of the URL's host part, or -1 when it has none greater than 0.
// Credentials before an '@' are skipped.
int GetUrlPort(const std::string& url);

// The URL with its host and port replaced by `hostPort`, credentials and path
// kept; the URL unchanged when it has no "//".
std::string ReplaceUrlHost(const std::string& url, const std::string& hostPort);
