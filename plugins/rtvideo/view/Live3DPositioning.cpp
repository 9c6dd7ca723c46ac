// The live view's 3D positioning: the layer put over one playing window from
// the context menu (32859) or the middle button, its mouse input and overlay,
// and its end (32857).
#include <QPainter>
#include <strings.h>

#include "common/LogWrite.h"
#include "common/StringUtil.h"
#include "device/IDeviceConfig.h"
#include "device/config/IPTZCfg.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/WindowHandle.h"
#include "playwnd/IVideoPlayWnd.h"
#include "playwnd/layout/LayoutMessages.h"
#include "plugins/rtvideo/organ/COrganDevDlg.h"
#include "plugins/rtvideo/view/CMyLayerWnd.h"
#include "plugins/rtvideo/view/CZRTVideoView.h"
#include "plugins/rtvideo/view/LiveViewPrompts.h"

namespace {

constexpr const char* kTavAdapter = "ZevoPlayCtrlTav";

}  // namespace

// The channel is handed out even when the answer is false because of another decoder; without
// channel information it stays untouched.
bool CZRTVideoView::IsTavChannel(int index, ZPlayChannelInfo* channel) {
    ZPlayChannelInfo info{};
    if (!m_playWnd || m_playWnd->GetChannelInfo(index, &info) != 0) return false;
    if (channel) *channel = info;
    return strcasecmp(TextFromField(info.decoder, sizeof info.decoder).c_str(), kTavAdapter) == 0;
}

void CZRTVideoView::Start3DPositioning(int index) { Start3D(index, nullptr); }

void CZRTVideoView::Start3DFromMouse(int index, const ZPlayChannelInfo& channel) { Start3D(index, &channel); }

// Shared by the menu, which passes null and has the channel read here, and the mouse, which passes
// the one it has already read.
void CZRTVideoView::Start3D(int index, const ZPlayChannelInfo* fromMouse) {
    if (!m_playWnd) return;
    if (!IsInSemicolonList(m_rights, kPtzRight)) {
        ShowMessageBox(this, Text("public", "p_right_control"), Text("public", "p_prompt"), kMessageStyleWarning);
        return;
    }
    // The old layer must end before m_layerIndex and m_layerRateMode are overwritten, or its
    // window could not be set back. It ends even if the new window is then refused.
    if (m_layer && m_layer->Video()) Exit3DPositioning();
    ZPlayChannelInfo channel{};
    if (fromMouse) {
        channel = *fromMouse;
    } else if (m_playWnd->GetChannelInfo(index, &channel) != 0) {
        return;
    }
    if (channel.ptz == 0) {
        ShowMessageBox(this, Text("public", "p_gu_ptz_right"), Text("public", "p_prompt"), kMessageStyleWarning);
        return;
    }
    // Everything that changes the window happens inside this call, so nothing is half set up when
    // the decoder cannot be had.
    WithDecoder(index, [&](IZevoPlayCtrl& decoder, HWND surface) {
        ZVideoInfo info{0, 0, -1};
        decoder.GetVideoInfo(&info, surface);
        // The -1 set above remains if no mode was filled in, and like 0 it needs no change. A mode
        // of 2 is remembered, replaced by 0 and set again by Exit3DPositioning.
        if (info.rateMode != 0 && info.rateMode != -1) {
            m_layerRateMode = info.rateMode;
            decoder.SetScreenScale(surface, 0);
        }
        QWidget* video = WidgetFromHandle(surface);
        if (!m_layer) m_layer = std::make_unique<CMyLayerWnd>();
        const RECT client{0, 0, video ? video->width() : 0, video ? video->height() : 0};
        m_layer->Attach(video, client, {0, 0, info.width, info.height});
        const std::string domainId = TextFromField(channel.domainId, sizeof channel.domainId);
        // The device configuration is pointed at the channel's own domain before the layer
        // receives it.
        if (m_devConfig) m_devConfig->Attach(m_command, "", domainId.c_str(), m_sessionId.c_str());
        m_layer->Bind(m_language, channel, fromMouse ? 1 : 0, this, m_devConfig);
        m_layerIndex = index;
        m_playWnd->SetWndMouseMode(index, 1);
        decoder.EnableDrawNotify(surface, 1);
    });
}

// Undoes Start3D in the window and then detaches the layer, whose video widget is needed until
// then to find the surface. The layer object is kept for the next start.
void CZRTVideoView::Exit3DPositioning() {
    if (!m_layer || !m_layer->Video() || !m_playWnd) return;
    const HWND surface = WindowHandle(m_layer->Video());
    DecoderTokenHold token(m_tokens, surface);
    // With the token in use elsewhere nothing is changed and the layer stays attached, so the exit
    // can be called again.
    if (!token.Held()) return;
    if (IZevoPlayCtrl* decoder = m_playWnd->GetDecoderByHwnd(surface)) {
        decoder->EnableDrawNotify(surface, 0);
        // Here -1 means that Start3D left the scale alone, so there is nothing to set back.
        if (m_layerRateMode != -1) decoder->SetScreenScale(surface, m_layerRateMode);
        decoder->Release();
    }
    if (m_layerIndex >= 0) m_playWnd->SetWndMouseMode(m_layerIndex, 0);
    m_layer->Attach(nullptr, {0, 0, 0, 0}, {0, 0, 0, 0});
    m_layerRateMode = -1;
    m_layerIndex = -1;
}

void CZRTVideoView::Undo3DPositioning() {
    if (!m_layer || !m_layer->Video() || !m_devConfig) return;
    CWaitCursor wait;
    IPTZCfg* ptz = m_devConfig->GetPTZCfg();
    if (!ptz) return;
    const ZPlayChannelInfo& channel = m_layer->Channel();
    // A failure is only logged; the operator gets no message from here.
    const int result = ptz->Goback3D(TextFromField(channel.channelId, sizeof channel.channelId).c_str());
    if (result != 0) LogWrite("PTZ3DGoback %d", result);
    ptz->Release();
}

void CZRTVideoView::On3DResult(int code, int kind) {
    // Without the panel the text is empty, but the box or pop-up still appears.
    const std::wstring text = m_panel ? m_panel->GetErrorTextW(code, L"") : std::wstring();
    if (kind == 0) {
        ShowMessageBox(this, text, Text("public", "p_prompt"), kMessageStyleWarning);
    } else {
        ShowToast(Text("realtime", "PTZ_control"), text, 0, L"", 255);
    }
}

LRESULT CZRTVideoView::On3DMouseNotice(const ZPlayWndNotice& notice) {
    const int index = notice.index;
    // Taken before a new layer can start, so a middle click in the layer's own window does not
    // start it over.
    const bool layerWindow = m_layer && m_layer->Video() && index == m_layerIndex;
    if (notice.message == PlayLayout::kMButtonDown && !layerWindow && m_playWnd && m_playWnd->IsPlaying(index)) {
        ZPlayChannelInfo channel{};
        if (IsTavChannel(index, &channel)) Start3DFromMouse(index, channel);
    }
    // Asked again after the possible start, so the click that opened the layer is also passed on
    // to it.
    if (!m_layer || !m_layer->Video()) return 0;
    return m_layer->OnMouseNotice(notice.message, notice.wParam, notice.lParam);
}

void CZRTVideoView::Draw3DLayer(void* painter, const RECT* area) {
    // The painter arrives untyped and must really be a QPainter, as the cast cannot check it.
    if (m_layer && painter && area) m_layer->Draw(*static_cast<QPainter*>(painter), *area);
}
