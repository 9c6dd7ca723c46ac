#pragma once
// One recording's playback cache: a pair of files with one base name. ".buf"
// holds the frame data back to back, ".cue" one 24-byte CacheIndexEntry per
// write. A playback session holds two objects on the same pair, one writing
// (stream thread) and one reading (play loop), each with its own handles; the
// object itself takes no lock. Index scans read one entry at a time and leave
// the ".cue" position as it was unless they say otherwise.
#include <cstdint>
#include <string>

#include "common/ZevoExport.h"
#include "platform/UniqueFd.h"
#include "record/CacheIndexEntry.h"

class ZEVO_EXPORT CFileEdit {
public:
    enum Disposition { CREATE_NEW = 1, OPEN_EXISTING = 3 };
    enum MoveMethod { FILE_BEGIN = 0, FILE_CURRENT = 1 };

    CFileEdit() = default;
    virtual ~CFileEdit() = default;
    CFileEdit(const CFileEdit&) = delete;
    CFileEdit& operator=(const CFileEdit&) = delete;

    // The full path of the pair without extension.
    void SetFileName(const std::string& baseName);
    const std::string& FileName() const { return m_baseName; }
    // 1 when the base name + ".buf" (".cue") is open, else 0 (logged).
    int OpenBufFile(Disposition disposition);
    int OpenCueFile(Disposition disposition);
    bool CueOpen() const { return m_cue.valid(); }
    // Closes both files and resets the total; with `deleteFiles` also deletes them.
    int CloseFiles(int deleteFiles);

    // Appends the data to ".buf" (none for types 15 and 255) and its index entry. 1 / 0.
    int AppendFrame(const uint8_t* data, uint32_t length, uint32_t type, uint64_t time, uint32_t frameNumber);
    // Moves both files to the first video entry whose time lies within
    // `tolerance` of `time`, scanning from the start or the current entry. 1 / 0.
    int SeekByTime(MoveMethod method, uint64_t time, uint64_t tolerance);
    // Moves both files to the first entry whose data lies at or after `offset`. 1 / 0.
    int SeekByOffset(uint32_t offset);
    // Video entries from the current one up to and with the next key frame; 25 when below 10.
    int CountFramesToKey();
    // Type of the last index entry, 0 when there is none.
    uint32_t GetLastType();
    int ReadLastEntry(CacheIndexEntry* entry);
    // Average frame interval (µs) of the first complete key-frame interval ahead; 0 when none.
    uint64_t EstimateFrameInterval();

    // The play loop's reads: the next index entry (advancing), the data at the ".buf" position.
    int ReadNextEntry(CacheIndexEntry* entry);
    int ReadData(uint8_t* buffer, uint32_t size);
    // Index entries between the current position and the end.
    uint64_t EntriesAhead();

private:
    int OpenFile(UniqueFd& file, const char* extension, Disposition disposition, const char* logText);
    // The entry at `position` of ".cue"; false at the end or on a short read.
    bool EntryAt(uint64_t position, CacheIndexEntry* entry) const;
    uint64_t CuePosition() const;
    uint64_t CueSize() const;
    // Points ".buf" at the entry's data and ".cue" at the entry itself.
    int MoveTo(uint64_t cuePosition, const CacheIndexEntry& entry);

    std::string m_baseName;
    UniqueFd m_buf;
    UniqueFd m_cue;
    uint32_t m_total = 0;  // bytes written to ".buf": the offset of the next frame
};
