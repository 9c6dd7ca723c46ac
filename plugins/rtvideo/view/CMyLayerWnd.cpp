/*
 * Turns the mouse notices of one video window into PTZ commands and 3D requests, and paints the
 * matching hints over the picture. Bind supplies the channel and configuration and Attach the
 * window; until both are there, SendPTZ and Send3D send nothing. OnMouseNotice splits on
 * m_directionMode: in direction mode the joystick is the tool, otherwise a left drag builds the
 * rectangle that is sent on release. m_zone ties the joystick methods together, since it tells
 * whether the joystick is out and which command was sent last. Draw reads the same state and
 * scales it from client to picture coordinates.
 */
#include "plugins/rtvideo/view/CMyLayerWnd.h"

#include <QCursor>
#include <QMenu>
#include <QPainter>

#include "common/LogWrite.h"
#include "common/StringUtil.h"
#include "controls/CWatchedWindow.h"
#include "controls/SkinImage.h"
#include "device/IDeviceConfig.h"
#include "device/config/IPTZCfg.h"
#include "language/IZLanguage.h"
#include "palette/PtzPalette.h"
#include "platform/Clock.h"
#include "platform/ui/UiLook.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/WindowHandle.h"
#include "platform/ui/WindowMessage.h"
#include "platform/ui/WindowMessages.h"
#include "playwnd/LayoutMessages.h"
#include "plugins/rtvideo/models/Ptz3DMath.h"
#include "plugins/rtvideo/view/LiveContextMenu.h"

namespace {

// Width in client pixels of the strip at the right and bottom edges where the exit menu opens to
// the other side.
constexpr int kMenuEdge = 40;

// The cast to int16_t keeps the sign: a pointer 10 pixels left of the window arrives as 0xFFF6 and
// must read as -10, not 65526.
int XOf(LPARAM lParam) { return static_cast<int16_t>(LOWORD(static_cast<uint32_t>(lParam))); }
int YOf(LPARAM lParam) { return static_cast<int16_t>(HIWORD(static_cast<uint32_t>(lParam))); }

// The tens digit of a zone gives its axis: 12 / 10 is 1, a horizontal zone, while 21 / 10 is 2, a
// vertical one.
Qt::CursorShape ShapeOfZone(int zone) {
    if (zone == kJoystickCentre) return Qt::SizeAllCursor;
    return zone / 10 == 1 || zone / 10 == 3 ? Qt::SizeHorCursor : Qt::SizeVerCursor;
}

}  // namespace

CMyLayerWnd::CMyLayerWnd(IClock* clock) : m_clock(clock ? *clock : SystemClock()) {
    LoadSkinImagePremultiplied("custom\\center.png", m_joystickPicture);
    m_zoomTimer.setInterval(static_cast<int>(kZoomStopDelayMs));
    // The tick takes the same way in as the window's own notices, so OnMouseNotice's checks for
    // window and mode apply to it too.
    QObject::connect(&m_zoomTimer, &QTimer::timeout, [this] { OnMouseNotice(PlayLayout::kTimer, kZoomTimerId, 0); });
}

CMyLayerWnd::~CMyLayerWnd() = default;

// Without a language object the key itself serves as the text.
std::wstring CMyLayerWnd::Text(const wchar_t* section, const wchar_t* key) const {
    return m_language ? m_language->GetText(section, key) : std::wstring(key);
}

void CMyLayerWnd::Bind(IZLanguage* language, const ZPlayChannelInfo& channel, int directionMode, QWidget* view,
                       IDeviceConfig* config) {
    m_language = language;
    m_channel = channel;
    m_directionMode = directionMode;
    m_view = view;
    m_config = config;
    // The texts are fetched only while empty, so later calls of Bind keep those already loaded.
    if (m_exitText.empty()) m_exitText = Text(L"public", L"exit3D");
    if (m_3dText.empty()) m_3dText = Text(L"realtime", L"ptz_3dctrl_txt");
    if (m_directionText.empty()) m_directionText = Text(L"realtime", L"PTZ_control");
}

void CMyLayerWnd::Attach(QWidget* video, const RECT& client, const RECT& drawArea) {
    m_zoomTimer.stop();
    // A joystick in direction mode survives a change to another window; a missing window or 3D
    // mode ends it.
    const bool ending = !m_directionMode || !video;
    // The camera is stopped while the old window is still attached: a detached layer sends nothing.
    if (ending) StopJoystick();
    m_video = video;
    m_client = client;
    m_drawArea = drawArea;
    m_dragging = 0;
    // The zone is already off by now, so this only leaves direction mode and tells the view, if
    // the mode was still on.
    if (ending) EndJoystick();
    if (!video) m_directionMode = 0;
    m_lastWheel = 0;
}

