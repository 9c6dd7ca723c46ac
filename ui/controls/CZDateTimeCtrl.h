#pragma once
// A date-time picker that shows the running local time, refreshed every half
// second, until the user changes its value; then it keeps the user's value.
// Setting the value in code does not stop the clock.
#include <QDateTimeEdit>
#include <QTimer>

class CZDateTimeCtrl : public QDateTimeEdit {
public:
    explicit CZDateTimeCtrl(QWidget* parent = nullptr);

    bool IsClockRunning() const { return m_clockRunning != 0; }
    // Shows the running local time again (after the user changed the value).
    void RestartClock();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void stepBy(int steps) override;

private:
    void ShowLocalTime();
    void StopClockOnUserChange();

    QTimer m_clock;
    int m_clockRunning = 0;
    bool m_userInput = false;
};
