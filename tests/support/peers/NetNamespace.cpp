/*
 * Gives the calling thread a fresh network namespace, then sets up its loopback by running ip as a
 * child process, which inherits that namespace.
 */
#include "NetNamespace.h"

#include <sched.h>

#include <cerrno>
#include <cstring>

#include "ChildProcess.h"

namespace {
bool RunIp(const std::vector<std::string>& arguments, std::string& error) {
    std::vector<std::string> argv = {"/usr/sbin/ip"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    ChildProcess ip;
    if (!ip.Start(argv, error)) return false;
    const int status = ip.Wait(10000);
    if (status == 0) return true;
    error = "ip";
    // The message repeats the whole command, for example "ip link set lo up multicast on failed
    // with status 1".
    for (const std::string& argument : arguments) error += " " + argument;
    error += " failed with status " + std::to_string(status);
    return false;
}
}  // namespace

bool EnterMulticastNamespace(std::string& error) {
    // Checked before unshare, so a missing program leaves the thread in its old namespace.
    if (!RequireProgram("/usr/sbin/ip", "iproute2", error)) return false;
    if (unshare(CLONE_NEWNET) != 0) {
        error = std::string("unshare(CLONE_NEWNET) failed (") + std::strerror(errno) +
                "): the test needs root (or a user namespace of its own) to make its own network namespace";
        return false;
    }
    // A new namespace starts with lo down and no routes. The route can only be added once the link
    // is up, so the order matters, and a failed first command skips the second.
    return RunIp({"link", "set", "lo", "up", "multicast", "on"}, error) &&
           RunIp({"route", "add", "224.0.0.0/4", "dev", "lo", "src", "127.0.0.1"}, error);
}