// Returns -1 without configuration or window, -2 without a PTZ interface, otherwise the
// interface's own answer. OnWheel takes 0 as success.
int CMyLayerWnd::SendPTZ(int command, int speed) {
    if (!m_config || !m_video) return -1;
    CWaitCursor wait;
    IPTZCfg* ptz = m_config->GetPTZCfg();
    if (!ptz) return -2;
    // The channel fields are fixed-size arrays, so their size goes along as the bound. The
    // temporary strings live until the whole call has ended, which keeps the c_str() pointers
    // valid.
    const int answer =
        ptz->ControlPTZCmd(TextFromField(m_channel.channelId, sizeof m_channel.channelId).c_str(),
                           TextFromField(m_channel.domainId, sizeof m_channel.domainId).c_str(),
                           TextFromField(m_channel.domainRoute, sizeof m_channel.domainRoute).c_str(), command, speed);
    ptz->Release();
    Report(answer);
    return answer;
}

int CMyLayerWnd::Send3D(const Control3DParameter& parameter) {
    if (!m_config || !m_video) return -1;
    CWaitCursor wait;
    IPTZCfg* ptz = m_config->GetPTZCfg();
    if (!ptz) return -2;
    const int answer =
        ptz->Control3D(TextFromField(m_channel.channelId, sizeof m_channel.channelId).c_str(),
                       TextFromField(m_channel.domainId, sizeof m_channel.domainId).c_str(),
                       TextFromField(m_channel.domainRoute, sizeof m_channel.domainRoute).c_str(), &parameter);
    ptz->Release();
    Report(answer);
    return answer;
}

// Only 301 and -301 are passed on to the view; any other answer is left to the caller.
void CMyLayerWnd::Report(int answer) {
    if ((answer == 301 || answer == -301) && m_view)
        SendMessage(WindowHandle(m_view.data()), kLayerReportMessage, static_cast<WPARAM>(answer), 1);
}

void CMyLayerWnd::StopJoystick() {
    if (m_zone == kJoystickOff) return;
    // Set before the stop is sent, so a nested or repeated call returns at once and the command
    // goes out once.
    m_zone = kJoystickOff;
    SendPTZ(0, 50);
    m_joystick = {0, 0};
    if (m_video) m_video->unsetCursor();
}

void CMyLayerWnd::EndJoystick() {
    // The stop goes first: leaving direction mode detaches the layer, and a
    // detached layer sends nothing, so the camera would keep moving.
    StopJoystick();
    if (m_directionMode) {
        // Cleared before the message, because SendMessage returns only after the view has handled
        // it; a call back into this layer then finds the mode already off.
        m_directionMode = 0;
        if (m_view) SendMessage(WindowHandle(m_view.data()), WM_COMMAND, kCmdExit3D, 0);
    }
}

void CMyLayerWnd::SetZoneCursor() {
    if (m_video && m_zone >= 10) m_video->setCursor(QCursor(ShapeOfZone(m_zone)));
}

// Sends no command yet: the camera starts to move when TrackJoystick finds the pointer in a zone
// other than the centre.
void CMyLayerWnd::StartJoystick(int x, int y) {
    m_joystick = {x, y};
    m_zone = kJoystickCentre;
    if (m_video) m_video->setFocus();
    SetZoneCursor();
}

void CMyLayerWnd::TrackJoystick(int x, int y) {
    const int zone = JoystickZone(m_joystick, {x, y}, m_client.right - m_client.left, m_client.bottom - m_client.top);
    // Moves inside one zone send nothing; the command goes out once per change of zone, not once
    // per mouse move.
    if (zone == m_zone) return;
    m_zone = zone;
    if (zone == kJoystickOff) return;
    SetZoneCursor();
    const ZoneCommand command = CommandOfZone(zone);
    SendPTZ(command.command, command.speed);
}

void CMyLayerWnd::OnWheel(bool forward) {
    // A refused zoom starts no timer, as there is no movement to stop.
    if (SendPTZ(forward ? 13 : 14, 50) != 0) return;
    m_lastWheel = m_clock.TickMs();
    // Further turns only renew m_lastWheel. The running timer is not restarted, so OnZoomTimer has
    // to measure the pause itself.
    if (!m_zoomTimer.isActive()) m_zoomTimer.start();
}

