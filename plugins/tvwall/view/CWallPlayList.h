#pragma once
// The camera tours or the camera groups of the wall pane: a tree with one
// item per tour or group under the root caption, "[007] name" while the tab
// shows keyboard numbers. The menu gives a tour or group its keyboard number;
// a group's menu starts and stops it, a tour's stops it while a screen is
// shown, and a tour dragged onto a cell of the shown screen plays there.
// Groups show those of one wall. A fresh list loads on a worker, the list
// saying so meanwhile; a newer load or the close drops it.
#include <QWidget>

#include <string>
#include <vector>

#include "platform/ui/MessageHandler.h"
#include "plugins/tvwall/view/CWallListLoad.h"

class CTreeCtrlEx;
class IWallView;

enum class WallPlayKind { Tours, Groups };

class CWallPlayList : public QWidget, public IMessageHandler {
public:
    CWallPlayList(WallPlayKind kind, IWallView& view, QWidget* parent);

    // Fetches the list again, on a worker; groups then show `wallId`'s (-1: the wall shown).
    void Reload(int wallId = -1);
    // Rebuilds the items from the records kept, without asking the CMS
    // (groups: of `wallId`, -1 the wall shown).
    void ShowStored(int wallId = -1);
    // Groups: the wall's groups from the records kept, when another wall is shown.
    void FollowWall(int wallId);
    // The key-number dialog for the tour or group; its item follows the new number.
    void SetKeyId(int id);
    // A menu command on the selected item (WallCommands.h); the CMS's result.
    int RunCommand(unsigned command);

    WallPlayKind Kind() const { return m_kind; }
    bool Loaded() const { return m_loaded; }
    // The tour or group of the last right click or refresh: -1 none, 0 the root.
    int Selected() const { return m_selected; }
    int ShownWall() const { return m_wallId; }
    CTreeCtrlEx& Tree() { return *m_tree; }

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    // Stops a load under way and waits for it; nothing shows afterwards.
    void StopLoading() { m_list.Shutdown(); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // One tour or group as the list shows it (wallId -1 for a tour).
    struct Entry {
        int id;
        int wallId;
        int keyNum;
        std::string name;
    };
    std::vector<Entry> StoredEntries();
    // The caption of the kept records' root; false when there is none.
    bool RootCaption(std::string& caption);
    // Takes `wallId` as the wall shown (-1: keeps it) and the root's caption;
    // without a root the list empties (a load under way dropped) and false.
    bool FollowRoot(int wallId, std::string& caption);
    void StoreKeyNum(int id, int keyNum);
    void Show(const std::string& caption);

    const WallPlayKind m_kind;
    IWallView& m_view;
    CTreeCtrlEx* m_tree;  // a child
    int m_selected = -1;
    int m_wallId = -1;
    bool m_loaded = false;
    CWallListLoad m_list;  // last: it goes first
};
