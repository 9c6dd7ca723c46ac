/*
 * Moves an ordinary user's process into a user namespace and a network namespace, where it holds
 * the capabilities that making further network namespaces takes. The order is fixed: read the ids,
 * unshare, write the id maps, then make the capabilities last through exec.
 * GainNamespaceRightsOrExitStatus turns the outcome into a message and an exit status for main.
 */
#include "NamespaceRights.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

bool WriteFile(const char* path, const std::string& text, std::string& error) {
    const int fd = open(path, O_WRONLY | O_CLOEXEC);
    // The text goes out in a single write, as the kernel takes an id map only whole and only once.
    // A short write counts as failure.
    bool written = fd >= 0 && write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    // Saved before close, which may change errno.
    const int failure = errno;
    if (fd >= 0) close(fd);
    if (!written) error = std::string("cannot write ") + path + " (" + std::strerror(failure) + ")";
    return written;
}

// The capabilities the user namespace gave this thread also pass through
// exec: inheritable and ambient, as unshare --keep-caps does.
bool KeepCapabilitiesAcrossExec(std::string& error) {
    // Version 3 splits the capability sets into two 32-bit words; pid 0 means the calling thread.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
    if (syscall(SYS_capget, &header, data) != 0) {
        error = std::string("capget failed (") + std::strerror(errno) + ")";
        return false;
    }
    // The kernel raises an ambient capability only if it is both permitted and inheritable, so
    // this comes before the prctl loop.
    for (__user_cap_data_struct& word : data) word.inheritable = word.permitted;
    if (syscall(SYS_capset, &header, data) != 0) {
        error = std::string("capset failed (") + std::strerror(errno) + ")";
        return false;
    }
    for (int capability = 0; capability <= CAP_LAST_CAP; ++capability) {
        // Capability 38, for example, is bit 6 of word 1.
        const __u32 bit = 1u << (capability % 32);
        if ((data[capability / 32].permitted & bit) == 0) continue;
        if (prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_RAISE, capability, 0, 0) != 0) {
            error = "cannot keep capability " + std::to_string(capability) + " (" + std::strerror(errno) + ")";
            return false;
        }
    }
    return true;
}

}  // namespace

NamespaceRights GainNamespaceRights(std::string& error) {
    if (geteuid() == 0) return NamespaceRights::kHeld;
    // Read before unshare: inside the new namespace, ids not yet mapped show up as the overflow
    // id.
    const uid_t user = geteuid();
    const gid_t group = getegid();
    // With both flags in one call the kernel makes the user namespace first, so the new network
    // namespace belongs to it and the capabilities apply there.
    if (unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) {
        const int failure = errno;
        error = std::string("unshare(CLONE_NEWUSER | CLONE_NEWNET) failed (") + std::strerror(failure) + ")";
        // EINVAL: the process already runs threads, a fault of the caller.
        if (failure != EPERM && failure != ENOSPC && failure != EUSERS) return NamespaceRights::kFailed;
        // These three errors mean a refusal by policy or a limit on namespaces, which the caller
        // can treat as a reason to skip.
        error = "needs root, or user namespaces for an ordinary user, to make network namespaces: " + error;
        return NamespaceRights::kNotForThisUser;
    }
    // The user keeps its ids inside: files it makes stay its own, and what
    // the tests compare with getuid() holds as outside.
    const bool held =
        WriteFile("/proc/self/setgroups", "deny", error) &&
        WriteFile("/proc/self/uid_map", std::to_string(user) + " " + std::to_string(user) + " 1", error) &&
        WriteFile("/proc/self/gid_map", std::to_string(group) + " " + std::to_string(group) + " 1", error) &&
        KeepCapabilitiesAcrossExec(error);
    return held ? NamespaceRights::kHeld : NamespaceRights::kFailed;
}

int GainNamespaceRightsOrExitStatus() {
    std::string error;
    switch (GainNamespaceRights(error)) {
    case NamespaceRights::kHeld:
        return 0;
    case NamespaceRights::kNotForThisUser:
        std::printf("skipped: %s\n", error.c_str());
        return 77;
    case NamespaceRights::kFailed:
        break;
    }
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
}
