/*
 * Drives the tours from a repeating 200 ms timer: each tick polls the runner unless the view is
 * closing. The config and plan dialogs, and the emptying of the tour file, all work on the one
 * path from TourFilePath. Stop ends both the timer and the running tours, and nothing here starts
 * the timer again afterwards.
 */
#include "plugins/rtvideo/view/CLiveTours.h"

#include "common/LogWrite.h"
#include "common/ModulePath.h"
#include "common/StringUtil.h"
#include "controls/CWatchedWindow.h"
#include "platform/Clock.h"
#include "plugins/api/UserRights.h"
#include "plugins/rtvideo/dialogs/CTourCfgDlg.h"
#include "plugins/rtvideo/dialogs/CTourPlanDlg.h"
#include "plugins/rtvideo/models/CTourConfigFile.h"
#include "plugins/rtvideo/models/CTourRunner.h"
#include "plugins/rtvideo/view/CViewTourDialogOwner.h"
#include "plugins/rtvideo/view/CViewTourPlayer.h"
#include "plugins/rtvideo/view/ILiveToursView.h"
#include "plugins/rtvideo/view/LiveRights.h"

namespace {

constexpr int kTourPollMs = 200;

std::string TourFilePath() { return GetModuleDirectory() + "tav/config/cu_tourconfig.xml"; }

}  // namespace

CLiveTours::CLiveTours(ILiveToursView& view)
    : m_view(view),
      m_player(std::make_unique<CViewTourPlayer>(view)),
      m_runner(std::make_unique<CTourRunner>(SystemClock())) {
    m_timer.setInterval(kTourPollMs);
    // The lambda reads m_runner at each tick, so a runner replaced by SetClock is polled from the
    // next tick on.
    QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
        if (!m_view.IsClosing()) m_runner->Poll();
    });
    m_timer.start();
}

CLiveTours::~CLiveTours() = default;

ITourView& CLiveTours::Player() { return *m_player; }

// The old runner is destroyed here, so a reference taken earlier from Runner() must not be used
// afterwards.
void CLiveTours::SetClock(IClock& clock) { m_runner = std::make_unique<CTourRunner>(clock); }

void CLiveTours::Stop() {
    m_timer.stop();
    m_runner->StopAll();
}

void CLiveTours::EmptyTourFile() {
    CTourConfigFile file(TourFilePath());
    file.RemoveEntries(kAllTours, kTourHeaderKey, true);
    if (file.Save() != 1) LogWrite("the tour file could not be emptied");
}

void CLiveTours::OpenConfig() {
    if (!m_view.IsLinkUp()) return;
    // Declared before the dialog so that it is destroyed after it; the dialog refers to its owner.
    CViewTourDialogOwner owner(m_view, *this);
    CWatchedWindow<CTourCfgDlg> dialog(owner, TourFilePath(), m_view.ViewWidget());
    m_view.RunDialog(*dialog);
}

void CLiveTours::OpenPlan() {
    if (!RequireRight(m_view, m_view, kRightLiveView, m_view.ViewWidget())) return;
    CViewTourDialogOwner owner(m_view, *this);
    CWatchedWindow<CTourPlanDlg> dialog(owner, TourFilePath(), m_view.ViewWidget());
    m_view.RunWithoutEscHotKey([&] { m_view.RunDialog(*dialog); });
}
