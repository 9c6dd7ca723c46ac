#pragma once
// The TV-wall tab: the display pane on the left (the wall or one of its
// screens), the configuration pane of 206 pixels on the right (walls, tours
// and groups, or the cameras), and a bottom bar with the navigation buttons,
// the split-mode bar and the title of what the left pane shows.
#include <QImage>
#include <QWidget>
#include <functional>
#include <string>

#include "plugins/kit/TableSession.h"
#include "plugins/tvwall/dialogs/IWallView.h"
#include "plugins/tvwall/view/CScreenPanel.h"

class CImgButton;
class CMatrixConfig;
class CMatrixShow;
class CSpliteModeWnd;
class CToolTipCtrl;
class IZLanguage;

class CTVWallView : public QWidget, public IWallView {
public:
    CTVWallView(CToolTipCtrl* tooltips, QWidget* parent, WallPlayWndFactory playWnd);
    ~CTVWallView() override;

    // The session: the wall pane's CMS client and the camera tree. `user` names the operator in requests.
    void InitSession(const TableSession& session, const std::string& user);
    void OnLinkLost();
    void Shutdown();

    // IWallView
    CWallConfig& Config() override;
    CWallPanel& WallPanel() override;
    CScreenPanel& ScreenPanel() override;
    void OnWallChosen(const ST_WALL_NODE_INFO& wall) override;
    void BackToWall() override;
    void EnterSelectedScreen() override;
    void ShowModeBar(int mode) override;
    void ShowCellOfScreen(const ST_SCREEN_INFO& screen, int cell, const ST_DIVISION_INFO& division) override;
    bool DivideShownScreen(const ST_SCREEN_INFO& screen, int mode) override;
    void ShowFailure(const std::string& text) override;
    void ShowRequestFailure(int result) override;
    std::string Text(const char* section, const char* key) override;
    bool ShowsKeyNumbers() const override { return m_showKeyNumbers; }

    // Where failures go instead of the message box (tests); empty restores the box.
    void SetFailureSink(std::function<void(const std::string&)> sink) { m_failureSink = std::move(sink); }
    const std::wstring& Title() const { return m_title; }
    CMatrixShow& Show() { return *m_show; }
    CMatrixConfig& ConfigPane() { return *m_configPane; }
    CSpliteModeWnd& ModeBar() { return *m_modeBar; }
    bool HasPtzRight();
    // The keyboard's icon state (0 closed, 1 open, 2 shown) for the host.
    void SetKeyboardIconSink(std::function<void(int)> sink) { m_iconSink = std::move(sink); }
    // The keyboard serial-port button: the serial dialog, made once and shown.
    void OnSerialButton();
    // The key-number button: the cameras' keyboard numbers, modal.
    void OnKeyNumbersButton();
    CImgButton& SerialButton() { return *m_serial; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    IZLanguage* m_language;
    CToolTipCtrl* m_tooltips;
    CMatrixShow* m_show;  // children
    CMatrixConfig* m_configPane;
    CSpliteModeWnd* m_modeBar;
    CImgButton* m_wallLeft;
    CImgButton* m_wallRight;
    CImgButton* m_keyNumbers;
    CImgButton* m_serial;  // hidden until the keyboard is set up
    TableSession m_session;
    bool m_showKeyNumbers = true;  // the camera tree and the tour and group lists start with key numbers
    QImage m_bar, m_titleLeft, m_titleCentre, m_titleRight;
    std::wstring m_title;
    std::wstring m_wallName;
    std::string m_rights;
    int m_titleTop = 0;
    int m_titleLimit = 0;
    std::function<void(const std::string&)> m_failureSink;
    std::function<void(int)> m_iconSink;
};
