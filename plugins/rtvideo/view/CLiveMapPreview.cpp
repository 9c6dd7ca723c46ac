/*
 * Takes a window's channel from its title to a map location and shows that map in a miniature.
 * Open runs a chain in which each step needs the one before: channel and texts, device lookup,
 * handover to the host, then the miniature, whose handle goes out in the preview request. A
 * failure before the handover succeeds leaves an earlier miniature as it was. The miniature is
 * reused until Close.
 */
#include "plugins/rtvideo/view/CLiveMapPreview.h"

#include "common/StringUtil.h"
#include "device/DeviceConfigPtr.h"
#include "device/DeviceRecords.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/WindowConstants.h"
#include "platform/ui/WindowHandle.h"
#include "playwnd/IVideoPlayWnd.h"
#include "plugins/api/UserRights.h"
#include "plugins/rtvideo/view/CMapMiniatureDlg.h"
#include "plugins/rtvideo/view/ILiveMapPreviewView.h"
#include "plugins/rtvideo/view/ILiveViewHost.h"
#include "plugins/rtvideo/view/LiveRights.h"
#include "plugins/rtvideo/view/MapPreviewRequest.h"

namespace {
constexpr const char* kMapSection = "realtime";
}  // namespace

CLiveMapPreview::CLiveMapPreview(ILiveMapPreviewView& view) : m_view(view) {}

CLiveMapPreview::~CLiveMapPreview() = default;

// Defined here because turning the dialog pointer into a QWidget pointer needs the full class,
// which the header only declares.
QWidget* CLiveMapPreview::Miniature() const { return m_miniature.get(); }

void CLiveMapPreview::Open(int index) {
    if (!RequireRight(m_view, m_view, kRightEMap, m_view.ViewWidget()->parentWidget())) return;
    IVideoPlayWnd* playWnd = m_view.PlayWnd();
    if (!playWnd) return;
    CWaitCursor wait;
    ZPlayChannelInfo info{};
    std::string text1, text2;
    if (playWnd->GetChannelInfo(index, &info) != 0 || playWnd->GetWndTexts(index, &text1, &text2) != 0) return;
    const std::string deviceId = TextFromField(info.deviceId, sizeof(info.deviceId));
    const std::string domainId = TextFromField(info.domainId, sizeof(info.domainId));
    const std::string route = TextFromField(info.domainRoute, sizeof(info.domainRoute));
    // Held by a local pointer: the device object serves this one lookup and goes when Open
    // returns.
    const DeviceConfigPtr config = DeviceConfigFor({m_view.CommandChannel(), deviceId, domainId, m_view.SessionId()});
    if (!config) return;
    // The channel name is what follows the last backslash: "Site\Gate\Cam 3" gives "Cam 3". A
    // title without a backslash ends the preview without a message.
    const size_t slash = text1.rfind('\\');
    if (slash == std::string::npos) return;
    const std::string channelName = text1.substr(slash + 1);
    GuMapLocation location{};
    // The lookup takes the channel name in the ANSI code page, while the title is UTF-8. Anything
    // but 0 means no location, which the operator learns from a toast.
    if (config->GetGuMapLocation(Utf8ToAnsi(channelName).c_str(), domainId.c_str(), route.c_str(), &location) != 0) {
        m_view.ShowToast(m_view.Text(kMapSection, "e_map"), m_view.Text(kMapSection, "emap_non-node"), 0,
                         std::wstring(), 0);
        return;
    }
    // The host gets the whole title, not just the channel name, and its 0 ends the preview before
    // a miniature is made or moved.
    if (m_view.Host().HandOverMapLocation(Utf8ToWide(text1), location) == 0) return;
    if (!m_miniature) m_miniature = std::make_unique<CMapMiniatureDlg>(m_view.DialogParent());
    const QWidget* view = m_view.ViewWidget();
    // The view's centre in screen coordinates less half the miniature's size, worked out again for
    // each preview because the view may have moved.
    m_miniature->move(view->mapToGlobal(view->rect().center()) -
                      QPoint(m_miniature->width() / 2, m_miniature->height() / 2));
    m_miniature->Open();
    MapPreviewRequest request;
    FillMapPreviewRequest(request, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(WindowHandle(m_miniature.get()))),
                          location);
    // The request is a local, so the receiver may use the pointer only during this call. The
    // caption is read from the same request afterwards.
    m_view.SendHostViewMessage(101, reinterpret_cast<LPARAM>(&request));
    m_miniature->SetCaption(m_view.Text(kMapSection, "emap_preview"),
                            TextFromField(request.areaName, sizeof(request.areaName)),
                            TextFromField(request.mapName, sizeof(request.mapName)));
    m_miniature->TakeSnapshot();
}

void CLiveMapPreview::OnTableVisibility(intptr_t value) {
    // One the operator closed stays closed until the next preview.
    if (m_miniature && !m_miniature->ClosedByOperator()) m_miniature->setVisible(value != 0);
}

void CLiveMapPreview::OnTableEnable(intptr_t value) {
    if (m_miniature) m_miniature->setEnabled(value != 0);
}

void CLiveMapPreview::Close() { m_miniature.reset(); }
