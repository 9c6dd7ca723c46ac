// Snapshots, clips and the zoom window of a playback cell, and the decoders'
// events about the files they wrote.
#include <QGuiApplication>
#include <QScreen>

#include "common/DebugPrintf.h"
#include "common/StringUtil.h"
#include "platform/ui/WaitCursor.h"
#include "playwnd/IVideoPlayWnd.h"
#include "plugins/hisvideo/engine/CRecordPlay.h"
#include "plugins/hisvideo/engine/IFileCodec.h"
#include "plugins/hisvideo/view/CHisView.h"
#include "plugins/hisvideo/view/CVideoZoomDlg.h"
#include "plugins/kit/MediaFolders.h"
#include "plugins/kit/MediaSettings.h"
#include "xml/ICuConfig.h"

int CHisView::ChannelNumber(IFileCodec* session, ZPlayChannelInfo* channel) {
    if (session->Control(kControlChannelRecord, 0, channel) != 0) return -1;
    const std::string id = TextFromField(channel->channelId, sizeof channel->channelId);
    return id.size() >= 2 ? StrToInt(id.substr(id.size() - 2)) : 0;
}

void CHisView::TakeSnapshot(int index) {
    CWaitCursor wait;
    IFileCodec* session = Session(index);
    if (!session || !CheckRight("0")) return;
    const std::string folder = MediaFolder(m_config, "photo_path", m_pluginFolder);
    ZPlayChannelInfo channel{};
    const int number = ChannelNumber(session, &channel);
    if (number < 0) return;
    const MediaSettings settings = ReadMediaSettings(m_config);
    std::string path = m_namer.Next(folder, LocalNow(), "IMG", number, settings.jpeg ? "jpg" : "bmp");
    session->Control(kControlSnapshot, 0, path.data());
}

void CHisView::StartClip() {
    if (!CheckRight("0")) return;
    IFileCodec* session = Session(m_contextNotice.index);
    if (!session) return;
    const std::string folder = MediaFolder(m_config, "rec_path", m_pluginFolder);
    ZPlayChannelInfo channel{};
    const int number = ChannelNumber(session, &channel);
    if (number < 0) return;
    const MediaSettings settings = ReadMediaSettings(m_config);
    ClipRequest request{};
    request.limitType = settings.limitType;
    request.limit = settings.limit;
    request.format = settings.format;
    const std::string name = m_namer.Next(folder, LocalNow(), "REC", number, "");
    CopyTextToField(request.fileName, sizeof request.fileName, name.c_str());
    const int result = session->Control(kControlClip, 1, &request);
    if (result != 0) DebugPrintf("StartRecordVideo fail [%d]\n", result);
}

void CHisView::ShowZoom() {
    CWaitCursor wait;
    const int index = m_contextNotice.index;
    IFileCodec* session = Session(index);
    if (!session || !m_playWnd) return;
    if (!m_zoomDlg) {
        m_zoomDlg = std::make_unique<CVideoZoomDlg>(this);
        m_zoomDlg->setWindowFlag(Qt::Window);
        m_zoomDlg->setToolTip(QString::fromStdWString(Text("realtime", "zoomtip")));
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            m_zoomDlg->move(area.center() - QPoint(m_zoomDlg->width() / 2, m_zoomDlg->height() / 2));
        }
    }
    m_zoomDlg->Open();
    m_zoomDlg->AttachSession(session, m_playWnd->GetVideoHwnd(index));
}

void CHisView::ReleaseZoomOf(int index) {
    if (m_zoomDlg) m_zoomDlg->OnSessionEnding(Session(index));
}

int32_t CHisView::DecoderEventProc(int32_t kind, int32_t flag, void* data, void* extra, void* user) {
    auto* view = static_cast<CHisView*>(user);
    if (!view) return 0;
    if (view->m_closing || flag == 0) return 1;
    const void* path = kind == kPlayEventSnapshot ? data : extra;
    if ((kind != kPlayEventSnapshot && kind != kPlayEventRecordStart && kind != kPlayEventRecordEnd) || !path) return 1;
    // Decoders report on their own threads: the toast is the user-interface thread's.
    const std::wstring file = AnsiToWide(static_cast<const char*>(path));
    view->m_worker.Post([view, kind, file] { view->OnDecoderEvent(kind, file); });
    return 1;
}

void CHisView::OnDecoderEvent(int kind, const std::wstring& path) {
    const std::wstring& title = kind == kPlayEventSnapshot      ? m_photoTitle
                                : kind == kPlayEventRecordStart ? m_clipTitle
                                                                : m_stopClipTitle;
    ShowToast(title, path, 1, path);
}
