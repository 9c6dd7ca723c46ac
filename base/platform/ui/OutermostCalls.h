#pragma once
// The calls that wait for the outermost event loop (internal to this
// library, see OutermostLoop.h). User-interface thread only: a call whose
// turn came inside a nested loop is kept here, and posted again when the
// event loop is about to wait for events outside every nested loop.
#include <QObject>

#include <deque>
#include <functional>

class QCoreApplication;

class COutermostCalls : public QObject {
public:
    // The application's one (a child of it, so kept calls go with it).
    static COutermostCalls* Of(QCoreApplication* app);

    // Posts the call to the user-interface thread, where it runs or is kept.
    static bool PostRunOrKeep(std::function<void()> call);

    bool Nested() const;
    // Runs the call now when no nested loop is on the stack, else keeps it.
    void RunOrKeep(std::function<void()> call);

    // DispatchPending runs posted calls from inside the code that calls it.
    void EnterDispatch() { ++m_dispatchDepth; }
    void LeaveDispatch() { --m_dispatchDepth; }

private:
    explicit COutermostCalls(QCoreApplication* app);
    void OnAboutToBlock();

    std::deque<std::function<void()>> m_kept;
    int m_dispatchDepth = 0;
};
