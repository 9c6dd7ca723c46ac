/*
 * Uses socat processes to receive and send multicast datagrams on the loopback. The receiver's
 * Start returns only when the kernel lists the group as joined, so a test can send right after it.
 * SendDatagram starts a socat for each call and waits for its end.
 */
#include "MulticastPeer.h"

#include "tests/support/PollUntil.h"

#include <arpa/inet.h>

#include <cstdio>
#include <fstream>

namespace {
const char kSocat[] = "/usr/bin/socat";

bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 10000) {
    return PollUntil(condition, timeoutMs, 1);
}
}  // namespace

bool GroupJoined(const std::string& group) {
    in_addr address{};
    if (inet_pton(AF_INET, group.c_str(), &address) != 1) return false;
    char hex[16];
    std::snprintf(hex, sizeof hex, "%08X", address.s_addr);  // as the kernel prints it
    std::ifstream igmp("/proc/net/igmp");
    std::string word;
    while (igmp >> word) {
        if (word == hex) return true;
    }
    return false;
}

bool MulticastReceiver::Start(const std::string& group, int port, std::string& error) {
    if (!RequireProgram(kSocat, "socat", error)) return false;
    const std::string address =
        "UDP4-RECV:" + std::to_string(port) + ",ip-add-membership=" + group + ":127.0.0.1,reuseaddr";
    if (!m_socat.Start({kSocat, "-u", "-b", "65536", address, "STDOUT"}, error)) return false;
    // socat joins some time after it was started; a datagram sent before that would be lost.
    if (!WaitUntil([&] { return GroupJoined(group); })) {
        error = "socat did not join " + group;
        return false;
    }
    return true;
}

bool SendDatagram(const std::string& address, int port, const std::string& bytes, std::string& error) {
    if (!RequireProgram(kSocat, "socat", error)) return false;
    ChildProcess socat;
    const std::string target = "UDP4-DATAGRAM:" + address + ":" + std::to_string(port) + ",ip-multicast-if=127.0.0.1";
    if (!socat.Start({kSocat, "-u", "-b", "65536", "STDIN", target}, error)) return false;
    socat.WriteInput(bytes.data(), bytes.size());
    // The end of input lets socat finish; without it the wait below would time out.
    socat.CloseInput();
    const int status = socat.Wait(10000);
    // Status 0 tells that socat sent without an error, not that anyone received the datagram.
    if (status != 0) {
        error = "socat sending to " + address + " ended with status " + std::to_string(status);
        return false;
    }
    return true;
}
