#pragma once
// The application's event filter while a hold is open (internal to this
// library): timer ticks that may change a model are held and handed again,
// as posted calls, once the outermost hold has closed; one per timer however
// often it came meanwhile. A deleteLater that comes due inside a hold is
// asked again afterwards.
#include <QObject>
#include <QPointer>

#include <set>
#include <utility>

class CWaitEventFilter : public QObject {
public:
    // Installs the application's filter (one, a child of the application).
    static void InstallOn(QObject* app);
    static void RemoveFrom(QObject* app);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit CWaitEventFilter(QObject* app);
    static CWaitEventFilter* Of(QObject* app, bool create);
    bool HoldTimer(QObject* receiver, int timerId);

    std::set<std::pair<const QObject*, int>> m_held;
};
