/*
 * Opens the tour file during construction, so a derived dialog finds m_file ready in its own
 * constructor and in OnInitDialog. A derived WindowProc handles its action button first and passes
 * other messages here. This class then takes Cancel and leaves the remainder to CZCustomDlg.
 */
#include "plugins/rtvideo/dialogs/CTourDialogBase.h"

#include <QPoint>
#include <QRect>

#include "pages/SettingsPageControls.h"
#include "palette/LiveDialogPalette.h"
#include "platform/ui/WindowConstants.h"
#include "platform/ui/WindowMessages.h"
#include "plugins/rtvideo/dialogs/ITourDialogOwner.h"
#include "plugins/rtvideo/dialogs/TourDialogControls.h"
#include "plugins/rtvideo/models/CTourConfigFile.h"

CTourDialogBase::CTourDialogBase(int templateId, ITourDialogOwner& owner, const std::string& tourFile, int width,
                                 int height, QWidget* parent)
    : CZCustomDlg(templateId, parent), m_owner(owner), m_file(OpenTourFile(owner, tourFile)) {
    m_faceColour = Palette::kTourDialogFace;
    SetClientSize(width, height);
}

// Defined here because the header only forward-declares CTourConfigFile, and deleting m_file needs
// the complete type.
CTourDialogBase::~CTourDialogBase() = default;

// Both buttons are 80 wide, so the pair covers 180 pixels from at.x() with a gap of 20 between
// them.
void CTourDialogBase::AddClosingButtons(int actionId, const std::wstring& actionText, const QPoint& at) {
    AddPageButton(this, actionId, QRect(at.x(), at.y(), 80, 26), actionText, actionText);
    const std::wstring cancel = m_owner.TourText("public", "p_cancel");
    AddPageButton(this, kCancel, QRect(at.x() + 100, at.y(), 80, 26), cancel, cancel);
}

LRESULT CTourDialogBase::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    // kCancel is the button's own control id, not IDCANCEL, so the click is turned into that
    // dialog result here.
    if (msg == WM_COMMAND && LOWORD(wParam) == kCancel) {
        EndDialog(IDCANCEL);
        return 0;
    }
    return CZCustomDlg::WindowProc(msg, wParam, lParam);
}
