#include "platform/ui/OutermostCalls.h"

#include "platform/ui/WaitHold.h"
#include "platform/ui/WindowMessage.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QThread>

namespace {
const char kObjectName[] = "zevoOutermostCalls";
// The application's own exec is loop level 1; tests that stand in for it run at 0.
constexpr int kOutermostLevel = 1;
}  // namespace

COutermostCalls::COutermostCalls(QCoreApplication* app) : QObject(app) {
    setObjectName(kObjectName);
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(app->thread())) {
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &COutermostCalls::OnAboutToBlock);
    }
}

COutermostCalls* COutermostCalls::Of(QCoreApplication* app) {
    auto* calls = app->findChild<COutermostCalls*>(kObjectName, Qt::FindDirectChildrenOnly);
    if (!calls) calls = new COutermostCalls(app);  // owned by the application
    return calls;
}

bool COutermostCalls::Nested() const {
    return IsInsideWait() || m_dispatchDepth > 0 || QThread::currentThread()->loopLevel() > kOutermostLevel;
}

void COutermostCalls::RunOrKeep(std::function<void()> call) {
    if (Nested()) {
        m_kept.push_back(std::move(call));
        return;
    }
    call();
}

void COutermostCalls::OnAboutToBlock() {
    // Also emitted by each nested loop while it waits: only the outermost hands the kept calls on.
    if (m_kept.empty() || Nested()) return;
    std::deque<std::function<void()>> kept;
    kept.swap(m_kept);
    for (auto& call : kept) PostRunOrKeep(std::move(call));
}

bool COutermostCalls::PostRunOrKeep(std::function<void()> call) {
    return PostToUiThread([call = std::move(call)]() mutable {
        if (QCoreApplication* app = QCoreApplication::instance()) Of(app)->RunOrKeep(std::move(call));
    });
}
