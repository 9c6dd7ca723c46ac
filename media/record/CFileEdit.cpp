/*
 * Stores a recording's frames in one file and their index in another, and finds frames again by
 * walking the index. AppendFrame is the writing side: it stamps each entry with the running byte
 * total as the offset of its data. On the reading side the ".cue" descriptor's own file position
 * doubles as the current entry: the seeks set it, ReadNextEntry steps it on, and the scans only
 * take it as their start. ReadData works from the ".buf" position in the same way, so the two
 * positions have to be advanced in step. The base name must be set before either file is opened.
 */
#include "record/CFileEdit.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "common/LogWrite.h"
#include "platform/FdIo.h"
#include "record/KeyFrameRun.h"

namespace {

constexpr uint64_t kEntry = sizeof(CacheIndexEntry);

}  // namespace

void CFileEdit::SetFileName(const std::string& baseName) { m_baseName = baseName; }

int CFileEdit::OpenBufFile(Disposition disposition) {
    return OpenFile(m_buf, ".buf", disposition,
                    "CFileEdit::OpenFile********************************************************[%d]");
}

int CFileEdit::OpenCueFile(Disposition disposition) {
    return OpenFile(m_cue, ".cue", disposition,
                    "CFileEdit::OpenCueFile********************************************************[%d]");
}

int CFileEdit::OpenFile(UniqueFd& file, const char* extension, Disposition disposition, const char* logText) {
    if (m_baseName.empty()) return 0;
    // CREATE_NEW fails when the file is already there, so an old recording is not overwritten;
    // OPEN_EXISTING fails when it is missing.
    int flags = O_RDWR | O_CLOEXEC | (disposition == CREATE_NEW ? O_CREAT | O_EXCL : 0);
    file.reset(::open((m_baseName + extension).c_str(), flags, 0644));
    if (!file.valid()) {
        LogWrite(logText, errno);
        return 0;
    }
    return 1;
}

int CFileEdit::CloseFiles(int deleteFiles) {
    m_buf.reset();
    m_cue.reset();
    m_total = 0;
    // Unlinking removes only the names: another object that still has the pair open can go on
    // reading through its own handles.
    if (deleteFiles != 0 && !m_baseName.empty()) {
        ::unlink((m_baseName + ".buf").c_str());
        ::unlink((m_baseName + ".cue").c_str());
    }
    return 1;
}

int CFileEdit::AppendFrame(const uint8_t* data, uint32_t length, uint32_t type, uint64_t time, uint32_t frameNumber) {
    // End and gap entries exist in the index alone. They need no open ".buf" and leave the total
    // as it is: with 500 bytes stored, a gap entry gets offset 500 and so does the frame after it.
    const bool hasData = type != kCacheTypeEnd && type != kCacheTypeGap;
    if (hasData) {
        if (!m_buf.valid() || length == 0 || data == nullptr) return 0;
        // Offsets in the index are 32-bit: a cache that would pass 4 GiB takes no more frames.
        if (uint64_t(m_total) + length > 0xFFFFFFFFu) return 0;
        // The data goes in before its index entry, so a reader following the index does not meet
        // an entry whose data has yet to be written.
        if (!WriteFully(m_buf.get(), data, length)) {
            LogWrite("%s[%d]********************************************************[%d]", "CFileEdit::WriteFile", 93,
                     errno);
            return 0;
        }
    }
    if (m_cue.valid()) {
        CacheIndexEntry entry{time, type, frameNumber, m_total, length};
        // A lost index entry leaves the data readable by offset; the total still advances.
        WriteFully(m_cue.get(), reinterpret_cast<const uint8_t*>(&entry), sizeof entry);
    }
    if (hasData) m_total += length;
    return 1;
}

// pread takes an explicit position and leaves the descriptor's own one alone, which is what lets
// the scans look ahead without losing the current entry.
bool CFileEdit::EntryAt(uint64_t position, CacheIndexEntry* entry) const {
    return ::pread(m_cue.get(), entry, kEntry, off_t(position)) == ssize_t(kEntry);
}

uint64_t CFileEdit::CuePosition() const {
    off_t at = ::lseek(m_cue.get(), 0, SEEK_CUR);
    return at < 0 ? 0 : uint64_t(at);
}

uint64_t CFileEdit::CueSize() const {
    struct stat info {};
    return ::fstat(m_cue.get(), &info) == 0 ? uint64_t(info.st_size) : 0;
}

