/*
 * Reads and edits an INI file as a list of text lines, with nothing cached between calls.
 * GetString scans a fresh ReadLines result; SetString and DeleteKey both go through Change, which
 * alters one line and hands the whole list to WriteLines. WriteLines fills a temporary file and
 * renames it over the old one. The public reads and changes hold m_mutex, while the private line
 * helpers rely on their caller for it.
 */
#include "platform/ProfileFile.h"

#include "platform/PrivateFile.h"
#include "platform/UserFolders.h"

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string Trim(const std::string& text) {
    size_t begin = text.find_first_not_of(" \t\r");
    if (begin == std::string::npos) return {};
    size_t end = text.find_last_not_of(" \t\r");
    return text.substr(begin, end - begin + 1);
}

bool SameName(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

// The section a "[name]" line opens, or false.
bool SectionOf(const std::string& line, std::string& name) {
    std::string t = Trim(line);
    // The size check keeps a lone "[" from passing as both the opening and the closing bracket.
    if (t.size() < 2 || t.front() != '[' || t.back() != ']') return false;
    // "[ Main ]" is 8 characters, so the inner 6 are taken and trimmed to "Main".
    name = Trim(t.substr(1, t.size() - 2));
    return true;
}

// The key and value of a "key=value" line, or false.
bool EntryOf(const std::string& line, std::string& key, std::string& value) {
    // Only the first "=" splits the line: "a=b=c" gives key "a" and value "b=c".
    size_t equals = line.find('=');
    if (equals == std::string::npos) return false;
    key = Trim(line.substr(0, equals));
    value = Trim(line.substr(equals + 1));
    return !key.empty();
}

bool HasLineBreak(const std::string& text) { return text.find_first_of("\r\n") != std::string::npos; }

}  // namespace

ProfileFile::ProfileFile(std::string path) : m_path(std::move(path)) {}

bool ProfileFile::Oversized() const {
    struct stat info {};
    // A file that is missing or cannot be examined counts as not oversized.
    return stat(m_path.c_str(), &info) == 0 && info.st_size > kMaxBytes;
}

std::vector<std::string> ProfileFile::ReadLines() const {
    std::vector<std::string> lines;
    if (Oversized()) return lines;
    std::ifstream in(m_path);
    std::string line;
    while (std::getline(in, line)) {
        // Drops the carriage return of CRLF files; WriteLines later ends the lines with "\n"
        // alone.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

bool ProfileFile::WriteLines(const std::vector<std::string>& lines) const {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    // The temporary file sits beside the target because rename works only within one file system.
    // The process id keeps two processes from writing to the same one.
    std::string temporary = m_path + ".tmp" + std::to_string(getpid());
    int fd = OpenPrivateFile(temporary.c_str(), PrivateFileMode::Truncate);
    if (fd < 0) return false;
    size_t written = 0;
    while (written < text.size()) {
        ssize_t n = write(fd, text.data() + written, text.size() - written);
        // Stopping early leaves written below the text's size, which the check after the loop
        // turns into a failure.
        if (n <= 0) break;
        written += static_cast<size_t>(n);
    }
    // The data must reach the disk before the rename, or a crash could leave an incomplete file
    // under the real name.
    bool ok = written == text.size() && fsync(fd) == 0;
    // close comes first in the expression so that it runs even when an earlier step failed.
    ok = close(fd) == 0 && ok;
    // rename swaps the file in one step, so a reader sees the old content or the new, never a
    // mixture.
    if (!ok || rename(temporary.c_str(), m_path.c_str()) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

std::string ProfileFile::GetString(const std::string& section, const std::string& key,
                                   const std::string& fallback) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    bool inSection = false;
    for (const std::string& line : ReadLines()) {
        std::string name, entryKey, value;
        // A section header that does not match ends the current section. When a section or key
        // occurs twice, the first matching entry wins.
        if (SectionOf(line, name))
            inSection = SameName(name, section);
        else if (inSection && EntryOf(line, entryKey, value) && SameName(entryKey, key))
            return value;
    }
    return fallback;
}

int ProfileFile::GetInt(const std::string& section, const std::string& key, int fallback) const {
    std::string text = GetString(section, key, "");
    // A key with an empty value is treated like a missing one.
    if (text.empty()) return fallback;
    char* end = nullptr;
    long value = std::strtol(text.c_str(), &end, 10);
    // Leading digits are enough: "12px" gives 12, while "px" leaves end at the start and gives the
    // fallback.
    return end == text.c_str() ? fallback : static_cast<int>(value);
}

bool ProfileFile::SetString(const std::string& section, const std::string& key, const std::string& value) {
    return Change(section, key, &value);
}

bool ProfileFile::DeleteKey(const std::string& section, const std::string& key) {
    return Change(section, key, nullptr);
}

// Replaces, adds or, with a null value, removes one entry.
bool ProfileFile::Change(const std::string& section, const std::string& key, const std::string* value) {
    // EntryOf trims the keys it reads, so a key with outer blanks could be written but not found
    // again.
    if (section.empty() || key.empty() || HasLineBreak(section) || HasLineBreak(key) ||
        section.find(']') != std::string::npos || key.find('=') != std::string::npos || Trim(key) != key ||
        (value != nullptr && HasLineBreak(*value)))
        return false;
    // Held from the read to the write, so two threads using this object cannot lose each other's
    // change. The mutex is not recursive: GetString must not be called from here.
    std::lock_guard<std::mutex> lock(m_mutex);
    // An oversized file is kept for whoever wants to look into it, never rewritten.
    if (Oversized() && rename(m_path.c_str(), (m_path + ".bad").c_str()) != 0) return false;
    std::vector<std::string> lines = ReadLines();
    bool inSection = false;
    bool found = false;
    size_t sectionEnd = 0;  // after the section's last non-empty line
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string name, entryKey, entryValue;
        if (SectionOf(lines[i], name)) {
            inSection = SameName(name, section);
            if (inSection) {
                found = true;
                sectionEnd = i + 1;
            }
            continue;
        }
        if (!inSection) continue;
        if (EntryOf(lines[i], entryKey, entryValue) && SameName(entryKey, key)) {
            if (value == nullptr)
                lines.erase(lines.begin() + static_cast<long>(i));
            else
                lines[i] = key + "=" + *value;
            return WriteLines(lines);
        }
        // Blank lines do not move the mark, so a new key goes above the gap that separates two
        // sections.
        if (!Trim(lines[i]).empty()) sectionEnd = i + 1;
    }
    if (value == nullptr) return true;
    if (!found) {
        lines.push_back("[" + section + "]");
        sectionEnd = lines.size();
    }
    // With "[a]", "x=1", "", "[b]", a new key for "a" finds sectionEnd at 2 and lands right below
    // "x=1".
    lines.insert(lines.begin() + static_cast<long>(sectionEnd), key + "=" + *value);
    return WriteLines(lines);
}

std::string DefaultProfilePath() {
    std::string folder = UserConfigDir();
    // The file name is appended directly, so the folder has to end with "/".
    return folder.empty() ? std::string() : folder + "profile.ini";
}
