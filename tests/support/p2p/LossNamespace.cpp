#include "LossNamespace.h"

#include <sched.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "ChildProcess.h"

namespace {

bool Run(const std::vector<std::string>& argv, const std::string& input, std::string& error) {
    ChildProcess child;
    return child.Start(argv, error) && FinishChild(child, argv, input, error);
}

}  // namespace

bool EnterLossNamespace(std::string& error) {
    if (!RequireProgram("/usr/sbin/ip", "iproute2", error)) return false;
    if (!RequireProgram("/usr/sbin/nft", "nftables", error)) return false;
    if (unshare(CLONE_NEWNET) != 0) {
        error = std::string("unshare(CLONE_NEWNET) failed (") + std::strerror(errno) +
                "): the test needs root (or a user namespace of its own) to make its own network namespace";
        return false;
    }
    // An Ethernet-sized path: TCP, the benchmark's reference, then sends
    // segments as large as a real network allows instead of 64 KiB ones.
    return Run({"/usr/sbin/ip", "link", "set", "lo", "mtu", "1500", "up"}, "", error);
}

std::string InputLossRules(int percent, const std::string& only) {
    std::string rules =
        "table inet zevo_loss\n"
        "delete table inet zevo_loss\n"
        "table inet zevo_loss {\n"
        "  chain input {\n"
        "    type filter hook input priority 0; policy accept;\n";
    if (percent > 0) {
        // numgen compares with constants below its modulus: all is a plain drop.
        std::string chance = percent >= 100 ? "" : "numgen random mod 100 < " + std::to_string(percent) + " ";
        rules += "    " + (only.empty() ? std::string() : only + " ") + chance + "drop\n";
    }
    return rules + "  }\n}\n";
}

bool SetInputLoss(int percent, std::string& error, const std::string& only) {
    return Run({"/usr/sbin/nft", "-f", "-"}, InputLossRules(percent, only), error);
}
