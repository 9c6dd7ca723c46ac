#pragma once
// The tour dialogs' way into the live view.
#include "plugins/rtvideo/dialogs/ITourDialogOwner.h"

class CZRTVideoView;
class IZLanguage;

class CViewTourDialogOwner : public ITourDialogOwner {
public:
    CViewTourDialogOwner(CZRTVideoView& view, ITourView& tourView);
    ~CViewTourDialogOwner() override;
    CViewTourDialogOwner(const CViewTourDialogOwner&) = delete;
    CViewTourDialogOwner& operator=(const CViewTourDialogOwner&) = delete;

    std::wstring TourText(const char* section, const char* key) override;
    ITourView& TourView() override { return m_tourView; }
    CTourRunner& TourRunner() override;
    int SelectedWindow() override;
    CToolTipCtrl* TourToolTips() override;
    IZevoCommand* TourCommand() override;
    std::string TourSessionId() override;
    std::string TourRootAreaId() override;
    std::string TourRootAreaName() override;

private:
    CZRTVideoView& m_view;
    ITourView& m_tourView;
    IZLanguage* m_language = nullptr;
};