// ".cue" is left on the entry, not behind it, so the next ReadNextEntry returns this entry and
// ReadData then delivers its data.
int CFileEdit::MoveTo(uint64_t cuePosition, const CacheIndexEntry& entry) {
    if (::lseek(m_buf.get(), off_t(entry.offset), SEEK_SET) < 0) return 0;
    if (::lseek(m_cue.get(), off_t(cuePosition), SEEK_SET) < 0) return 0;
    return 1;
}

int CFileEdit::SeekByTime(MoveMethod method, uint64_t time, uint64_t tolerance) {
    if (!m_buf.valid() || !m_cue.valid()) return 0;
    const uint64_t end = CueSize();
    CacheIndexEntry entry{};
    for (uint64_t at = method == FILE_CURRENT ? CuePosition() : 0; at < end && EntryAt(at, &entry); at += kEntry) {
        // Audio and entries without a time cannot be a target. The first entry within the
        // tolerance wins, not the nearest: for time 1000000 and tolerance 100000, an entry at
        // 920000 is taken even if one at 1000000 follows.
        if (entry.type == kCacheTypeAudio || entry.time == 0) continue;
        // The smaller time is subtracted from the larger because the unsigned difference would
        // otherwise wrap to a huge value.
        uint64_t distance = entry.time > time ? entry.time - time : time - entry.time;
        if (distance <= tolerance) return MoveTo(at, entry);
    }
    return 0;
}

int CFileEdit::SeekByOffset(uint32_t offset) {
    if (!m_buf.valid() || !m_cue.valid()) return 0;
    const uint64_t end = CueSize();
    CacheIndexEntry entry{};
    for (uint64_t at = 0; at < end && EntryAt(at, &entry); at += kEntry)
        if (entry.offset >= offset) return MoveTo(at, entry);
    return 0;
}

int CFileEdit::CountFramesToKey() {
    if (!m_cue.valid()) return 0;
    const uint64_t end = CueSize();
    int count = 0;
    CacheIndexEntry entry{};
    for (uint64_t at = CuePosition(); at < end && EntryAt(at, &entry) && entry.size != 0; at += kEntry) {
        if (entry.type == kCacheTypeAudio) continue;
        ++count;
        if (entry.type == kCacheTypeKey) break;
    }
    // A count of 9 is answered with 25, a count of 10 with 10; a position at the end of the index
    // also gives 25.
    return count < 10 ? 25 : count;
}

uint32_t CFileEdit::GetLastType() {
    CacheIndexEntry entry{};
    // 0 is also the stream header's type; ReadLastEntry tells an empty index from one that ends in
    // a header.
    return ReadLastEntry(&entry) != 0 ? entry.type : 0;
}

int CFileEdit::ReadLastEntry(CacheIndexEntry* entry) {
    if (!m_cue.valid() || entry == nullptr) return 0;
    const uint64_t end = CueSize();
    return end >= kEntry && EntryAt(end - kEntry, entry) ? 1 : 0;
}

uint64_t CFileEdit::EstimateFrameInterval() {
    if (!m_cue.valid()) return 0;
    const uint64_t end = CueSize();
    KeyFrameRun run;
    CacheIndexEntry entry{};
    for (uint64_t at = CuePosition(); at < end && EntryAt(at, &entry) && entry.size != 0; at += kEntry) {
        if (entry.type == kCacheTypeAudio) continue;
        // With key frames numbered 100 and 125, times 5000000 and 6000000 and no number missing
        // between them, the run holds 25 frames and gives 40000.
        if (run.Add(entry.frameNumber, entry.type == kCacheTypeKey, entry.time)) break;
    }
    return run.Interval();
}

int CFileEdit::ReadNextEntry(CacheIndexEntry* entry) {
    if (!m_cue.valid() || entry == nullptr) return 0;
    // An entry the writer has only half written yet is left for the next read.
    uint64_t at = CuePosition();
    if (!EntryAt(at, entry)) return 0;
    return ::lseek(m_cue.get(), off_t(at + kEntry), SEEK_SET) < 0 ? 0 : 1;
}

int CFileEdit::ReadData(uint8_t* buffer, uint32_t size) {
    if (!m_buf.valid() || (buffer == nullptr && size != 0)) return 0;
    return ReadFully(m_buf.get(), buffer, size) ? 1 : 0;
}

uint64_t CFileEdit::EntriesAhead() {
    if (!m_cue.valid()) return 0;
    uint64_t end = CueSize(), at = CuePosition();
    // The division rounds down, so an entry still being written is not counted: 60 bytes ahead are
    // 2 entries.
    return end > at ? (end - at) / kEntry : 0;
}
