#pragma once
// Names of the views' snapshots and recordings:
// "<folder>/<yyyymmddhhmmss>_<IMG|REC>_<channel, 2 digits>[.<extension>]".
// A stem already given out or found on disk gets "_<n>", so two snapshots of
// one window within one second never overwrite each other (the adapters write
// them later, on their own threads), nor does a BMP snapshot meet the BMP
// file that a JPEG snapshot of the same stem passes through.
#include <ctime>
#include <functional>
#include <set>
#include <string>

class CMediaFileNamer {
public:
    using Exists = std::function<bool(const std::string& path)>;
    explicit CMediaFileNamer(Exists exists = nullptr);

    // `extension` empty: a recording's name, to which the adapter adds its own.
    // Recordings are checked against the adapters' extensions.
    std::string Next(const std::string& folder, const std::tm& local, const char* tag, int channel,
                     const std::string& extension);

private:
    bool Taken(const std::string& stem, const std::string& extension) const;

    Exists m_exists;
    std::set<std::string> m_given;  // stems given out within m_second
    std::string m_second;
};
