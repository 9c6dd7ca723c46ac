#pragma once
// The talk manager dialog: its only content is the talk tree over its client area.
#include <memory>

#include "controls/CZCustomDlg.h"
#include "plugins/rtvideo/models/TalkTree.h"

class CTalkTreeWnd;
class IZLanguage;
class IZNodeTree;

constexpr int kTalkManageDialogId = 2053;

class CTalkManageDlg : public CZCustomDlg {
public:
    CTalkManageDlg(IZLanguage* language, IZNodeTree* nodes, CTalkTree::MediaUrlLookup lookup, QWidget* parent);
    ~CTalkManageDlg() override;

    bool OnInitDialog() override;
    CTalkTreeWnd* TreeWnd() const { return m_tree.get(); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    std::unique_ptr<CTalkTreeWnd> m_tree;
};
