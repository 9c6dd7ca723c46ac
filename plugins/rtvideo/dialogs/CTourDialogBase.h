#pragma once
// What the tour configuration and tour plan dialogs share: the owner and the
// tour file they work on, the dialog's face and size, the caption, and the
// closing pair of buttons at the bottom: the dialog's own action (OK, Start)
// and Cancel, which closes without doing anything.
#include <memory>
#include <string>

#include "controls/CZCustomDlg.h"

class CTourConfigFile;
class ITourDialogOwner;
class QPoint;

class CTourDialogBase : public CZCustomDlg {
public:
    static constexpr int kCancel = 2146;

    ~CTourDialogBase() override;

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

protected:
    // `tourFile`: the path of cu_tourconfig.xml; the client area is width x height.
    CTourDialogBase(int templateId, ITourDialogOwner& owner, const std::string& tourFile, int width, int height,
                    QWidget* parent);

    // The action button (its id and text) at `at`, Cancel 100 pixels to its right.
    void AddClosingButtons(int actionId, const std::wstring& actionText, const QPoint& at);

    ITourDialogOwner& m_owner;
    std::unique_ptr<CTourConfigFile> m_file;
};
