#pragma once
// The main window: no system frame; it paints its own title bar, caption,
// caption buttons and borders from skin pictures, moves and sizes itself,
// asks before the client exits, and while the client is locked turns every
// click and every minimise, restore or close into the lock screen.
#include <functional>
#include <memory>

#include <QFont>
#include <QImage>
#include <QWidget>

#include "client/app/ShowMessageBox.h"
#include "client/host/CChildView.h"
#include "client/models/FrameGeometry.h"
#include "palette/Palette.h"
#include "platform/ui/UiWorker.h"

class CMainFrame : public QWidget {
public:
    struct Services {
        ShellFlags* flags = nullptr;
        IZLanguage* language = nullptr;
        MessageBoxFn messageBox;
        // Runs the lock screen; true when the operator passed it.
        std::function<bool(QWidget* owner)> unlock;
        // Called once the frame has closed (the program then ends).
        std::function<void()> closed;
    };

    CMainFrame(Services services, CChildView::Services viewServices);
    ~CMainFrame() override;

    CChildView& View() { return *m_view; }
    const FrameMetrics& Metrics() const { return m_metrics; }

    void SetCaptionColour(COLORREF colour) { m_captionColour = colour; }
    // Repaints the left half of the title bar, where the caption text is.
    void RefreshCaption();
    void RefreshCaptionButtons();

    // The lock screen; on success the host unlocks and the flag is cleared.
    bool PromptUnlock();

    // What the hit test answers at a client point.
    int HitTest(int x, int y) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool IsLocked() const { return m_services.flags && m_services.flags->locked.load() != 0; }
    void UpdateHover(const QPoint& point);
    void ToggleMaximise();
    void LoadPictures();

    Services m_services;
    std::unique_ptr<CChildView> m_view;
    FrameMetrics m_metrics;
    QImage m_titleMid, m_icon, m_close, m_closeHot, m_max, m_maxHot, m_restore, m_restoreHot, m_min, m_minHot;
    QImage m_leftBorder, m_rightBorder, m_bottomBorder;
    QFont m_captionFont;
    COLORREF m_captionColour = Palette::kFrameCaptionText;
    CaptionButton m_hover = CaptionButton::None;
    uint32_t m_lastClick = 0;
    bool m_wasMinimised = false;
    CUiWorker m_uiCalls;  // last member: calls after a window-state change, dropped once the frame goes
};
