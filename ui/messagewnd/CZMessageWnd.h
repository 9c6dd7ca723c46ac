#pragma once
// The notice window's object: its state, placement and animation. The window
// itself (CMessageWndWidget) paints and passes the mouse to this object. The
// animation and the display-time countdown run on a user-interface timer every
// 100 ms and read time through the clock interface.
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <atomic>
#include <string>

#include "messagewnd/IZMessageWnd.h"
#include "messagewnd/MessagePlacement.h"
#include "palette/Palette.h"
#include "platform/ui/UiWorker.h"

class IClock;
class QPainter;
#include <QWidget>

class CZMessageWnd : public QObject, public IZMessageWnd {
public:
    enum AnimState { kIdle = 0, kRunning = 1, kFinished = 2 };
    static constexpr int kTickMs = 100;
    static constexpr int kSteps = 10;

    explicit CZMessageWnd(IClock& clock);
    ~CZMessageWnd() override;

    // The process-wide object (null while there is none), and its set-up.
    static CZMessageWnd* Instance();
    static IZMessageWnd* Acquire(HWND owner, IClock& clock);

    void SetOwner(HWND owner) override;
    int Create(int ms) override;
    void Release() override;
    void Hide() override;
    HWND GetHwnd() override;
    void SetPosition(const RECT* rect, int placement, int keep) override;
    void SetWindowText(const wchar_t* text) override;
    void SetAnimMode(int mode) override;
    void SetColors(COLORREF text, COLORREF second, COLORREF third) override;
    void SetMessage(const wchar_t* title, const wchar_t* text, int link, const wchar_t* path) override;
    int Show(int show) override;
    void Restart(int ms) override;

    // One timer tick (the timer calls it; tests call it on simulated time).
    void OnTick();
    // The user-interface timer; tests stop it to drive the ticks themselves.
    QTimer& Timer() { return m_timer; }

    // Read by the window and by tests.
    QWidget* Window() const { return m_window; }
    int DisplayTime() const { return m_displayTime; }
    int Remaining() const { return m_remaining; }
    int AnimMode() const { return m_animMode; }
    int Step() const { return m_step; }
    int SlideState() const { return m_slideState; }
    int Opacity() const { return m_opacity; }
    bool IsShownFlag() const { return m_shown; }
    const MessagePlacement& Placement() const { return m_placement; }
    QRect CloseRect() const;
    QRect TextRect() const;

    // From the window.
    void Paint(QPainter& painter);
    void OnMouseMove(const QPoint& pos);
    void OnHover();
    void OnLeave();
    void OnButtonUp(const QPoint& pos);

private:
    void ShowNow(int show);
    void HideAtOnce();
    void MoveTo(const RECT& rect);
    void ApplyStoredPosition();
    bool WorkAreaChanged() const;
    RECT CurrentWorkArea() const;
    bool OwnerMinimised() const;

    IClock& m_clock;
    int m_remaining = -1;
    int m_displayTime = -1;
    int m_savedDisplayTime = -1;
    int m_placementCode = 1;
    MessagePlacement m_placement{};
    int m_animMode = 0;
    COLORREF m_colour2 = 0;
    COLORREF m_colour3 = Palette::kToastFace;
    COLORREF m_titleColour = Palette::kToastTitle;
    COLORREF m_textColour = Palette::kToastText;
    COLORREF m_linkColour = Palette::kToastLink;
    std::wstring m_title;
    std::wstring m_text;
    uint32_t m_startTick = 0;
    int m_opacity = 255;
    int m_step = 0;
    int m_direction = 1;  // 1 showing, 0 hiding
    bool m_tracking = false;
    bool m_overText = false;
    int m_slideState = kIdle;
    int m_delayState = kIdle;
    bool m_countdownArmed = false;
    bool m_overClose = false;
    bool m_isLink = false;
    bool m_redrawPending = false;
    bool m_restartPending = false;
    bool m_shown = true;
    std::atomic<int> m_refCount{1};
    QImage m_background;
    QImage m_close;
    QImage m_closeHot;
    HWND m_owner = nullptr;
    QTimer m_timer;
    std::string m_linkPath;
    RECT m_callerRect{};
    RECT m_workArea{};
    QPointer<QWidget> m_window;
    std::atomic<HWND> m_handle{nullptr};  // read by workers asking whether there is a window
    // Workers' calls reach the user-interface thread through it, only while this object lives.
    CUiWorker m_ui;
};
