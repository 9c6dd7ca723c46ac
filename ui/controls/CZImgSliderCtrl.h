#pragma once
// The picture slider (volume, play-back position, PTZ speed, picture
// parameters): a background picture with a thumb dragged along a track, an
// integer range and position, an "available" limit beyond which the position
// cannot go (the reachable part of a recording), an optional fill picture up
// to that limit, page steps on track clicks and a tooltip showing the position.
//
// It reports to its parent with WM_NOTIFY (wParam its id, lParam an NMHDR):
//   ISN_POSCHANGING (-22) on every move of a dragged thumb, after the position changed;
//   NM_RELEASEDCAPTURE (-16) when the thumb is released or the track clicked;
//   TTN_NEEDTEXTW (-530) forwarded from the thumb's tooltip: the parent may fill
//   the text; otherwise the slider writes the position.
#include "common/WinTypes.h"
#include "controls/ImgSliderTrack.h"
#include "platform/ui/MessageHandler.h"
#include "platform/ui/WindowConstants.h"

#include <QImage>
#include <QWidget>

class CToolTipCtrl;
class CZThumbButton;

constexpr UINT ISN_POSCHANGING = static_cast<UINT>(-22);

class CZImgSliderCtrl : public QWidget, public IMessageHandler {
public:
    static constexpr int kThumbId = 100;

    explicit CZImgSliderCtrl(QWidget* parent = nullptr);
    ~CZImgSliderCtrl() override;

    // Places the slider in the parent with the control id (shown with WS_VISIBLE).
    BOOL Create(DWORD style, const RECT& rect, QWidget* parent, UINT id);

    // Background by skin name (null drops the slider's own picture); the slider
    // takes the picture's size.
    void SetBkImage(const char* name);
    // A background the caller owns and keeps alive.
    void SetSharedBkImage(const QImage* picture);
    void SetThumbImages(const char* normal, const char* selected, int cropX = 0, int cropY = 0);
    void SetSharedThumbImages(const QImage* normal, const QImage* selected, int cropX = 0, int cropY = 0);
    void SetThumbToolTip(CToolTipCtrl* toolTip);
    int GetBkWidth() const;
    int GetBkHeight() const;

    // Neither the position nor the limit is clamped again.
    void SetRange(int minimum, int maximum);
    void GetRange(int* minimum, int* maximum) const;
    // Clamped to [minimum, available limit].
    void SetPos(int position);
    int GetPos() const { return m_track.position; }
    // Returns the previous step; -1 makes a track click jump to the clicked place.
    int SetPageStep(int step);
    // Clamped to [minimum, maximum]. Call after SetRange: with the default
    // limit 0 no position above 0 can be set.
    void SetAvailablePos(int limit);
    void SetFillImage(const QImage* picture);
    void SetBkColor(COLORREF colour);
    void SetHorizontal(BOOL horizontal);
    void SetTrackMargin(int pixels);
    void SetThumbOffset(int pixels);
    // Shows or hides the thumb, then enables or disables the slider.
    void EnableSlider(BOOL show);
    BOOL IsDragging() const { return m_dragging ? TRUE : FALSE; }

    // Called by the thumb with cursor positions in screen coordinates.
    void MoveThumb(POINT from, POINT to, BOOL notify);
    void OnThumbReleased(POINT from, POINT to);
    void SetDragging(bool dragging) { m_dragging = dragging; }

    CZThumbButton* GetThumb() const { return m_thumb; }

    // TTN_NEEDTEXTW from the thumb.
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    const QImage* CurrentBackground() const;
    void SizeToBackground();
    ImgSliderTrack::Box ClientBox() const;
    RECT ThumbRect() const;
    void PlaceThumb();
    void UpdateAvailablePixel();
    void Notify(UINT code);

    ImgSliderTrack m_track;
    CZThumbButton* m_thumb;              // child window, id 100
    const QImage* m_sharedBk = nullptr;  // the caller's
    QImage m_ownBk;
    const QImage* m_fill = nullptr;  // the caller's
    bool m_dragging = false;
    COLORREF m_bkColour = 0;
    bool m_bkColourOn = false;
};
