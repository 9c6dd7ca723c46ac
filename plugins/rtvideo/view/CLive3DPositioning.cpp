/*
 * Lays one mouse-driven layer over a single playing window at a time and takes it off again. Start
 * checks the right and the channel, borrows the window's decoder, attaches the layer and turns on
 * the window's mouse mode and draw notices; Exit reverses this through the decoder, and Detach
 * clears what needs no decoder. The layer is active while it has a video widget, so the object
 * itself can stay for the next start until Close destroys it. m_layerIndex and m_layerRateMode
 * describe the active window, and Detach sets both back to -1.
 */
#include "plugins/rtvideo/view/CLive3DPositioning.h"

#include <QPainter>
#include <strings.h>

#include "common/LogWrite.h"
#include "common/StringUtil.h"
#include "device/config/IPTZCfg.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/WindowConstants.h"
#include "platform/ui/WindowHandle.h"
#include "playwnd/IVideoPlayWnd.h"
#include "playwnd/LayoutMessages.h"
#include "plugins/api/UserRights.h"
#include "plugins/rtvideo/organ/COrganDevDlg.h"
#include "plugins/rtvideo/view/CMyLayerWnd.h"
#include "plugins/rtvideo/view/DecoderTokenHold.h"
#include "plugins/rtvideo/view/DecoderTokenMap.h"
#include "plugins/rtvideo/view/ILive3DView.h"
#include "plugins/rtvideo/view/LiveRights.h"

namespace {

constexpr const char* kTavAdapter = "ZevoPlayCtrlTav";

}  // namespace

CLive3DPositioning::CLive3DPositioning(ILive3DView& view) : m_view(view) {}

CLive3DPositioning::~CLive3DPositioning() = default;

// The channel is handed out as soon as it could be read, even when the answer is false because
// another adapter plays it. The adapter name is compared without regard to case.
bool CLive3DPositioning::IsTavChannel(int index, ZPlayChannelInfo* channel) {
    ZPlayChannelInfo info{};
    IVideoPlayWnd* playWnd = m_view.PlayWnd();
    if (!playWnd || playWnd->GetChannelInfo(index, &info) != 0) return false;
    if (channel) *channel = info;
    return strcasecmp(TextFromField(info.decoder, sizeof info.decoder).c_str(), kTavAdapter) == 0;
}

void CLive3DPositioning::Start(int index) { Start(index, nullptr); }

void CLive3DPositioning::StartFromMouse(int index, const ZPlayChannelInfo& channel) { Start(index, &channel); }

void CLive3DPositioning::Start(int index, const ZPlayChannelInfo* fromMouse) {
    IVideoPlayWnd* playWnd = m_view.PlayWnd();
    if (!playWnd) return;
    if (!RequireRight(m_view, m_view, kRightPtz, m_view.ViewWidget())) return;
    // Exit needs the old window's index and rate mode, which the code below overwrites, so it has
    // to run first. It also runs before the channel is checked: a start refused for lack of PTZ
    // still ends the earlier layer.
    if (m_layer && m_layer->Video()) Exit();
    ZPlayChannelInfo channel{};
    // OnMouseNotice has already read the channel for its adapter test; a start from the menu has
    // to read it here.
    if (fromMouse) {
        channel = *fromMouse;
    } else if (playWnd->GetChannelInfo(index, &channel) != 0) {
        return;
    }
    if (channel.ptz == 0) {
        m_view.ShowMessageBox(m_view.ViewWidget(), m_view.Text("public", "p_gu_ptz_right"),
                              m_view.Text("public", "p_prompt"), MB_ICONEXCLAMATION);
        return;
    }
    m_view.WithDecoder(index, [&](IZevoPlayCtrl& decoder, HWND surface) {
        ZVideoInfo info{0, 0, -1};
        decoder.GetVideoInfo(&info, surface);
        // The rate mode is remembered only when there is one to put back. With a mode of 2,
        // m_layerRateMode becomes 2, the scale goes to 0 for the layer's time, and Exit sets 2
        // again; with 0 or -1 the member stays -1 and Exit leaves the scale alone.
        if (info.rateMode != 0 && info.rateMode != -1) {
            m_layerRateMode = info.rateMode;
            decoder.SetScreenScale(surface, 0);
        }
        QWidget* video = WidgetFromHandle(surface);
        if (!m_layer) m_layer = std::make_unique<CMyLayerWnd>();
        const RECT client{0, 0, video ? video->width() : 0, video ? video->height() : 0};
        m_layer->Attach(video, client, {0, 0, info.width, info.height});
        const std::string domainId = TextFromField(channel.domainId, sizeof channel.domainId);
        m_device = DeviceConfigFor({m_view.CommandChannel(), "", domainId, m_view.SessionId()});
        // The layer gets a plain pointer to the device object, which m_device goes on owning; it
        // must therefore live as long as the layer may use it.
        m_layer->Bind(m_view.Language(), channel, fromMouse ? 1 : 0, m_view.ViewWidget(), m_device.get());
        m_layerIndex = index;
        playWnd->SetWndMouseMode(index, 1);
        decoder.EnableDrawNotify(surface, 1);
    });
}

