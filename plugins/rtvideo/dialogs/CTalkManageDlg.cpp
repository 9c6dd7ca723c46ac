/*
 * Creates the talk tree as a child of the dialog, gives the window its size and centres it over
 * the parent.
 */
#include "plugins/rtvideo/dialogs/CTalkManageDlg.h"

#include "language/IZLanguage.h"
#include "plugins/rtvideo/dialogs/CTalkTreeWnd.h"
#include "talk/zevotalk/ZevoTalk.h"

CTalkManageDlg::CTalkManageDlg(IZLanguage* language, IZNodeTree* nodes, CTalkTree::MediaUrlLookup lookup,
                               QWidget* parent)
    : CZCustomDlg(kTalkManageDialogId, parent) {
    // Must exist before the dialog is laid out, because resizeEvent uses m_tree without a check.
    m_tree = std::make_unique<CTalkTreeWnd>(language, nodes, ZCreateGlobalTalkManage(), std::move(lookup), this);
    SetCaptionText(QString::fromStdWString(language ? language->GetText(L"realtime", L"talk_manage")
                                                    : std::wstring(L"talk_manage")));
    SetClientSize(388, 484);  // 259 x 298 dialog units
}

CTalkManageDlg::~CTalkManageDlg() = default;

bool CTalkManageDlg::OnInitDialog() {
    if (parentWidget()) {
        const QRect owner = parentWidget()->geometry();
        // Subtracting topLeft turns the centre into the parent's own coordinates, which
        // mapToGlobal expects.
        move(parentWidget()->mapToGlobal(owner.center() - owner.topLeft()) - rect().center());
    }
    return true;
}

void CTalkManageDlg::resizeEvent(QResizeEvent* event) {
    CZCustomDlg::resizeEvent(event);
    m_tree->setGeometry(GetClientArea());
}
