/*
 * Wraps one area editor in a captioned window and keeps it as large as the client area. The
 * constructor makes the editor, so the dialog and event handlers can use it unchecked. Each
 * handler lets the base class act first and then adjusts the editor.
 */
#include "controls/CZoomEditorDlg.h"

#include "controls/CAlphaWndCluster.h"
#include "platform/ui/DialogItems.h"
#include "platform/ui/WindowHandle.h"

namespace {
constexpr int kZoomClientWidth = 352;
constexpr int kZoomClientHeight = 288;
}  // namespace

CZoomEditorDlg::CZoomEditorDlg(int templateId, QWidget* parent) : CZCustomDlg(templateId, parent) {
    m_editor = new CAlphaWndCluster(TRUE, this);
    SetDlgCtrlID(m_editor, kEditorId);
    m_editor->setAccessibleName(QStringLiteral("Zoom"));
    setWindowTitle(QStringLiteral("Zoom"));
    // Must follow the creation of the editor: a resize raised from here reaches resizeEvent, which
    // uses m_editor.
    SetClientSize(kZoomClientWidth, kZoomClientHeight);
}

HWND CZoomEditorDlg::RenderWindow() const { return WindowHandle(m_editor); }

bool CZoomEditorDlg::OnInitDialog() {
    CZCustomDlg::OnInitDialog();
    SetCaptionText(QStringLiteral("Zoom"));
    m_editor->setGeometry(GetClientArea());
    m_editor->show();
    return true;
}

void CZoomEditorDlg::resizeEvent(QResizeEvent* event) {
    CZCustomDlg::resizeEvent(event);
    m_editor->setGeometry(GetClientArea());
}

void CZoomEditorDlg::showEvent(QShowEvent* event) {
    CZCustomDlg::showEvent(event);
    // The area frames do not simply follow the editor's own visibility here; they are switched
    // with the window's show and hide events.
    m_editor->ShowAreas(SW_SHOW);
}

void CZoomEditorDlg::hideEvent(QHideEvent* event) {
    CZCustomDlg::hideEvent(event);
    m_editor->ShowAreas(SW_HIDE);
}
