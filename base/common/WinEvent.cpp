/*
 * Wraps a platform event that may be absent: without one, Set and Reset do nothing and Wait
 * returns 0 at once instead of sleeping.
 */
#include "common/WinEvent.h"

#include "platform/Event.h"

// Defined here because the header only forward-declares Event, which unique_ptr must see whole to
// delete.
CWinEvent::CWinEvent() = default;
CWinEvent::~CWinEvent() = default;

int CWinEvent::Create(const char* name, int manualReset) {
    m_manualReset = manualReset;
    if (name == nullptr)
        m_event = CreateLocalEvent(manualReset != 0);
    else
        m_event = OpenNamedEvent(name, manualReset != 0);
    return 0;
}

void CWinEvent::Set() {
    if (m_event) m_event->Set();
}

void CWinEvent::Reset() {
    if (m_event) m_event->Reset();
}

int CWinEvent::Wait(uint32_t ms) { return m_event && m_event->Wait(ms) ? 1 : 0; }
