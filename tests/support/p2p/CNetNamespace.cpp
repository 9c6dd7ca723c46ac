/*
 * Creates unnamed network namespaces and runs programs or code inside them. Create keeps the
 * namespace alive through an open descriptor; CNetNamespaceScope switches the calling thread into
 * it and back, and Run uses such a scope to start a child there.
 */
#include "CNetNamespace.h"

#include "ChildProcess.h"

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

CNetNamespace::~CNetNamespace() {
    if (m_fd >= 0) close(m_fd);
}

bool CNetNamespace::Create(std::string& error) {
    if (!RequireProgram("/usr/sbin/ip", "iproute2", error)) return false;
    // A short-lived thread makes the namespace, so the caller's thread stays where it is.
    int made = -1;
    int failure = 0;
    std::thread maker([&] {
        if (unshare(CLONE_NEWNET) != 0) {
            // errno is per thread, so it must be copied before this thread ends.
            failure = errno;
            return;
        }
        // The descriptor keeps the namespace once the thread is gone. /proc/self would name the
        // main thread's namespace instead.
        made = open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
        if (made < 0) failure = errno;
    });
    maker.join();
    if (made < 0) {
        error = std::string("cannot make a network namespace (") + std::strerror(failure) +
                "): the test needs root or a user namespace of its own";
        return false;
    }
    m_fd = made;
    // A new namespace starts with its loopback down.
    return Run({"/usr/sbin/ip", "link", "set", "lo", "up"}, error);
}

// Uses the process number, not /proc/self, because another program opens the path and would look
// among its own descriptors.
std::string CNetNamespace::Path() const { return "/proc/" + std::to_string(getpid()) + "/fd/" + std::to_string(m_fd); }

bool CNetNamespace::Run(const std::vector<std::string>& argv, std::string& error, const std::string& input) {
    ChildProcess child;
    {
        CNetNamespaceScope inside(*this);
        if (!inside.Entered()) {
            error = "cannot enter the network namespace";
            return false;
        }
        if (!child.Start(argv, error)) return false;  // the child is made inside
    }
    // The child stays in the namespace, so the caller's thread can already be back while it waits.
    return FinishChild(child, argv, input, error);
}

CNetNamespaceScope::CNetNamespaceScope(const CNetNamespace& target) {
    m_previous = open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    m_entered = m_previous >= 0 && target.Fd() >= 0 && setns(target.Fd(), CLONE_NEWNET) == 0;
}

CNetNamespaceScope::~CNetNamespaceScope() {
    if (m_previous < 0) return;
    if (m_entered) setns(m_previous, CLONE_NEWNET);
    close(m_previous);
}
