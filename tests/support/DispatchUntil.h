#pragma once
// Waiting in a test while the user-interface thread runs: posted calls, Qt's
// events and timers go on meanwhile.
#include <QCoreApplication>

#include <chrono>
#include <functional>

#include "platform/ui/WindowMessage.h"

// Dispatches the user-interface thread until done() or the seconds have passed.
inline bool DispatchUntil(const std::function<bool()>& done, double seconds = 20) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The last answer is kept: a condition may itself take long to ask.
    bool held = false;
    PumpUntil([&] {
        QCoreApplication::processEvents();
        held = done();
        return held || std::chrono::steady_clock::now() > deadline;
    });
    return held;
}

// One turn of the user-interface thread: Qt's events for up to 20 ms, then the posted calls.
inline void DispatchTurn() {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    DispatchPending();
}
