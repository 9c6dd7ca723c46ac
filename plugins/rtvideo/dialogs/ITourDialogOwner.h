#pragma once
// What the tour dialogs ask of the live view.
#include <string>

class CToolTipCtrl;
class CTourRunner;
class ITourView;
class IZevoCommand;

class ITourDialogOwner {
public:
    virtual ~ITourDialogOwner() = default;
    virtual std::wstring TourText(const char* section, const char* key) = 0;
    // Where a started tour plays, and the runner that keeps it.
    virtual ITourView& TourView() = 0;
    virtual CTourRunner& TourRunner() = 0;
    virtual int SelectedWindow() = 0;
    // The client table's tooltips, which the dialogs' buttons join.
    virtual CToolTipCtrl* TourToolTips() = 0;
    // The session the configuration dialog's device tree loads with.
    virtual IZevoCommand* TourCommand() = 0;
    virtual std::string TourSessionId() = 0;
    virtual std::string TourRootAreaId() = 0;
    virtual std::string TourRootAreaName() = 0;
};
