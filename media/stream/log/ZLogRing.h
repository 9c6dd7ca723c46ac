#pragma once
// The log's ring of text: a buffer with two readable regions (the second one begins
// after a wrap), so every reservation is contiguous. Callers reserve, write and commit
// under the owner's lock; the writer peeks the first region, writes it out without the
// lock and then consumes it. A full ring refuses reservations: text is dropped, nobody waits.
#include <cstddef>
#include <vector>

class ZLogRing {
public:
    static constexpr size_t kMaxReservation = 1024;

    explicit ZLogRing(size_t capacity = 65536) : m_buffer(capacity) {}

    // Contiguous free space of at most kMaxReservation bytes; length 0 when the ring is full.
    char* Reserve(size_t& length);
    // Makes `count` bytes written at the last reservation readable.
    void Commit(const char* reservation, size_t count);
    // The first readable region (null when empty).
    const char* Peek(size_t& length) const;
    // Drops `count` bytes from the front of the first region.
    void Consume(size_t count);
    bool Empty() const { return m_aSize == 0 && m_bSize == 0; }

private:
    std::vector<char> m_buffer;
    size_t m_aStart = 0;  // first region
    size_t m_aSize = 0;
    size_t m_bSize = 0;  // second region, always from the buffer's start
};
