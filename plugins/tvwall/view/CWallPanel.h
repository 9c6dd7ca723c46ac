#pragma once
// The chosen wall as the control room sees it: one CScreen per screen, placed
// by the fractions the CMS gives; the selected screen has a red border. A
// double click (or "enter_matrix" of the screen menu) enters the screen.
#include <QString>
#include <QWidget>
#include <vector>

#include "platform/ui/MessageHandler.h"
#include "plugins/tvwall/models/WallRecords.h"
#include "plugins/tvwall/view/ScreenFrame.h"

class CScreen;
class IWallView;
class QLabel;

class CWallPanel : public QWidget {
public:
    CWallPanel(IWallView& view, QWidget* parent);

    // The first screen added is selected.
    CScreen* AddScreen(const ST_SCREEN_INFO& info, float x, float y, float length, float width);
    void RemoveAllScreens();
    const std::vector<CScreen*>& Screens() const { return m_screens; }
    CScreen* FindScreen(int screenId) const;
    CScreen* Selected() const { return m_selected; }
    void Select(CScreen* screen);

    void SetCurrentWall(const ST_WALL_NODE_INFO& wall) { m_wall = wall; }
    // Said on the empty wall while its screens load; an empty text says nothing.
    void SetLoadingText(const QString& text);
    const QString& LoadingText() const { return m_loadingText; }
    // Said over the wall's top edge, above its screens, when its list was cut; empty hides it.
    void SetIncompleteText(const QString& text);
    QString IncompleteText() const;
    const ST_WALL_NODE_INFO& CurrentWall() const { return m_wall; }

    // A cell's record for the screen (and its division mode); unknown screens change nothing.
    void UpdateDivision(int screenId, int divisionId, const ST_DIVISION_INFO& division);
    void SetScreenOnline(int screenId, int state);
    void SetScreenLock(int screenId, int lock);

    // From a screen.
    void OnScreenPressed(CScreen& screen);
    void OnScreenDoubleClicked(CScreen& screen);
    void ShowScreenMenu(CScreen& screen, const QPoint& global);
    // A command of the screen menu (WallCommands.h) on the screen.
    void RunScreenCommand(CScreen& screen, UINT command);
    IWallView& View() { return m_view; }
    const ScreenFrame& Frame() const { return m_frame; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void PlaceScreen(CScreen& screen);
    void StopOrClearAll(int operateMode);

    IWallView& m_view;
    ScreenFrame m_frame;
    std::vector<CScreen*> m_screens;  // children of the panel, in the order added
    CScreen* m_selected = nullptr;
    ST_WALL_NODE_INFO m_wall{-1, {}};
    QString m_loadingText;
    QLabel* m_incomplete;  // a child
};
