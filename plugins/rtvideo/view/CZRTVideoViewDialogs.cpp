// The live view's modal dialogs of its own: the local settings sheet and the
// two tour dialogs, and the timer that runs the tours.
#include <QTimer>

#include "common/LogWrite.h"
#include "common/ModulePath.h"
#include "common/StringUtil.h"
#include "platform/Clock.h"
#include "plugins/rtvideo/dialogs/CRTPropertySheet.h"
#include "plugins/rtvideo/dialogs/CTourCfgDlg.h"
#include "plugins/rtvideo/dialogs/CTourPlanDlg.h"
#include "plugins/rtvideo/models/AutostartEntry.h"
#include "plugins/rtvideo/models/CTourConfigFile.h"
#include "plugins/rtvideo/models/CTourRunner.h"
#include "plugins/rtvideo/organ/COrganDevDlg.h"
#include "plugins/rtvideo/view/CViewSettingsOwner.h"
#include "plugins/rtvideo/view/CViewTourDialogOwner.h"
#include "plugins/rtvideo/view/CViewTourPlayer.h"
#include "plugins/rtvideo/view/CZRTVideoView.h"

namespace {

// The runner is polled about five times a second, so a tour step can come up to roughly this much
// late.
constexpr int kTourPollMs = 200;

std::string TourFilePath() { return GetModuleDirectory() + "tav/config/cu_tourconfig.xml"; }

}  // namespace

// Must run before TourPlayer is used, which dereferences the player made here. The timer is a
// child of the view and is deleted with it.
void CZRTVideoView::StartTours() {
    m_tourPlayer = std::make_unique<CViewTourPlayer>(*this);
    m_tours = std::make_unique<CTourRunner>(SystemClock());
    m_tourTimer = new QTimer(this);
    m_tourTimer->setInterval(kTourPollMs);
    // The runner is looked up through the member at each tick, so one put in place by SetTourClock
    // is polled without reconnecting the timer.
    QObject::connect(m_tourTimer, &QTimer::timeout, this, [this] {
        if (!m_closing) m_tours->Poll();
    });
    m_tourTimer->start();
}

void CZRTVideoView::EmptyTourFile() {
    CTourConfigFile file(TourFilePath());
    file.RemoveEntries(kAllTours, kTourHeaderKey, true);
    if (file.Save() != 1) LogWrite("the tour file could not be emptied");
}

void CZRTVideoView::StopTours() {
    // The timer stops first, so no further poll follows StopAll. Both checks allow a call before
    // StartTours.
    if (m_tourTimer) m_tourTimer->stop();
    if (m_tours) m_tours->StopAll();
}

ITourView& CZRTVideoView::TourPlayer() { return *m_tourPlayer; }

// Replaces the whole runner, so tours held by the previous one are gone; the player and the timer
// stay.
void CZRTVideoView::SetTourClock(IClock& clock) { m_tours = std::make_unique<CTourRunner>(clock); }

// The view's own dialogs run through here, so a hook can fill in and close a dialog without
// blocking; the caller then gets the result the hook left in it.
int CZRTVideoView::RunDialog(CZDialog& dialog) {
    if (m_dialogHook) {
        m_dialogHook(dialog);
        return dialog.result();
    }
    return dialog.DoModal();
}

void CZRTVideoView::OpenLocalSettings() {
    // Declared before the sheet, so the owner outlives the sheet that refers to it.
    CViewSettingsOwner owner(*this);
    LocalSettingsPlaces places;
    places.program = GetExeDirectory() + "ZevoClient";
    places.autostart = DefaultAutostartPath();
    places.soundFolder = GetModuleDirectory() + "tav/sound/";
    CRTPropertySheet sheet(owner, places, this);
    RunDialog(sheet);
}

void CZRTVideoView::OpenTourConfig() {
    if (!m_linkUp) return;
    CViewTourDialogOwner owner(*this, *m_tourPlayer);
    CTourCfgDlg dialog(owner, TourFilePath(), this);
    RunDialog(dialog);
}

void CZRTVideoView::OpenTourPlan() {
    // The rights are a semicolon-separated list such as "0;5"; without entry 5 the user gets a
    // message and no dialog opens.
    if (!IsInSemicolonList(m_rights, "5")) {
        ShowMessageBox(this, Text("public", "p_right_control"), Text("public", "p_prompt"), 48);
        return;
    }
    CViewTourDialogOwner owner(*this, *m_tourPlayer);
    CTourPlanDlg dialog(owner, TourFilePath(), this);
    RunDialog(dialog);
}
