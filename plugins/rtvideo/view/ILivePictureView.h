#pragma once
// What the live view's picture-parameter dialog (CLivePictureDialog) needs of the view.
#include <QPoint>

#include "plugins/rtvideo/view/ILiveViewBasics.h"
#include "plugins/rtvideo/view/ILiveViewSession.h"

class COrganDevDlg;
class CToolTipCtrl;
class IZLanguage;

class ILivePictureView : public virtual ILiveViewBasics, public virtual ILiveViewSession {
public:
    // The rights and the device capabilities; null before it is made and after the closing.
    virtual COrganDevDlg* Panel() const = 0;
    virtual int GetViewSelectedWindow() = 0;
    virtual CToolTipCtrl* GetToolTip() = 0;
    virtual IZLanguage* Language() const = 0;
    virtual QPoint BottomRightAboveBar() const = 0;

protected:
    ~ILivePictureView() = default;
};
