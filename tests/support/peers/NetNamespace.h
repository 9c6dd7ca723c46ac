#pragma once
// Moves the calling thread (and so every thread and child it starts later)
// into a network namespace of its own, with the loopback up, multicast on and
// the multicast range routed through it with source 127.0.0.1. Multicast
// tests then see only their own peers, and fixed ports (the FTP default port)
// are free. Needs root (CAP_SYS_ADMIN; an ordinary user gets it from
// GainNamespaceRights) and iproute2; call it on the thread that makes the
// sockets, before the peers start.
#include <string>

bool EnterMulticastNamespace(std::string& error);