void CMyLayerWnd::OnZoomTimer() {
    // Turns at ticks 1000 and 1150 with timer ticks at 1200 and 1400: the first finds 50 ms and
    // waits, the second finds 250 ms and sends the stop.
    if (TickDiff(m_clock.TickMs(), m_lastWheel) < kZoomStopDelayMs) return;
    SendPTZ(0, 0);
    m_zoomTimer.stop();
}

void CMyLayerWnd::ShowExitMenu(int x, int y) {
    const int width = m_client.right - m_client.left, height = m_client.bottom - m_client.top;
    // In a client area 640 wide, x = 610 is at or past 600, so the menu is shifted left by its own
    // width.
    const bool left = x >= width - kMenuEdge, up = y >= height - kMenuEdge;
    if (m_menuHook) {
        m_menuHook({x, y}, left, up);
        return;
    }
    if (!m_video) return;
    CWatchedWindow<QMenu> menu(m_video);
    QAction* exit = menu->addAction(QString::fromStdWString(m_exitText));
    QPoint at = m_video->mapToGlobal(QPoint(x, y));
    const QSize size = menu->sizeHint();
    if (left) at.rx() -= size.width();
    if (up) at.ry() -= size.height();
    // The menu runs its own event loop, in which the view may be destroyed; m_view is therefore
    // tested after exec has returned.
    if (menu->exec(at) == exit && m_view) SendMessage(WindowHandle(m_view.data()), WM_COMMAND, kCmdExit3D, 0);
}

// The result is 1 only when a cursor was set for kSetCursor; all other notices give 0. The
// joystick state is read once at the start, so each branch acts on the state before the notice.
int CMyLayerWnd::OnMouseNotice(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!m_video) return 0;
    const bool joystick = m_zone != kJoystickOff;
    if (msg == PlayLayout::kSetCursor) {
        if (m_zone < 10) return 0;
        SetZoneCursor();
        return 1;
    }
    if (msg == PlayLayout::kTimer) {
        if (!m_directionMode || joystick) OnZoomTimer();
        return 0;
    }
    // In direction mode any button press ends a running joystick, and EndJoystick leaves the mode
    // with it. Only the middle button starts one, and the wheel zooms only while it is out.
    if (m_directionMode) {
        switch (msg) {
        case PlayLayout::kMouseMove:
            if (joystick) TrackJoystick(XOf(lParam), YOf(lParam));
            break;
        case PlayLayout::kLButtonDown:
        case PlayLayout::kLButtonUp:
        case PlayLayout::kLButtonDblClk:
        case PlayLayout::kRButtonDown:
            if (joystick) EndJoystick();
            break;
        case PlayLayout::kMButtonDown:
            if (joystick) {
                EndJoystick();
            } else {
                StartJoystick(XOf(lParam), YOf(lParam));
            }
            break;
        case PlayLayout::kMouseWheel:
            if (joystick) OnWheel(static_cast<int16_t>(HIWORD(static_cast<uint32_t>(wParam))) > 0);
            break;
        default:
            break;
        }
        return 0;
    }
    const int x = XOf(lParam), y = YOf(lParam);
    switch (msg) {
    case PlayLayout::kMouseMove:
        if (m_dragging) {
            // The corners are sorted so that left <= right and top <= bottom; the direction is
            // kept apart. A drag from (200,150) to (80,220) gives {80,150,200,220} with
            // m_draggedRight false.
            m_drag = {std::min<LONG>(m_start.x, x), std::min<LONG>(m_start.y, y), std::max<LONG>(m_start.x, x),
                      std::max<LONG>(m_start.y, y)};
            m_draggedRight = x >= m_start.x;
        } else if (joystick) {
            TrackJoystick(x, y);
        }
        break;
    case PlayLayout::kLButtonDown:
        // A press that ends the joystick starts no drag, so the release that follows finds
        // m_dragging 0 and sends no 3D request.
        if (joystick) {
            EndJoystick();
        } else {
            m_start = {x, y};
            m_drag = {x, y, x, y};
            m_draggedRight = true;
            m_dragging = 1;
        }
        m_video->setFocus();
        break;
    case PlayLayout::kLButtonUp: {
        if (joystick) EndJoystick();
        if (!m_dragging) break;
        m_dragging = 0;
        const int width = m_client.right - m_client.left, height = m_client.bottom - m_client.top;
        // An empty client area gives no scale for the request, so the drag is dropped. A click
        // without a move is still sent, with a rectangle of zero width and height.
        if (width > 0 && height > 0) {
            const int answer = Send3D(Compute3DParameter(width, height, m_drag, m_draggedRight));
            if (answer != 0) LogWrite("Send3DControl %d", answer);
        }
        m_start = {0, 0};
        m_drag = {0, 0, 0, 0};
        break;
    }
    case PlayLayout::kRButtonDown:
        m_video->setFocus();
        if (joystick) {
            EndJoystick();
        } else {
            ShowExitMenu(x, y);
        }
        break;
    case PlayLayout::kMButtonDown:
        if (joystick) {
            EndJoystick();
        } else if (!m_dragging) {
            StartJoystick(x, y);
        }
        m_video->setFocus();
        break;
    case PlayLayout::kMouseWheel:
        // Unlike in direction mode, the wheel here puts the joystick away instead of zooming; the
        // next turn zooms.
        if (joystick) {
            EndJoystick();
        } else {
            OnWheel(static_cast<int16_t>(HIWORD(static_cast<uint32_t>(wParam))) > 0);
        }
        break;
    default:
        break;
    }
    return 0;
}

