/*
 * Builds a row of picture buttons, one per division mode, and turns a click into a mode change on
 * the screen panel. A click runs SelectMode, which asks the panel first and calls ShowMode only
 * once the panel has taken the mode, so a refused change leaves the pressed picture where it was.
 * ShowMode can also be called alone when the mode is already known, and 0 then releases all the
 * buttons.
 */
#include "plugins/tvwall/view/CSpliteModeWnd.h"

#include <string>

#include "controls/CImgButton.h"
#include "platform/ui/DialogItems.h"
#include "plugins/tvwall/models/DivisionModes.h"
#include "plugins/tvwall/view/CScreenPanel.h"

namespace {

constexpr int kFirstButtonId = 3321;
// Indexed by mode - 1: mode 3 takes "R6", so the plain picture is realtime\cu_R6.jpg and the
// "sel_" one realtime\cu_sel_R6.jpg.
constexpr const char* kPictures[7] = {"R1", "R4", "R6", "R9", "R16", "R25", "R36"};

std::string Picture(const char* prefix, int mode) {
    return std::string("realtime\\cu_") + prefix + kPictures[mode - 1] + ".jpg";
}

}  // namespace

CSpliteModeWnd::CSpliteModeWnd(CScreenPanel& panel, const QString& windowsText, QWidget* parent)
    : QWidget(parent), m_panel(panel) {
    for (int mode = kFirstDivisionMode; mode <= kLastDivisionMode; ++mode) {
        auto* button = new CImgButton(12, this);
        SetDlgCtrlID(button, kFirstButtonId + mode - 1);
        button->SetImages(Picture("", mode).c_str(), Picture("sel_", mode).c_str());
        button->setAccessibleName(
            QString(windowsText).replace(QStringLiteral("%d"), QString::number(DivisionCellCount(mode))));
        connect(button, &QAbstractButton::clicked, this, [this, mode] { SelectMode(mode, 0); });
        m_buttons[mode - 1] = button;
    }
}

CImgButton* CSpliteModeWnd::Button(int mode) const { return IsDivisionMode(mode) ? m_buttons[mode - 1] : nullptr; }

int CSpliteModeWnd::ButtonWidth() const { return m_buttons[0]->GetImageWidth(); }
int CSpliteModeWnd::ButtonHeight() const { return m_buttons[0]->GetImageHeight(); }

void CSpliteModeWnd::ShowMode(int mode) {
    for (int each = kFirstDivisionMode; each <= kLastDivisionMode; ++each)
        m_buttons[each - 1]->SetImages(Picture(each == mode ? "press_" : "", each).c_str(),
                                       Picture("sel_", each).c_str());
    // A mode outside the range is stored as 0, so the next click on any button counts as a change.
    m_current = IsDivisionMode(mode) ? mode : 0;
}

void CSpliteModeWnd::SelectMode(int mode, int value) {
    if (!IsDivisionMode(mode) || mode == m_current) return;
    // On false the panel may have closed during the wait, so nothing is touched after it.
    if (!m_panel.SetDivisionMode(mode, value != 0)) return;
    ShowMode(mode);
}

void CSpliteModeWnd::resizeEvent(QResizeEvent*) {
    int x = 0;
    for (CImgButton* button : m_buttons) {
        // Each button is as wide as its own picture: widths of 20 put them at x = 0, 26, 52.
        button->setGeometry(x, 0, button->GetImageWidth(), button->GetImageHeight());
        x += button->GetImageWidth() + 6;
    }
}
