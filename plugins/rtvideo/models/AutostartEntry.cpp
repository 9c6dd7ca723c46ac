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

// A string value has no escape for the control characters other than
// newline, tab and return: such a program cannot be written into an entry.
bool FitsInEntry(const std::string& program) {
    for (unsigned char c : program)
        if ((c < 0x20 && c != '\n' && c != '\t' && c != '\r') || c == 0x7f) return false;
    return !program.empty();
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

std::string AutostartProgram(const std::string& programFolder) { return programFolder + "ZevoAvoidUAC"; }

AutostartEntry::AutostartEntry(const std::string& program) : AutostartEntry(DefaultAutostartPath(), program) {}

AutostartEntry::AutostartEntry(const std::string& entryPath, const std::string& program)
    : m_path(entryPath), m_program(program) {}

std::string AutostartEntry::ExecLine() const {
    // The argument is always quoted, so spaces and the other reserved
    // characters stand as they are. Inside double quotes '"', '`', '$' and
    // '\' take a backslash; the string value then escapes each backslash once
    // more and writes newline, tab and return as \n, \t and \r. A literal
    // '%' is "%%", or it would read as a field code.
    std::string quoted = "\"";
    for (char c : m_program) {
        switch (c) {
        case '"':
        case '`':
        case '$':
            quoted += std::string("\\\\") + c;
            break;
        case '\\':
            quoted += "\\\\\\\\";
            break;
        case '%':
            quoted += "%%";
            break;
        case '\n':
            quoted += "\\n";
            break;
        case '\t':
            quoted += "\\t";
            break;
        case '\r':
            quoted += "\\r";
            break;
        default:
            quoted += c;
            break;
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
    if (!FitsInEntry(m_program)) return false;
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
