#pragma once
// socat as a real multicast peer inside the test's own network namespace:
// a receiver joined to a group that copies every datagram to its output, and
// a one-shot sender of one datagram to a group or a unicast address.
#include <string>

#include "ChildProcess.h"

class MulticastReceiver {
public:
    // Starts socat on `port` joined to `group` and waits until the group is joined.
    bool Start(const std::string& group, int port, std::string& error);
    // The next `length` bytes received, within 10 s.
    bool Receive(std::string& bytes, size_t length) { return m_socat.ReadBytes(bytes, length, 10000); }

private:
    ChildProcess m_socat;
};

// Sends `bytes` as one datagram to `address`:`port` (through the loopback for a group).
bool SendDatagram(const std::string& address, int port, const std::string& bytes, std::string& error);

// Whether the namespace's loopback has joined `group` (dotted text).
bool GroupJoined(const std::string& group);
