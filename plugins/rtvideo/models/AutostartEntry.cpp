#include "plugins/rtvideo/models/AutostartEntry.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* kEntryName = "zevo-client.desktop";

bool MakeFolders(const std::string& folder) {
    for (size_t at = 1; at <= folder.size(); ++at) {
        if (at != folder.size() && folder[at] != '/') continue;
        const std::string part = folder.substr(0, at);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return true;
}

std::string ExecValueOf(const std::string& content) {
    std::istringstream lines(content);
    std::string line;
    while (std::getline(lines, line))
        if (line.rfind("Exec=", 0) == 0) return line.substr(5);
    return std::string();
}

}  // namespace

std::string DefaultAutostartPath() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string base;
    if (config && config[0] == '/') {
        base = config;
    } else {
        const char* home = std::getenv("HOME");
        base = std::string(home ? home : "") + "/.config";
    }
    return base + "/autostart/" + kEntryName;
}

AutostartEntry::AutostartEntry(const std::string& program) : AutostartEntry(DefaultAutostartPath(), program) {}

AutostartEntry::AutostartEntry(const std::string& entryPath, const std::string& program)
    : m_path(entryPath), m_program(program) {}

std::string AutostartEntry::ExecLine() const {
    // Inside double quotes '"', '`', '$' and '\' take a backslash; the
    // string value then escapes each backslash once more.
    std::string quoted = "\"";
    for (char c : m_program) {
        if (c == '"' || c == '`' || c == '$') {
            quoted += "\\\\";
            quoted += c;
        } else if (c == '\\') {
            quoted += "\\\\\\\\";
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

bool AutostartEntry::IsPresent() const {
    std::ifstream file(m_path);
    if (!file) return false;
    std::stringstream content;
    content << file.rdbuf();
    return ExecValueOf(content.str()) == ExecLine();
}

bool AutostartEntry::Write() const {
    const size_t slash = m_path.rfind('/');
    if (slash == std::string::npos || !MakeFolders(m_path.substr(0, slash))) return false;
    const std::string temporary = m_path + ".tmp";
    {
        std::ofstream file(temporary, std::ios::trunc);
        if (!file) return false;
        file << "[Desktop Entry]\n"
             << "Type=Application\n"
             << "Name=Zevo Client\n"
             << "Comment=Video surveillance client\n"
             << "Exec=" << ExecLine() << "\n"
             << "Terminal=false\n"
             << "X-GNOME-Autostart-enabled=true\n";
        if (!file.flush()) {
            std::remove(temporary.c_str());
            return false;
        }
    }
    ::chmod(temporary.c_str(), 0644);
    if (std::rename(temporary.c_str(), m_path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

bool AutostartEntry::Remove() const {
    // An entry that starts another installation is not ours to remove.
    if (!IsPresent()) return true;
    return std::remove(m_path.c_str()) == 0;
}
