#pragma once
// Gives an ordinary user what root has over network namespaces: the process
// moves into a user namespace of its own, keeps its user and group ids, and
// holds the capabilities over every namespace it makes from then on; the
// programs it starts (ip, nft, the peers) keep them too. It also moves into a
// network namespace of its own (only its loopback, down): a thread that
// visited one of its namespaces could not go back to the machine's network,
// which belongs to root. Root needs none of it and stays where it is.
//
// Call it while the process runs one thread only (a threaded process cannot
// enter a user namespace), before the first namespace is made.
#include <string>

enum class NamespaceRights {
    kHeld,            // root, or an ordinary user now in a user namespace of its own
    kNotForThisUser,  // this machine gives ordinary users no user namespaces
    kFailed,          // a fault of the caller or the machine (error says which)
};

NamespaceRights GainNamespaceRights(std::string& error);

// For a program's main, before its first thread: 0 when the rights are held;
// otherwise it prints why and gives the exit status to end with: 77 (skipped)
// where this user cannot have them, 1 on a fault.
int GainNamespaceRightsOrExitStatus();
