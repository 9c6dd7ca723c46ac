#pragma once
// One screen of the wall as a grid of cells laid out like its division mode,
// on a play window used only as a text grid: each cell shows what the
// decoder plays there. A camera or tour dropped on a cell, a double click
// (full screen), a new division mode and the cell menu's stop and clear are
// CMS requests; the cells follow the answers and the notices. A request that
// fails tells the operator and leaves the cells and the layout as they were.
#include <QPointer>
#include <QWidget>
#include <string>
#include <vector>

#include "nodetree/NodeInfo.h"
#include "platform/ui/MessageHandler.h"
#include "plugins/tvwall/models/WallRecords.h"

class CScreen;
class IVideoPlayWnd;
class IWallView;
class IZNodeTree;
struct TreeExNotify;

using WallPlayWndFactory = IVideoPlayWnd* (*)();

class CScreenPanel : public QWidget, public IMessageHandler {
public:
    CScreenPanel(IWallView& view, QWidget* parent, WallPlayWndFactory playWnd);
    ~CScreenPanel() override;

    // Shows the screen (its record copied); null forgets the shown one.
    void ShowScreen(CScreen* screen);
    CScreen* Shown() const { return m_screen; }
    const ST_SCREEN_INFO& ShownInfo() const { return m_info; }
    int CurrentMode() const { return m_mode; }
    bool IsFullScreen() const { return m_fullScreen; }
    const ST_DIVISION_INFO& FullScreenCell() const { return m_fullCell; }

    void SetLayout(int mode, bool layoutOnly);
    // False when nothing changed: the same mode, no screen, the CMS refused it, or
    // the panel closed during the wait (the caller then touches nothing of it).
    bool SetDivisionMode(int mode, bool fromNotify);
    void SetCellText(int cell, const ST_DIVISION_INFO& division);
    void ClearCellText(int cell);
    // The text a cell shows (UTF-8, lines joined by "#"), for the tour and tests.
    std::string CellText(int cell) const;
    int CellCount() const;
    // The cell under a screen point, -1 when none.
    int CellAt(const POINT& screenPoint) const;

    void DropChannel(const NodeInfo& channel, int cell);
    void DropTour(int cell, int tourId, const std::string& tourName);
    void OnFullScreenState(int mode, const ST_DIVISION_INFO& division);
    // Ends full screen without a request (the CMS said so).
    void LeaveFullScreen();
    // A double click on the cell (-1: none), as the play window reports it.
    void OnCellDoubleClicked(int cell);
    // A command of the cell menu or the stream-level menu (WallCommands.h).
    void RunCommand(UINT command);

    // The camera tree's notices while the panel shows; the answer for the tree.
    int OnNodeTreeNotify(NodeTreeNotify& notice, IZNodeTree* tree);
    // The tour list's notices; the item's text names the tour.
    intptr_t OnTourNotify(const TreeExNotify& notice, const std::string& itemText);

    IVideoPlayWnd* PlayWnd() const { return m_playWnd; }
    QWidget* PlayWidget() const { return m_playWidget; }
    void Shutdown();

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void CreatePlayWnd(WallPlayWndFactory factory);
    void ShowCellMenu(const QPoint& global);
    void ShowStreamMenu(const NodeInfo& node, const QPoint& global);
    void ShowTourMenu(const QPoint& global);
    int SelectedCell() const;

    IWallView& m_view;
    IVideoPlayWnd* m_playWnd = nullptr;
    QPointer<QWidget> m_playWidget;
    CScreen* m_screen = nullptr;
    ST_SCREEN_INFO m_info{};
    int m_mode = 0;
    bool m_fullScreen = false;
    ST_DIVISION_INFO m_fullCell{};
    std::vector<std::string> m_cellTexts;
    NodeInfo m_menuNode{};
    IZNodeTree* m_menuTree = nullptr;
    int m_menuTour = 0;
};
