#pragma once
// Where a device is talked to: the host of its media URL. The host is the
// URL's authority (after "//", up to the first '/') without any
// "user:password@" and without the port.
#include <cstddef>
#include <string>

constexpr int kTalkPort = 3322;
constexpr size_t kTalkHostField = 64;

std::string TalkHostOfUrl(const std::string& url);
// Copies the host into a fixed field of `size` bytes, terminated within it.
void CopyTalkHost(char* field, size_t size, const std::string& url);
