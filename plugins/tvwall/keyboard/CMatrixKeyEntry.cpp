/*
 * Gathers digits and function codes into one entry and hands a copy to the sink when a sending
 * code ends it. Run chooses the action for a decoded key; AddDigit builds the number at the
 * current position, and PostKeyEvent appends a code behind it or sends the record. Joystick frames
 * travel in a record of their own, so they add nothing to a half-typed entry. Nothing here locks:
 * CMatrixKeyboard holds its lock around the calls.
 */
#include "plugins/tvwall/keyboard/CMatrixKeyEntry.h"

namespace {
bool IsSendingCode(int code) {
    return code == 31 || (code >= 41 && code <= 48) || code == 70 || code == 71 || code == 74;
}

// A joystick byte as an axis: 0x80 is rest, 0 means rest too.
int AxisOf(uint8_t byte) { return byte == 0 ? 0 : static_cast<int>(byte) - 128; }
}  // namespace

CMatrixKeyEntry::CMatrixKeyEntry(IClock& clock) : m_clock(clock) {}

void CMatrixKeyEntry::Clear() {
    m_entry = MatrixKeyEvent{};
    m_touched = false;
}

// Without m_touched, the zero lastTick of a fresh entry would be taken for a real time.
bool CMatrixKeyEntry::Expired() const { return m_touched && TickDiff(m_clock.TickMs(), m_entry.lastTick) >= kExpiryMs; }

void CMatrixKeyEntry::Touch() {
    m_entry.lastTick = m_clock.TickMs();
    m_touched = true;
}

bool CMatrixKeyEntry::Numbered() const {
    // A full entry has no number being typed; the key then clears it below.
    return m_entry.count >= MatrixKeyEvent::kMaxCodes || m_entry.numbers[m_entry.count] > 0;
}

// Raising the count also starts the next number, at numbers[count]. There is no bounds check here,
// so callers must make sure of room first.
void CMatrixKeyEntry::Append(int code) { m_entry.codes[m_entry.count++] = code; }

void CMatrixKeyEntry::SendEntry(int code) {
    // Copied and cleared before the sink runs, so the entry is already empty for the next key.
    const MatrixKeyEvent sent = m_entry;
    Clear();
    m_sink(code, sent);
}

void CMatrixKeyEntry::Run(const MatrixKeyCode& key, const uint8_t axes[3]) {
    switch (key.action) {
    case MatrixKeyAction::None:
        return;
    case MatrixKeyAction::Digit:
        AddDigit(key.value);
        return;
    case MatrixKeyAction::Event:
        PostKeyEvent(key.value);
        return;
    case MatrixKeyAction::EventWhenNumbered:
        if (Numbered()) PostKeyEvent(key.value);
        return;
    case MatrixKeyAction::ClearEntry:
        Clear();
        return;
    case MatrixKeyAction::StoreQuery:
        if (m_sink && m_entry.count < MatrixKeyEvent::kMaxCodes) {
            Append(kMatrixStoredQueryCode);
        } else {
            Clear();
        }
        return;
    case MatrixKeyAction::Joystick: {
        // A byte of 128 gives 0, 255 gives 127 and 1 gives -127.
        const int values[3] = {AxisOf(axes[0]), AxisOf(axes[1]), AxisOf(axes[2])};
        PostKeyEvent(kMatrixJoystickEvent, 0, values);
        return;
    }
    }
}

void CMatrixKeyEntry::AddDigit(int digit) {
    if (m_entry.count >= MatrixKeyEvent::kMaxCodes) {
        Clear();
        return;
    }
    if (Expired()) Clear();
    Touch();
    // The number keeps the last three digits typed.
    int32_t& number = m_entry.numbers[m_entry.count];
    // Typing 1, 2, 3, 4 goes from 123 to 1230, is cut to 230 and ends as 234.
    number *= 10;
    if (number >= 999) number %= 1000;
    number += digit;
}

void CMatrixKeyEntry::PostKeyEvent(int code, int number, const int axes[3]) {
    // A port error is reported even over a full entry, which it clears anyway.
    const bool full = m_entry.count >= MatrixKeyEvent::kMaxCodes && code != kMatrixPortErrorEvent;
    if (!m_sink || full) {
        Clear();
        return;
    }
    if (IsSendingCode(code)) {
        if (Expired()) Clear();
        Touch();
        Append(code);
        SendEntry(code);
    } else if (code == 72) {
        // The first 72 is just stored; a second as the next code sends the entry. Digits typed
        // between them go into numbers and do not part the pair.
        Append(code);
        if (m_entry.count >= 2 && m_entry.codes[m_entry.count - 2] == 72) SendEntry(code);
    } else if (code == kMatrixJoystickEvent) {
        m_joystick = MatrixKeyEvent{};
        m_joystick.codes[0] = code;
        m_joystick.count = 1;
        if (axes) {
            m_joystick.x = axes[0];
            m_joystick.y = axes[1];
            m_joystick.z = axes[2];
        }
        m_sink(code, m_joystick);
    } else if (code == kMatrixPortErrorEvent) {
        Clear();
        // The error number sits where a typed number would, ahead of its code, so the receiver
        // finds it at index 0.
        m_entry.numbers[0] = number;
        Append(code);
        SendEntry(code);
    } else {
        Append(code);
    }
}
