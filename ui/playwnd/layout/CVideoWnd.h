#pragma once
// The child window of a cell that a decoder draws into (its handle is what
// GetVideoHwnd gives out). It paints nothing itself: the display library
// paints the pictures, and where none is drawn the cell's video background
// shows through. In mouse mode 0 its mouse input goes on to the cell as
// ordinary messages (select, zoom, drag); in any other mode it is wrapped into
// WM_VIDEOWND_MOUSE for the owner (digital zoom, PTZ by mouse, drawing).
// A primary surface may carry a substitute laid exactly over it.
#include <QWidget>

#include <memory>

#include "platform/ui/MessageHandler.h"

class CPanelWnd;

class CVideoWnd : public QWidget, public IMessageHandler {
public:
    CVideoWnd(CPanelWnd& cell, bool primary, int id);
    ~CVideoWnd() override;

    int MouseMode() const { return m_mouseMode; }
    void SetMouseMode(int mode) { m_mouseMode = mode; }
    // Creates the substitute once (at the surface's place in the cell) and
    // hides this surface; returns the substitute.
    CVideoWnd* CreateSubstitute();
    // Destroys the substitute and shows this surface again; nothing without one.
    void DestroySubstitute();
    CVideoWnd* Substitute() const { return m_substitute.get(); }

    // WM_TIMER of the window's timers: raw input in a non-zero mouse mode.
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void PassOn(UINT message, QMouseEvent* event);
    LRESULT SendRaw(UINT message, uint32_t wParam, uint32_t lParam);

    CPanelWnd& m_cell;
    const bool m_primary;
    int m_mouseMode = 0;
    std::unique_ptr<CVideoWnd> m_substitute;
};

// The Windows key-and-button flags of a mouse event (MK_*).
uint32_t MouseKeyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
