#pragma once
// Follows the mouse from a left-button press until the button is released,
// handing `follow` how far the pointer moved from the press, for windows the
// platform cannot move or size itself (and headless tests). Owned by the
// window; it ends itself on release. Its object name tells what it does.
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <functional>

class QWidget;

class CPointerFollower : public QObject {
public:
    using Follow = std::function<void(QWidget& window, const QPoint& moved)>;

    CPointerFollower(QWidget* window, const QPoint& globalPress, const char* name, Follow follow);

protected:
    bool eventFilter(QObject* target, QEvent* event) override;

private:
    QPointer<QWidget> m_window;
    QPoint m_pressAt;
    Follow m_follow;
};
