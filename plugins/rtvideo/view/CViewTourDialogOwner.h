/*
 * Declares the adapter behind ITourDialogOwner; it borrows the view and the tours by reference, so
 * both must outlive it, and owns just the language pointer.
 */
#pragma once
// The tour dialogs' way into the live view.
#include "plugins/rtvideo/dialogs/ITourDialogOwner.h"

class CLiveTours;
class ILiveToursView;
class IZLanguage;

class CViewTourDialogOwner : public ITourDialogOwner {
public:
    CViewTourDialogOwner(ILiveToursView& view, CLiveTours& tours);
    ~CViewTourDialogOwner() override;
    // The destructor releases m_language, so a copy would release the same object a second time.
    CViewTourDialogOwner(const CViewTourDialogOwner&) = delete;
    CViewTourDialogOwner& operator=(const CViewTourDialogOwner&) = delete;

    std::wstring TourText(const char* section, const char* key) override;
    ITourView& TourView() override;
    CTourRunner& TourRunner() override;
    int SelectedWindow() override;
    CToolTipCtrl* TourToolTips() override;
    IZevoCommand* TourCommand() override;
    std::string TourSessionId() override;
    std::string TourRootAreaId() override;
    std::string TourRootAreaName() override;

private:
    ILiveToursView& m_view;
    CLiveTours& m_tours;
    IZLanguage* m_language = nullptr;
};