void CMyLayerWnd::Draw(QPainter& painter, const RECT& drawArea) {
    const int clientWidth = m_client.right - m_client.left, clientHeight = m_client.bottom - m_client.top;
    if (!m_video || clientWidth <= 0 || clientHeight <= 0) return;
    const int drawWidth = drawArea.right - drawArea.left, drawHeight = drawArea.bottom - drawArea.top;
    // A drag may leave the window, so the frame is clamped to the client area for drawing: a left
    // edge of -10 becomes 0. m_drag itself stays unclamped for the request.
    const RECT drag = {std::clamp<LONG>(m_drag.left, 0, clientWidth), std::clamp<LONG>(m_drag.top, 0, clientHeight),
                       std::clamp<LONG>(m_drag.right, 0, clientWidth),
                       std::clamp<LONG>(m_drag.bottom, 0, clientHeight)};
    // With a client 640 wide and a picture 1920 wide starting at 0, x = 160 lands on 160 * 1920 /
    // 640 = 480. The early return above rules out a division by zero.
    auto scaleX = [&](int x) { return drawArea.left + x * drawWidth / clientWidth; };
    auto scaleY = [&](int y) { return drawArea.top + y * drawHeight / clientHeight; };
    // Text and frame grow with the picture to stay readable once it is scaled to the window: a
    // width of 1280 gives 36 pixel text and a pen of 2.
    int fontSize = 12, weight = 400, pen = 1;
    if (drawWidth >= 1800) {
        fontSize = 60, weight = 800, pen = 4;
    } else if (drawWidth >= 1000) {
        fontSize = 36, weight = 700, pen = 2;
    } else if (drawWidth >= 600) {
        fontSize = 24, weight = 500;
    }
    // The blink counts drawn pictures, not time: of every 25, the first 10 show neither text nor
    // joystick and the next 15 show both.
    if (m_blink % 25 > 9) {
        const QRect text(drawArea.left + drawWidth / 2, drawArea.top + 5, drawWidth / 2 - 5, drawHeight / 2 - 5);
        QFont font(QStringLiteral("SimSun"));
        font.setPixelSize(fontSize);
        font.setWeight(static_cast<QFont::Weight>(weight));
        painter.setFont(font);
        painter.setPen(ToQColor(PtzPalette::kLayerText));
        painter.drawText(text, Qt::AlignRight | Qt::TextSingleLine,
                         QString::fromStdWString(m_directionMode ? m_directionText : m_3dText));
        if (m_zone != kJoystickOff && !m_joystickPicture.isNull()) {
            // m_joystick is the top left corner of the image; its side is measured in client
            // pixels and scaled like any other point.
            const QRect square(QPoint(scaleX(m_joystick.x), scaleY(m_joystick.y)),
                               QPoint(scaleX(m_joystick.x + kJoystickSquare), scaleY(m_joystick.y + kJoystickSquare)));
            painter.drawImage(square, m_joystickPicture);
        }
    }
    ++m_blink;
    // Outside the blink, so the frame stays visible on each picture during a drag.
    if (m_dragging && !m_directionMode) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(ToQColor(PtzPalette::kLayerFrame), pen));
        painter.drawRect(
            QRect(QPoint(scaleX(drag.left), scaleY(drag.top)), QPoint(scaleX(drag.right), scaleY(drag.bottom))));
    }
}
