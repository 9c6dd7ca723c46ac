#pragma once
// The live view's 3D positioning: the layer put over one playing window from
// the context menu (32859) or the middle button, its mouse input and overlay,
// the undo (the device goes back) and its end (32857). The layer follows its
// stream when the stream moves to another window and ends with its window.
#include <memory>

#include "common/WinTypes.h"
#include "device/DeviceConfigPtr.h"
#include "playwnd/ZPlayChannelInfo.h"
#include "playwnd/ZPlayWndNotice.h"

class CMyLayerWnd;
class ILive3DView;

class CLive3DPositioning {
public:
    explicit CLive3DPositioning(ILive3DView& view);
    ~CLive3DPositioning();
    CLive3DPositioning(const CLive3DPositioning&) = delete;
    CLive3DPositioning& operator=(const CLive3DPositioning&) = delete;

    void Start(int index);
    void StartFromMouse(int index, const ZPlayChannelInfo& channel);
    void Exit();
    void Undo();
    // Message 2525 of the layer: a 3D answer of 301 or -301.
    void OnResult(int code, int kind);
    // The play window's mouse notice: the middle button starts, the layer takes the rest.
    LRESULT OnMouseNotice(const ZPlayWndNotice& notice);
    // Decoder event 9: the overlay over the drawn picture.
    void Draw(void* painter, const RECT* area);
    // The render window is gone: a layer over it ends.
    void OnWindowGone(HWND window);
    // The stream moved from `before` to `now`: the layer follows it.
    void OnRenderSwapped(HWND now, HWND before);
    // The layer goes (the view's closing).
    void Close();

    // Whether the window plays through the maker's adapter (the one with 3D positioning).
    bool IsTavChannel(int index, ZPlayChannelInfo* channel);
    CMyLayerWnd* Layer() const { return m_layer.get(); }

private:
    void Start(int index, const ZPlayChannelInfo* fromMouse);
    void Detach();
    int WindowOfSurface(HWND surface) const;

    ILive3DView& m_view;
    // The layer's own device object, made for its channel's domain when it starts.
    DeviceConfigPtr m_device;
    std::unique_ptr<CMyLayerWnd> m_layer;
    int m_layerIndex = -1;
    int m_layerRateMode = -1;  // the window's rate mode before the layer, -1 none
};
