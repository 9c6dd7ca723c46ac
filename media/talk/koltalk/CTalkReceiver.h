#pragma once
// What arrives on a talk connection, cut into the answer and then frames. It
// asks for exactly the bytes still missing of the current answer, header or
// payload (never more), so the socket is read without copying. Device input:
// every length and magic is checked before it is used.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "talk/koltalk/TalkWire.h"

class CTalkReceiver {
public:
    explicit CTalkReceiver(TalkMode mode);

    enum class Event {
        More,      // waiting for more bytes
        Accepted,  // the answer accepted the talk
        Frame,     // a whole frame is in Frame()
        Failed     // the connection must end; Note() says why
    };

    // Where the next received bytes go, and how many are still missing.
    uint8_t* Space() { return m_buffer.data() + m_fill; }
    size_t Missing() const { return m_want - m_fill; }
    // Takes `count` bytes received into Space() (count <= Missing()).
    Event Commit(size_t count);

    // The last complete frame: header in host order, then `length` bytes; valid
    // until the next Commit.
    const uint8_t* Frame() const { return m_buffer.data(); }
    // The log line of the last Commit ("" when there is none).
    const std::string& Note() const { return m_note; }
    bool Talking() const { return m_phase != Phase::Answer; }

private:
    enum class Phase { Answer, Header, Payload };
    Event CheckAnswer();
    Event CheckHeader();
    void StartHeader();

    TalkMode m_mode;
    Phase m_phase = Phase::Answer;
    std::vector<uint8_t> m_buffer;
    size_t m_fill = 0;
    size_t m_want = 0;
    std::string m_note;
};
