/*
 * Joins a half-second timer that writes the current time with a flag that is set while user input
 * is handled. Both kinds of change raise dateTimeChanged, but only with the flag set does that
 * signal stop the timer.
 */
#include "controls/CZDateTimeCtrl.h"

#include <QDateTime>

CZDateTimeCtrl::CZDateTimeCtrl(QWidget* parent) : QDateTimeEdit(QDateTime::currentDateTime(), parent) {
    connect(&m_clock, &QTimer::timeout, this, [this] { ShowLocalTime(); });
    connect(this, &QDateTimeEdit::dateTimeChanged, this, [this] { StopClockOnUserChange(); });
    m_clock.start(500);
    m_clockRunning = 1;
}

void CZDateTimeCtrl::RestartClock() {
    if (m_clockRunning) return;
    ShowLocalTime();
    m_clock.start(500);
    m_clockRunning = 1;
}

void CZDateTimeCtrl::ShowLocalTime() { setDateTime(QDateTime::currentDateTime()); }

void CZDateTimeCtrl::StopClockOnUserChange() {
    if (m_userInput && m_clockRunning) {
        m_clock.stop();
        m_clockRunning = 0;
    }
}

// A change is the user's when it happens while a key, the wheel or a step
// arrow is being handled.
void CZDateTimeCtrl::keyPressEvent(QKeyEvent* event) {
    m_userInput = true;
    QDateTimeEdit::keyPressEvent(event);
    m_userInput = false;
}

void CZDateTimeCtrl::wheelEvent(QWheelEvent* event) {
    m_userInput = true;
    QDateTimeEdit::wheelEvent(event);
    m_userInput = false;
}

void CZDateTimeCtrl::stepBy(int steps) {
    // The base's key and wheel handling can call stepBy itself, so the outer mark is put back
    // instead of being cleared.
    const bool nested = m_userInput;
    m_userInput = true;
    QDateTimeEdit::stepBy(steps);
    m_userInput = nested;
}
