#pragma once
// The camera groups of the chosen wall: a tree with one item per group under
// the root caption; its menu starts and stops a group.
#include <QWidget>

#include <string>

#include "platform/ui/MessageHandler.h"
#include "plugins/tvwall/view/CWallListLoad.h"

class CTreeCtrlEx;
class IWallView;

class CVideoGroupPlay : public QWidget, public IMessageHandler {
public:
    CVideoGroupPlay(IWallView& view, QWidget* parent);

    // Shows the groups of `wallId`; with `reload` (and without `force`) they are
    // fetched again first, on a worker, the list saying so meanwhile.
    void Refresh(bool force, int wallId, bool reload);
    // The key-number dialog for the group; its list text follows the new number.
    void SetKeyId(int groupId);
    bool Loaded() const { return m_loaded; }
    int SelectedGroup() const { return m_selected; }
    int ShownWall() const { return m_wallId; }
    CTreeCtrlEx& Tree() { return *m_tree; }
    void SetShowNumbers(bool show) { m_showNumbers = show; }
    // Commands 32783 (start) and 32784 (stop) on the selected group.
    int RunCommand(unsigned command);

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    // Stops a load under way and waits for it; nothing shows afterwards.
    void StopLoading() { m_list.Shutdown(); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void ShowGroups(const std::string& caption);

    IWallView& m_view;
    CTreeCtrlEx* m_tree;  // a child
    int m_selected = -1;
    int m_wallId = -1;
    bool m_loaded = false;
    bool m_showNumbers = false;
    CWallListLoad m_list;  // last: it goes first
};
