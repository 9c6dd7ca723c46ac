#pragma once
// For readers that take a path: puts the fuzz input into a file of this
// process's own temporary folder (removed when the process ends) and returns
// its path.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

class FuzzInputFolder {
public:
    FuzzInputFolder() {
        char pattern[] = "/tmp/zevo-fuzz-XXXXXX";
        if (mkdtemp(pattern) == nullptr) std::abort();
        m_path = std::string(pattern) + "/";
    }
    ~FuzzInputFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

inline std::string WriteFuzzInputFile(const char* name, const uint8_t* data, size_t size) {
    static const FuzzInputFolder folder;
    const std::string path = folder.Path() + name;
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path;
}
