#include "plugins/rtvideo/view/CViewTourDialogOwner.h"

#include "common/StringUtil.h"
#include "language/IZLanguage.h"
#include "plugins/rtvideo/view/CLiveTours.h"
#include "plugins/rtvideo/view/CZRTVideoView.h"

CViewTourDialogOwner::CViewTourDialogOwner(CZRTVideoView& view, ITourView& tourView)
    : m_view(view), m_tourView(tourView), m_language(ZevoCreateLanguage()) {}

CViewTourDialogOwner::~CViewTourDialogOwner() {
    if (m_language) m_language->Release();
}

std::wstring CViewTourDialogOwner::TourText(const char* section, const char* key) {
    return m_language ? m_language->GetText(Utf8ToWide(section).c_str(), Utf8ToWide(key).c_str()) : std::wstring();
}

CTourRunner& CViewTourDialogOwner::TourRunner() { return m_view.Tours().Runner(); }

int CViewTourDialogOwner::SelectedWindow() { return m_view.GetViewSelectedWindow(); }

CToolTipCtrl* CViewTourDialogOwner::TourToolTips() { return m_view.GetToolTip(); }

IZevoCommand* CViewTourDialogOwner::TourCommand() { return m_view.CommandChannel(); }

std::string CViewTourDialogOwner::TourSessionId() { return m_view.SessionId(); }

std::string CViewTourDialogOwner::TourRootAreaId() { return m_view.RootAreaId(); }

std::string CViewTourDialogOwner::TourRootAreaName() { return m_view.RootAreaName(); }
