#pragma once
// A network namespace of the test's own with datagrams and segments dropped at
// random on their way in: nftables' "numgen random mod 100 < N drop" on the
// input hook. The calling thread (and every thread and child it starts later)
// moves in; the namespace goes when the process ends. Needs root (or
// NamespaceRights.h's), iproute2 and nftables.
#include <string>

// Moves the calling thread into a fresh namespace with the loopback up (MTU 1500).
bool EnterLossNamespace(std::string& error);
// Replaces the loss rule of the current namespace: `percent` of 100 dropped (0:
// none); with `only` (an nftables match) just of the packets it matches.
bool SetInputLoss(int percent, std::string& error, const std::string& only = std::string());
// The nftables script that replaces the loss rule (what SetInputLoss loads).
std::string InputLossRules(int percent, const std::string& only = std::string());
