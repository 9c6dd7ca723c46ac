/*
 * Lets one thread break another's waits through a flag and a list of wake functions. A Scope sets
 * the thread's current interrupt, which waiting code fetches with OfThisThread and registers on
 * with a Watch.
 */
#include "platform/audio/AudioInterrupt.h"

#include <algorithm>
#include <utility>

namespace {
thread_local CAudioInterrupt* t_current = nullptr;
}

void CAudioInterrupt::Interrupt() {
    // Set before the wakes, so a woken waiter finds it set.
    m_interrupted = true;
    // Held while the wakes run, so a Watch cannot be destroyed under its own call. A wake must
    // therefore not create or drop a Watch on this interrupt.
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const std::function<void()>* wake : m_watchers) (*wake)();
}

void CAudioInterrupt::Reset() { m_interrupted = false; }

CAudioInterrupt::Scope::Scope(CAudioInterrupt& interrupt) : m_previous(t_current) { t_current = &interrupt; }

CAudioInterrupt::Scope::~Scope() { t_current = m_previous; }

CAudioInterrupt* CAudioInterrupt::OfThisThread() { return t_current; }

CAudioInterrupt::Watch::Watch(CAudioInterrupt* interrupt, std::function<void()> wake)
    : m_interrupt(interrupt), m_wake(std::move(wake)) {
    if (m_interrupt == nullptr) return;
    std::lock_guard<std::mutex> lock(m_interrupt->m_mutex);
    m_interrupt->m_watchers.push_back(&m_wake);
}

CAudioInterrupt::Watch::~Watch() {
    if (m_interrupt == nullptr) return;
    std::lock_guard<std::mutex> lock(m_interrupt->m_mutex);
    auto& watchers = m_interrupt->m_watchers;
    watchers.erase(std::remove(watchers.begin(), watchers.end(), &m_wake), watchers.end());
}
