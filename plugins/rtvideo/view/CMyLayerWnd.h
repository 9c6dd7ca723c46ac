#pragma once
// The 3D positioning layer over one play window: a rectangle dragged over the
// picture becomes a 3D request that centres and zooms to it; the middle
// button puts a joystick on the picture whose zones pan and tilt the camera;
// the wheel zooms. It takes the window's raw mouse notices and draws its mode
// text, the rectangle and the joystick over each picture. Cursors are Qt's
// own shapes; the pointer is not confined while dragging.
#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <string>

#include "common/WinTypes.h"
#include "device/config/ConfigRecords.h"
#include "playwnd/ZPlayChannelInfo.h"

class IClock;
class IDeviceConfig;
class IZLanguage;
class QPainter;

constexpr UINT kLayerReportMessage = 2525;
constexpr int kZoomTimerId = 36;
constexpr uint32_t kZoomStopDelayMs = 200;

class CMyLayerWnd {
public:
    explicit CMyLayerWnd(IClock* clock = nullptr);
    virtual ~CMyLayerWnd();
    CMyLayerWnd(const CMyLayerWnd&) = delete;
    CMyLayerWnd& operator=(const CMyLayerWnd&) = delete;

    // `config` is attached to the session by the caller; the record is copied.
    void Bind(IZLanguage* language, const ZPlayChannelInfo& channel, int directionMode, QWidget* view,
              IDeviceConfig* config);
    void Attach(QWidget* video, const RECT& client, const RECT& drawArea);
    // 1 when a cursor was set.
    int OnMouseNotice(UINT msg, WPARAM wParam, LPARAM lParam);
    void Draw(QPainter& painter, const RECT& drawArea);
    int SendPTZ(int command, int speed);
    int Send3D(const Control3DParameter& parameter);
    void EndJoystick();

    // A menu shown by the right button in 3D mode; the test seam replaces it.
    void SetMenuHook(std::function<void(POINT at, bool left, bool up)> hook) { m_menuHook = std::move(hook); }
    bool IsDragging() const { return m_dragging != 0; }
    int Zone() const { return m_zone; }
    int DirectionMode() const { return m_directionMode; }
    bool IsZoomTimerRunning() const { return m_zoomTimer.isActive(); }
    QWidget* Video() const { return m_video; }
    const ZPlayChannelInfo& Channel() const { return m_channel; }

private:
    // The joystick off and the camera stopped.
    void StopJoystick();
    void TrackJoystick(int x, int y);
    void StartJoystick(int x, int y);
    void OnWheel(bool forward);
    void OnZoomTimer();
    void ShowExitMenu(int x, int y);
    void SetZoneCursor();
    void Report(int answer);
    std::wstring Text(const wchar_t* section, const wchar_t* key) const;

    IClock& m_clock;
    IDeviceConfig* m_config = nullptr;
    IZLanguage* m_language = nullptr;
    ZPlayChannelInfo m_channel{};
    POINT m_start{0, 0};
    RECT m_drag{0, 0, 0, 0};
    RECT m_client{0, 0, 0, 0};
    RECT m_drawArea{0, 0, 0, 0};
    QPointer<QWidget> m_video;
    int m_dragging = 0;
    bool m_draggedRight = true;
    std::wstring m_exitText, m_3dText, m_directionText;
    QPointer<QWidget> m_view;
    uint32_t m_blink = 0;
    POINT m_joystick{0, 0};
    int m_zone = -1;
    QImage m_joystickPicture;
    uint32_t m_lastWheel = 0;
    QTimer m_zoomTimer;
    int m_directionMode = 0;
    std::function<void(POINT, bool, bool)> m_menuHook;
};
