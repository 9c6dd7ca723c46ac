/*
 * Takes snapshots, records clips and runs the zoom window for the playback sessions of a view,
 * each addressed by its index. A snapshot or clip request checks the user's right, builds a file
 * name from folder, time and channel number, and passes it to the session through Control. The
 * decoder reports the finished file later through DecoderEventProc, on its own thread, and the
 * toast is then shown on the view's thread. LoadTexts has to run before that, since the toast
 * titles come from it.
 */
#include "plugins/hisvideo/view/CHisMedia.h"

#include <QGuiApplication>
#include <QScreen>

#include "common/DebugPrintf.h"
#include "common/LocalTime.h"
#include "common/StringUtil.h"
#include "platform/ui/WaitCursor.h"
#include "playwnd/IVideoPlayWnd.h"
#include "plugins/api/UserRights.h"
#include "plugins/hisvideo/engine/CRecordPlay.h"
#include "plugins/hisvideo/engine/IFileCodec.h"
#include "plugins/hisvideo/view/CHisView.h"
#include "plugins/hisvideo/view/CVideoZoomDlg.h"
#include "plugins/kit/MediaFolders.h"
#include "plugins/kit/MediaSettings.h"
#include "xml/ICuConfig.h"

CHisMedia::CHisMedia(CHisView& view) : m_view(view) {}

CHisMedia::~CHisMedia() = default;

void CHisMedia::LoadTexts() {
    m_photoTitle = m_view.Text("msg", "msg_photo");
    m_clipTitle = m_view.Text("realtime", "video_clip");
    m_stopClipTitle = m_view.Text("realtime", "stop_clip");
}

// Fills `channel` and takes the number from the last two characters of its id:
// "PU-0000000000001-VI-0-01" gives 1. An id shorter than two characters gives 0, and -1 means the
// session refused the request, so callers stop only on a negative value.
int CHisMedia::ChannelNumber(IFileCodec* session, ZPlayChannelInfo* channel) {
    if (session->Control(kControlChannelRecord, 0, channel) != 0) return -1;
    const std::string id = TextFromField(channel->channelId, sizeof channel->channelId);
    return id.size() >= 2 ? StrToInt(id.substr(id.size() - 2)) : 0;
}

void CHisMedia::TakeSnapshot(int index) {
    CWaitCursor wait;
    IFileCodec* session = m_view.Session(index);
    // The session is checked first, so the right is not asked for an index without one; StartClip
    // asks in the other order.
    if (!session || !m_view.CheckRight(kRightLocalMedia)) return;
    const std::string folder = MediaFolder(m_view.Config(), "photo_path", m_view.PluginFolder());
    ZPlayChannelInfo channel{};
    const int number = ChannelNumber(session, &channel);
    if (number < 0) return;
    const MediaSettings settings = ReadMediaSettings(m_view.Config());
    std::string path = m_namer.Next(folder, LocalNow(), "IMG", number, settings.jpeg ? "jpg" : "bmp");
    // Control takes a writable pointer, hence data() on a non-const string, which stays alive
    // until the call returns.
    session->Control(kControlSnapshot, 0, path.data());
}

void CHisMedia::StartClip(int index) {
    if (!m_view.CheckRight(kRightLocalMedia)) return;
    IFileCodec* session = m_view.Session(index);
    if (!session) return;
    const std::string folder = MediaFolder(m_view.Config(), "rec_path", m_view.PluginFolder());
    ZPlayChannelInfo channel{};
    const int number = ChannelNumber(session, &channel);
    if (number < 0) return;
    const MediaSettings settings = ReadMediaSettings(m_view.Config());
    ClipRequest request{};
    request.limitType = settings.limitType;
    request.limit = settings.limit;
    request.format = settings.format;
    const std::string name = m_namer.Next(folder, LocalNow(), "REC", number, "");
    CopyTextToField(request.fileName, sizeof request.fileName, name.c_str());
    // A failure is only logged here; the toast for a started clip comes from the decoder's event,
    // not from this result.
    const int result = session->Control(kControlClip, 1, &request);
    if (result != 0) DebugPrintf("StartRecordVideo fail [%d]\n", result);
}

void CHisMedia::ShowZoom(int index) {
    CWaitCursor wait;
    IFileCodec* session = m_view.Session(index);
    if (!session || !m_view.PlayWnd()) return;
    // Built on first use and kept until CloseZoom, so its position survives between uses.
    if (!m_zoomDlg) {
        m_zoomDlg = std::make_unique<CVideoZoomDlg>(&m_view);
        // Makes it a top-level window although the view is passed to its constructor.
        m_zoomDlg->setWindowFlag(Qt::Window);
        m_zoomDlg->setToolTip(QString::fromStdWString(m_view.Text("realtime", "zoomtip")));
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            // Half the window's size is taken off the centre: on a 1920 x 1040 area at 0,0 a 400 x
            // 300 window goes to 759,369.
            m_zoomDlg->move(area.center() - QPoint(m_zoomDlg->width() / 2, m_zoomDlg->height() / 2));
        }
    }
    m_zoomDlg->Open();
    m_zoomDlg->AttachSession(session, m_view.PlayWnd()->GetVideoHwnd(index));
}

// Must run while the ending session can still be found under its index, because the window is told
// which session to let go.
void CHisMedia::ReleaseZoomOf(int index) {
    if (m_zoomDlg) m_zoomDlg->OnSessionEnding(m_view.Session(index));
}

// Does not bring up a zoom window the user has closed.
void CHisMedia::ShowZoomWindow(bool visible) {
    if (m_zoomDlg && m_zoomDlg->IsOpen()) m_zoomDlg->setVisible(visible);
}

void CHisMedia::EnableZoomWindow(bool enabled) {
    if (m_zoomDlg) m_zoomDlg->setEnabled(enabled);
}

void CHisMedia::CloseZoom() {
    if (m_zoomDlg) m_zoomDlg->OnCancel();
    m_zoomDlg.reset();
}

// `user` is the CHisMedia the callback was registered with. A snapshot's path arrives in `data`,
// that of a clip's start or end in `extra`; other kinds, a zero flag or a missing path are
// answered with 1 and dropped.
int32_t CHisMedia::DecoderEventProc(int32_t kind, int32_t flag, void* data, void* extra, void* user) {
    auto* media = static_cast<CHisMedia*>(user);
    if (!media) return 0;
    if (media->m_view.IsClosing() || flag == 0) return 1;
    const void* path = kind == kPlayEventSnapshot ? data : extra;
    if ((kind != kPlayEventSnapshot && kind != kPlayEventRecordStart && kind != kPlayEventRecordEnd) || !path) return 1;
    // Decoders report on their own threads: the toast is the user-interface thread's.
    const std::wstring file = AnsiToWide(static_cast<const char*>(path));
    // The call runs later, so it carries its own copy of the path. `media` is captured as a plain
    // pointer and has to outlive the posted call.
    media->m_view.PostToView([media, kind, file] { media->OnDecoderEvent(kind, file); });
    return 1;
}

void CHisMedia::OnDecoderEvent(int kind, const std::wstring& path) {
    // The last branch means the end of a clip, since DecoderEventProc lets only three kinds
    // through.
    const std::wstring& title = kind == kPlayEventSnapshot      ? m_photoTitle
                                : kind == kPlayEventRecordStart ? m_clipTitle
                                                                : m_stopClipTitle;
    m_view.ShowToast(title, path, 1, path);
}
