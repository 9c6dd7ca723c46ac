#pragma once
// One cell of the split layout: a video surface with a tool strip (buttons,
// slider, caption), a status strip and a prompt text around it, or, when
// split, a grid of sub-windows that are cells themselves. It paints its strips
// from the layout window's colours, fonts and pictures, lays its children out
// on every size change and turns clicks, double clicks, the wheel and Esc into
// notices through the layout window.
#include <QImage>
#include <QWidget>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/MessageHandler.h"
#include "playwnd/ISeparateWnd.h"
#include "playwnd/layout/LayoutGeometry.h"

class CImgButton;
class CSeparateWnd;
class CVideoWnd;
class CZImgSliderCtrl;

class CPanelWnd : public QWidget, public IMessageHandler {
public:
    // parentCell: the cell a sub-window belongs to, null for a cell of the layout.
    CPanelWnd(CSeparateWnd& owner, CPanelWnd* parentCell, QWidget* parent, int id);
    ~CPanelWnd() override;

    CSeparateWnd& Owner() const { return m_owner; }
    CPanelWnd* ParentCell() const { return m_parentCell; }
    const std::vector<CPanelWnd*>& SubWindows() const { return m_subs; }
    int WindowCount() const { return m_subs.empty() ? 1 : static_cast<int>(m_subs.size()); }
    CPanelWnd* ShownAlone() const { return m_shownAlone; }
    void SetShownAlone(CPanelWnd* sub);
    CVideoWnd* Surface() const { return m_surface.get(); }

    CellFractions fractions;
    int userValue = 0;

    void Split(int rows, int cols);
    void AddToolButton(int number);
    void CreateSlider();
    CZImgSliderCtrl* Slider() const { return m_slider; }
    void SetSliderMargin(int pixels);
    // Gives the slider and its thumb the name the owner set for them.
    void NameSlider();
    void SetThumbOffset(int pixels);
    // After a strip or aspect change: re-places the content (of every sub-window).
    void Relayout();
    // Lays out the children for the current size and zoom state (also of
    // every sub-window), as a size change does.
    void Reflow();
    void SetStatusText(const char* utf8);
    void SetPromptText(const char* utf8);
    void SetCaption(const char* utf8);
    const std::wstring& StatusText() const { return m_status; }
    const std::wstring& PromptText() const { return m_prompt; }
    const std::wstring& Caption() const { return m_caption; }
    int ButtonNumber(UINT commandCode) const;  // -1 when no button has the code
    CImgButton* Button(int number) const;
    int ButtonCount() const { return static_cast<int>(m_tools.size()); }
    void SetButtonState(int number, const QImage* image, bool alternateHot);
    void SetButtonImages(int number, const QImage* normal, const QImage* hot);
    bool IsBlinkTimerRunning() const { return m_blinkRunning; }
    void SetExtra(const void* record);
    void GetExtra(void* record) const;
    int MouseMode() const;
    void SetMouseMode(int mode);
    // The video area of an unsplit cell for its client size.
    QRect VideoRect(bool relayout) const;

    // Mouse input as messages (from the cell itself or passed on by its
    // surface), points in the cell's client coordinates.
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void CreateSurface();
    void DestroyContent();
    void LayOutChildren(bool relayout);
    void PlaceToolbar(bool relayout);
    bool InDragArea(const QPoint& point) const;
    void OnLButtonDown(const QPoint& point, bool fromToolButton);
    void OnRButtonDown();
    void OnLButtonDblClk();
    void OnWheel(int delta, const QPoint& global, uint32_t keys);
    LRESULT OnNotify(WPARAM wParam, LPARAM lParam);
    // Asks the owner for the tooltip of tool button `number` (into `text`, 80
    // characters, when given) and names the button with it; the owner's answer.
    int NameToolButton(int number, wchar_t* text = nullptr);
    void OnCommand(int id);
    void SelectHere();
    void BlinkTick();
    void UpdateBlinkTimer();
    void PaintSplitLines(QPainter& painter);
    void PaintContent(QPainter& painter);
    bool IsSplit() const { return !m_subs.empty(); }

    CSeparateWnd& m_owner;
    CPanelWnd* m_parentCell;
    std::vector<CPanelWnd*> m_subs;  // children of this widget
    CPanelWnd* m_shownAlone = nullptr;
    std::unique_ptr<CVideoWnd> m_surface;
    std::wstring m_status;
    std::wstring m_prompt;
    std::wstring m_caption;
    int m_captionLeftLimit = 0;
    std::vector<CImgButton*> m_tools;  // children of this widget
    // Each button's pictures when it does not blink: the registered ones, or
    // the caller's from SetButtonImages.
    std::vector<std::pair<const QImage*, const QImage*>> m_base;
    std::map<int, QImage> m_statePictures;
    std::map<int, bool> m_alternateHot;
    std::map<int, int> m_blinkPhase;
    CZImgSliderCtrl* m_slider = nullptr;  // child of this widget
    std::array<uint8_t, kWndExtraSize> m_extra{};
    bool m_blinkRunning = false;
};
