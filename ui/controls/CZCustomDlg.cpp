/*
 * Hands its base the whole face as the drag area and adds nothing.
 */
#include "controls/CZCustomDlg.h"

CZCustomDlg::CZCustomDlg(int templateId, QWidget* parent) : CZSkinDialog(templateId, parent, 3, DragBy::Face) {}