// Callers make sure that m_layer exists. No decoder is touched, so this also works when the render
// window has already gone. The mouse mode is given back before the index is cleared.
void CLive3DPositioning::Detach() {
    IVideoPlayWnd* playWnd = m_view.PlayWnd();
    if (playWnd && m_layerIndex >= 0) playWnd->SetWndMouseMode(m_layerIndex, 0);
    m_layer->Attach(nullptr, {0, 0, 0, 0}, {0, 0, 0, 0});
    m_layerRateMode = -1;
    m_layerIndex = -1;
}

void CLive3DPositioning::Exit() {
    IVideoPlayWnd* playWnd = m_view.PlayWnd();
    if (!m_layer || !m_layer->Video() || !playWnd) return;
    const HWND surface = WindowHandle(m_layer->Video());
    // Without the token the decoder may not be touched: Exit returns and the layer stays attached
    // with its state intact.
    DecoderTokenHold token(m_view.Tokens(), surface);
    if (!token.Held()) return;
    // The decoder obtained here must be released. When the surface has none, there is nothing to
    // restore and only Detach remains to be done.
    if (IZevoPlayCtrl* decoder = playWnd->GetDecoderByHwnd(surface)) {
        decoder->EnableDrawNotify(surface, 0);
        if (m_layerRateMode != -1) decoder->SetScreenScale(surface, m_layerRateMode);
        decoder->Release();
    }
    Detach();
}

void CLive3DPositioning::Undo() {
    if (!m_layer || !m_layer->Video() || !m_device) return;
    CWaitCursor wait;
    IPTZCfg* ptz = m_device->GetPTZCfg();
    if (!ptz) return;
    const ZPlayChannelInfo& channel = m_layer->Channel();
    const int result = ptz->Goback3D(TextFromField(channel.channelId, sizeof channel.channelId).c_str());
    if (result != 0) LogWrite("PTZ3DGoback %d", result);
    ptz->Release();
}

void CLive3DPositioning::OnResult(int code, int kind) {
    const std::wstring text = m_view.Panel() ? m_view.Panel()->GetErrorTextW(code, L"") : std::wstring();
    if (kind == 0) {
        m_view.ShowMessageBox(m_view.ViewWidget(), text, m_view.Text("public", "p_prompt"), MB_ICONEXCLAMATION);
    } else {
        m_view.ShowToast(m_view.Text("realtime", "PTZ_control"), text, 0, L"", 255);
    }
}

// A middle click on another playing window moves the layer there, while one on the layer's own
// window is ordinary input for the layer.
LRESULT CLive3DPositioning::OnMouseNotice(const ZPlayWndNotice& notice) {
    const int index = notice.index;
    IVideoPlayWnd* playWnd = m_view.PlayWnd();
    const bool layerWindow = m_layer && m_layer->Video() && index == m_layerIndex;
    if (notice.message == PlayLayout::kMButtonDown && !layerWindow && playWnd && playWnd->IsPlaying(index)) {
        ZPlayChannelInfo channel{};
        if (IsTavChannel(index, &channel)) StartFromMouse(index, channel);
    }
    // Asked again because the start above may just have attached the layer; the click that started
    // it then reaches the layer as well.
    if (!m_layer || !m_layer->Video()) return 0;
    return m_layer->OnMouseNotice(notice.message, notice.wParam, notice.lParam);
}

void CLive3DPositioning::Draw(void* painter, const RECT* area) {
    if (m_layer && painter && area) m_layer->Draw(*static_cast<QPainter*>(painter), *area);
}

// Goes straight to Detach instead of Exit, since the surface that Exit would restore no longer
// exists.
void CLive3DPositioning::OnWindowGone(HWND window) {
    if (m_layer && m_layer->Video() && WindowHandle(m_layer->Video()) == window) Detach();
}

int CLive3DPositioning::WindowOfSurface(HWND surface) const {
    IVideoPlayWnd* playWnd = m_view.PlayWnd();
    if (!playWnd || !surface) return -1;
    const int total = playWnd->GetTotalWindowCount();
    for (int i = 0; i < total; ++i)
        if (playWnd->GetVideoHwnd(i) == surface) return i;
    return -1;
}

// Swaps that do not concern the layer's surface are ignored. When the stream goes from window 2 to
// window 5, 5 takes the mouse mode, 2 loses it and m_layerIndex becomes 5. The remembered rate
// mode is kept, so a later Exit applies it to the new surface.
void CLive3DPositioning::OnRenderSwapped(HWND now, HWND before) {
    IVideoPlayWnd* playWnd = m_view.PlayWnd();
    if (!playWnd || !m_layer || !m_layer->Video() || WindowHandle(m_layer->Video()) != before) return;
    const int nowIndex = WindowOfSurface(now);
    playWnd->SetWndMouseMode(nowIndex, 1);
    if (m_layerIndex >= 0) playWnd->SetWndMouseMode(m_layerIndex, 0);
    QWidget* video = WidgetFromHandle(now);
    const RECT client{0, 0, video ? video->width() : 0, video ? video->height() : 0};
    m_layer->Attach(video, client, client);
    m_layerIndex = nowIndex;
}

void CLive3DPositioning::Close() {
    // The layer goes first because it was bound to a plain pointer to the device object.
    m_layer.reset();
    m_device.reset();
}
