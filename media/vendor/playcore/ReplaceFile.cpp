/*
 * Creates a temporary file beside the target, writes and closes it, then renames it over the
 * target. Staying in one folder keeps both names on one file system, which rename needs to replace
 * the target in one step.
 */
#include "vendor/playcore/ReplaceFile.h"

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include "platform/FdIo.h"
#include "platform/UniqueFd.h"

std::string TemporaryBeside(const std::string& path) {
    if (path.empty()) return {};
    std::string name = path + ".partXXXXXX";
    // mkstemp overwrites the six X's in `name` with the characters it chose.
    UniqueFd fd(::mkstemp(name.data()));
    if (fd.get() < 0) return {};
    return name;
}

bool RenameIntoPlace(const std::string& temporary, const std::string& path) {
    if (std::rename(temporary.c_str(), path.c_str()) == 0) return true;
    std::remove(temporary.c_str());
    return false;
}

bool ReplaceFileWith(const std::string& path, const uint8_t* data, size_t length) {
    std::string temporary = TemporaryBeside(path);
    if (temporary.empty()) return false;
    UniqueFd fd(::open(temporary.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
    bool written = fd.get() >= 0 && WriteFully(fd.get(), data, length);
    // Closed before the rename because a delayed write error may show only on close.
    if (!fd.close() || !written) {
        std::remove(temporary.c_str());
        return false;
    }
    return RenameIntoPlace(temporary, path);
}
