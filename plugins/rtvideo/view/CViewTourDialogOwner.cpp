/*
 * Answers the tour dialogs by passing their calls on: the tour player and runner come from
 * CLiveTours, while the selected window, tooltips, command channel, session and root area come
 * from the live view. None of these answers is kept, so a dialog gets the view's state at the time
 * of the call. The language object is the one thing held here, from constructor to destructor.
 */
#include "plugins/rtvideo/view/CViewTourDialogOwner.h"

#include "common/StringUtil.h"
#include "language/IZLanguage.h"
#include "plugins/rtvideo/view/CLiveTours.h"
#include "plugins/rtvideo/view/ILiveToursView.h"

CViewTourDialogOwner::CViewTourDialogOwner(ILiveToursView& view, CLiveTours& tours)
    : m_view(view), m_tours(tours), m_language(ZevoCreateLanguage()) {}

CViewTourDialogOwner::~CViewTourDialogOwner() {
    if (m_language) m_language->Release();
}

std::wstring CViewTourDialogOwner::TourText(const char* section, const char* key) {
    // Without a language object the text is empty, so a dialog shows a blank instead of failing.
    return m_language ? m_language->GetText(Utf8ToWide(section).c_str(), Utf8ToWide(key).c_str()) : std::wstring();
}

ITourView& CViewTourDialogOwner::TourView() { return m_tours.Player(); }

CTourRunner& CViewTourDialogOwner::TourRunner() { return m_tours.Runner(); }

int CViewTourDialogOwner::SelectedWindow() { return m_view.GetViewSelectedWindow(); }

CToolTipCtrl* CViewTourDialogOwner::TourToolTips() { return m_view.GetToolTip(); }

IZevoCommand* CViewTourDialogOwner::TourCommand() { return m_view.CommandChannel(); }

std::string CViewTourDialogOwner::TourSessionId() { return m_view.SessionId(); }

std::string CViewTourDialogOwner::TourRootAreaId() { return m_view.RootAreaId(); }

std::string CViewTourDialogOwner::TourRootAreaName() { return m_view.RootAreaName(); }
