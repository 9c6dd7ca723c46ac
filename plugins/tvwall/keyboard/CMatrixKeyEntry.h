#pragma once
// Turns the keyboard's digits and function keys into key sequences: number,
// code, number, code ... sent to the owner when a sending code ends them.
// An entry left 10 s or more after its last digit or sending key starts over.
#include "platform/Clock.h"
#include "plugins/tvwall/keyboard/MatrixKeyCodes.h"
#include "plugins/tvwall/models/MatrixKeyEvent.h"

#include <functional>

class CMatrixKeyEntry {
public:
    // Called with the event code and the record that carries it.
    using Sink = std::function<void(int code, const MatrixKeyEvent& event)>;
    static constexpr uint32_t kExpiryMs = 10000;

    explicit CMatrixKeyEntry(IClock& clock);

    // With no sink nothing is sent and keys clear the entry.
    void SetSink(Sink sink) { m_sink = std::move(sink); }

    // Runs a code table entry; `axes` are the joystick frame's bytes.
    void Run(const MatrixKeyCode& key, const uint8_t axes[3]);
    void AddDigit(int digit);
    // `number` goes with the port error event (its errno).
    void PostKeyEvent(int code, int number = 0, const int axes[3] = nullptr);
    void Clear();

    const MatrixKeyEvent& Entry() const { return m_entry; }

private:
    bool Expired() const;
    void Touch();
    void Append(int code);
    void SendEntry(int code);
    bool Numbered() const;

    IClock& m_clock;
    Sink m_sink;
    MatrixKeyEvent m_entry{};
    MatrixKeyEvent m_joystick{};
    bool m_touched = false;  // lastTick holds a time
};
