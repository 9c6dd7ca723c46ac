#pragma once
// A file the program keeps (settings, browse windows, favourites) that is there
// but cannot be read is kept as "<path>.bad" before anything is written over it,
// so a damaged file never loses what a person could still recover from it. An
// empty file is no records, not a damaged file.
#include <string>

class CDamagedFileKeeper {
public:
    // After each load of `path`: remembers a file that is there but did not load,
    // and logs why (`reason`).
    void NoteLoad(const std::string& path, bool loaded, const char* reason);
    // Before each write of `path`: moves a remembered damaged file aside once.
    // False (logged) when it could not be moved: the write must not go ahead.
    bool BeforeWrite(const std::string& path);

private:
    bool m_keepDamagedFile = false;
};
