#pragma once
// The name a local socket is bound or reached by, for a path of any length:
// the path itself when it fits a socket address (107 bytes), else the same
// file reached through an open descriptor of its folder
// ("/proc/self/fd/<n>/<file>"), so a long home folder still works and the
// socket stays in its private folder. The name is valid while this object lives.
#include <string>

class CLocalSocketName {
public:
    static constexpr size_t kMaxPathBytes = 107;  // sockaddr_un's sun_path less its terminator

    explicit CLocalSocketName(const std::string& path);
    ~CLocalSocketName();
    CLocalSocketName(const CLocalSocketName&) = delete;
    CLocalSocketName& operator=(const CLocalSocketName&) = delete;

    // "" when the path is empty or its folder cannot be opened.
    const std::string& Name() const { return m_name; }

private:
    int m_folder = -1;
    std::string m_name;
};
