#pragma once
// A small INI file of sections and keys, in place of the Windows profile file:
// "[section]" lines, then "key=value" lines. Sections and keys match without
// regard to ASCII case; lines the file holds otherwise are kept as they are.
// The file is private to the user (0600) and replaced whole on every write.
#include <mutex>
#include <string>
#include <vector>

class ProfileFile {
public:
    explicit ProfileFile(std::string path);

    // The value of `key` in `section`, or `fallback` when there is none.
    std::string GetString(const std::string& section, const std::string& key, const std::string& fallback = "") const;
    int GetInt(const std::string& section, const std::string& key, int fallback) const;
    // Sets a value. False when the file cannot be written, or when the section,
    // key or value holds a line break (or the key "=", the section "]"), which
    // would change the file's structure.
    bool SetString(const std::string& section, const std::string& key, const std::string& value);
    // Removes a key; removing one that is not there succeeds.
    bool DeleteKey(const std::string& section, const std::string& key);

    const std::string& Path() const { return m_path; }

    // A profile above this size is not read (the program's own stays below a
    // kilobyte): reads give their fallbacks, and the next write keeps the file
    // as "<path>.bad" before it writes a new one.
    static constexpr long long kMaxBytes = 1024 * 1024;
    // Whether the file at the path is above kMaxBytes (for the caller's log).
    bool Oversized() const;

private:
    std::vector<std::string> ReadLines() const;
    bool WriteLines(const std::vector<std::string>& lines) const;
    bool Change(const std::string& section, const std::string& key, const std::string* value);

    std::string m_path;
    mutable std::mutex m_mutex;
};

// The user's profile file: profile.ini in UserConfigDir().
std::string DefaultProfilePath();
