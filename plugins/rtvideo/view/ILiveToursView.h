#pragma once
// What the live view's tours (CLiveTours, its player and its dialogs' owner)
// need of the view.
#include <functional>
#include <string>

#include "plugins/rtvideo/view/ILiveViewBasics.h"
#include "plugins/rtvideo/view/ILiveViewSession.h"

class CLocalBrowseStrategy;
class COrganDevDlg;
class CToolTipCtrl;
class CZDialog;

class ILiveToursView : public virtual ILiveViewBasics, public virtual ILiveViewSession {
public:
    // Runs a modal dialog of the view; its result.
    virtual int RunDialog(CZDialog& dialog) = 0;
    // Runs a modal sheet with Esc left to it.
    virtual void RunWithoutEscHotKey(const std::function<void()>& run) = 0;
    // The organisation panel the tours play through; null before it is made and after the closing.
    virtual COrganDevDlg* Panel() const = 0;
    virtual int GetCmsVersionType() = 0;
    virtual CLocalBrowseStrategy* GetBrowseStrategy() = 0;
    virtual int GetViewSelectedWindow() = 0;
    virtual CToolTipCtrl* GetToolTip() = 0;
    virtual const std::string& RootAreaId() const = 0;
    virtual const std::string& RootAreaName() const = 0;

protected:
    ~ILiveToursView() = default;
};
