/*
 * Builds and reads length-prefixed frames on a socket. WriteAll and ReadExactly loop because one
 * send or recv may move only part of the bytes, and Read takes the header first to learn how long
 * the body is.
 */
#include "tests/support/cms/SimFrameIo.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>

namespace cmssim {

std::string SimFrameIo::Encode(uint32_t sequence, const std::string& body) {
    uint32_t words[4] = {htonl(kFrameMagic), htonl(sequence), htonl(static_cast<uint32_t>(body.size())), 0};
    std::string bytes(reinterpret_cast<const char*>(words), sizeof words);
    bytes += body;
    return bytes;
}

bool SimFrameIo::WriteAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        // MSG_NOSIGNAL turns a connection closed by the peer into an error return instead of a
        // SIGPIPE, which would end the process by default.
        ssize_t sent = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return false;
        done += static_cast<size_t>(sent);
    }
    return true;
}

bool SimFrameIo::ReadExactly(int fd, char* buffer, size_t length) {
    size_t done = 0;
    while (done < length) {
        ssize_t got = ::recv(fd, buffer + done, length - done, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        done += static_cast<size_t>(got);
    }
    return true;
}

FrameReadResult SimFrameIo::Read(int fd, SimFrame& frame) {
    uint32_t words[4];
    if (!ReadExactly(fd, reinterpret_cast<char*>(words), sizeof words)) return FrameReadResult::Closed;
    uint32_t length = ntohl(words[2]);
    // Checked before the body is allocated, so a bad length can't ask for gigabytes. The body
    // stays unread, so the stream is no longer at a frame boundary afterwards.
    if (ntohl(words[0]) != kFrameMagic || length < 1 || length > kMaxFrameBody) return FrameReadResult::BadHeader;
    frame.sequence = ntohl(words[1]);
    frame.body.assign(length, '\0');
    if (!ReadExactly(fd, frame.body.data(), length)) return FrameReadResult::Closed;
    return FrameReadResult::Frame;
}

}  // namespace cmssim
