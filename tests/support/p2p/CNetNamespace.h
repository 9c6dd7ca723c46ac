#pragma once
// A network namespace of the test's own without a name: it lives while this
// object holds it (and while sockets made in it are open), so it goes with the
// test even when the test fails or the process dies. Commands run inside it
// (ip, nft) and threads started from inside a CNetNamespaceScope live there.
// Needs root (or NamespaceRights.h's) and iproute2.
#include <string>
#include <vector>

class CNetNamespace {
public:
    CNetNamespace() = default;
    ~CNetNamespace();
    CNetNamespace(const CNetNamespace&) = delete;
    CNetNamespace& operator=(const CNetNamespace&) = delete;

    // Makes the namespace with its loopback up.
    bool Create(std::string& error);
    int Fd() const { return m_fd; }
    // A path iproute2 takes for "netns" (the descriptor as this process holds it).
    std::string Path() const;
    // Runs a program inside the namespace and waits for it; false with its output when it fails.
    bool Run(const std::vector<std::string>& argv, std::string& error, const std::string& input = std::string());

private:
    int m_fd = -1;
};

// Moves the calling thread into a namespace and back to where it was when the scope ends.
class CNetNamespaceScope {
public:
    explicit CNetNamespaceScope(const CNetNamespace& target);
    ~CNetNamespaceScope();
    CNetNamespaceScope(const CNetNamespaceScope&) = delete;
    CNetNamespaceScope& operator=(const CNetNamespaceScope&) = delete;
    bool Entered() const { return m_entered; }

private:
    int m_previous = -1;
    bool m_entered = false;
};
