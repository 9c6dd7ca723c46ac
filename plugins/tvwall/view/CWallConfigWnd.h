#pragma once
// The wall pane: three header buttons (walls, tours, groups) with the wall
// tree, the tour list or the group list under the pressed one. It owns the
// wall's CMS client and receives its results and notices: notices come on
// the command channel's worker and are handed to the user-interface thread
// before they touch the wall panel, the screen panel or their records.
#include <QTimer>
#include <QWidget>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/MessageHandler.h"
#include "platform/ui/UiWorker.h"
#include "plugins/tvwall/models/CWallConfig.h"
#include "plugins/tvwall/models/IWallConfigSink.h"
#include "plugins/tvwall/models/WallGeometry.h"
#include "plugins/tvwall/view/CWallListLoad.h"

class CImgButton;
class CTreeCtrlEx;
class CWallKeyboard;
class CWallPlayList;
class IWallView;
class IZevoCommand;

class CWallConfigWnd : public QWidget, public IMessageHandler, public IWallConfigSink {
public:
    CWallConfigWnd(IWallView& view, QWidget* parent);
    ~CWallConfigWnd() override;

    // Attaches the CMS client, makes the three roots and loads the walls 200 ms later.
    void Init(const std::string& rights, const std::string& domainId, IZevoCommand* command,
              const std::string& sessionId, const std::string& user);
    CWallConfig& Config() { return m_config; }
    void LoadWalls();
    void SelectWall(int wallId);
    // Empties and reloads walls, tours and groups.
    void Refresh();
    void ShowList(WallPaneList list);
    int CurrentWall() const { return m_currentWall; }
    CTreeCtrlEx& WallTree() { return *m_tree; }
    CWallPlayList& Tours() { return *m_tours; }
    CWallPlayList& Groups() { return *m_groups; }
    const std::string& Rights() const { return m_rights; }
    // The matrix keyboard, set up after the first load.
    CWallKeyboard& Keyboard() { return *m_keyboard; }
    // Stops the notices and what they posted; nothing reaches the panels afterwards.
    void Shutdown();

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    // IWallConfigSink
    void OnScreenInfo(const ST_SCREEN_INFO& screen, float x, float y, float length, float width) override;
    void OnDivisionInfo(int twId, int screenId, int divisionId, const ST_DIVISION_INFO& division,
                        int fromNotify) override;
    void OnTwOperate(int actionType, int twId, int screenId, int divisionId, int divisionNum, int operateMode) override;
    void OnScreenOnline(int twId, int screenId, int onlineState) override;
    void OnScreenLock(int twId, int screenId, int lockState) override;
    void OnTwPlay(int twId, int screenId, int divisionId, int keepOther) override;
    void OnFullScreenState(int mode, const ST_DIVISION_INFO& division) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void OnTreeNotice(const struct TreeExNotify& notice);
    // Puts the walls a load brought into the client's tree and the wall tree.
    void ShowWalls(const std::vector<ST_WALL_NODE_INFO>& loaded);
    // Loads the wall's screens on the worker; the wall says so meanwhile.
    void LoadScreens(int wallId);
    void ShowScreens(int wallId, const LoadedScreens& loaded);
    // Drops a screen load under way and what waited for it.
    void DropScreenLoad();
    // Runs the call now, or once the wall's screens are on the panel when they are loading.
    void ForWallScreens(int twId, std::function<void()> call);
    void LayOut();
    // Runs the call now on the user-interface thread, else hands it there.
    void OnUiThread(std::function<void()> call);
    void ApplyDivision(int twId, int screenId, int divisionId, const ST_DIVISION_INFO& division, int fromNotify);
    void ApplyOperate(int actionType, int twId, int screenId, int divisionId, int divisionNum, int operateMode);
    void ApplyPlay(int twId, int screenId, int divisionId, int keepOther);
    // The screen the notice is about, when it is the one selected on the wall panel.
    bool IsSelectedScreen(int twId, int screenId) const;

    IWallView& m_view;
    CUiWorker m_worker;                         // before the CMS client: the client's notices post through it
    CWallConfig m_config;                       // goes first: once it is gone no notice posts any more
    std::unique_ptr<CWallKeyboard> m_keyboard;  // after the client: it goes first
    CTreeCtrlEx* m_tree;
    CWallPlayList* m_tours;
    CWallPlayList* m_groups;
    CImgButton* m_buttons[3];
    QTimer m_firstLoad;
    WallPaneList m_shown = WallPaneList::Walls;
    CWallListLoad m_wallList, m_screenList;
    int m_screensLoadingFor = -1;  // the wall whose screens load, -1 none
    // Notices about the loading wall's screens: newer than the list the CMS
    // read, so they apply over it once it is on the panel.
    std::deque<std::function<void()>> m_whileScreensLoad;
    int m_currentWall = -1;
    std::string m_rights, m_domainId;
};
