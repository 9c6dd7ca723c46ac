#pragma once
// The playback view's media part: snapshots and clips of a cell's session
// (their files named by the view's media settings), the zoom window on a
// cell, and the decoders' events about the files they wrote, shown as toasts.
// User-interface thread, but for DecoderEventProc, which posts to it.
#include <cstdint>
#include <memory>
#include <string>

#include "plugins/kit/CMediaFileNamer.h"

class CHisView;
class CVideoZoomDlg;
class IFileCodec;
struct ZPlayChannelInfo;

class CHisMedia {
public:
    explicit CHisMedia(CHisView& view);
    ~CHisMedia();
    CHisMedia(const CHisMedia&) = delete;
    CHisMedia& operator=(const CHisMedia&) = delete;

    // The toasts' titles, once the language is there.
    void LoadTexts();
    void TakeSnapshot(int index);
    void StartClip(int index);
    void ShowZoom(int index);
    // Before the window's session ends: the zoom window lets go of it.
    void ReleaseZoomOf(int index);
    // The zoom window follows the tab's showing and enabling; an operator's close stays.
    void ShowZoomWindow(bool visible);
    void EnableZoomWindow(bool enabled);
    // The zoom window lets go of its session's decoder and closes.
    void CloseZoom();
    CVideoZoomDlg* ZoomDialog() const { return m_zoomDlg.get(); }

    // The decoders' callback (`user` is this part).
    static int32_t DecoderEventProc(int32_t kind, int32_t flag, void* data, void* extra, void* user);

private:
    int ChannelNumber(IFileCodec* session, ZPlayChannelInfo* channel);
    void OnDecoderEvent(int kind, const std::wstring& path);

    CHisView& m_view;
    std::unique_ptr<CVideoZoomDlg> m_zoomDlg;
    CMediaFileNamer m_namer;
    std::wstring m_photoTitle, m_clipTitle, m_stopClipTitle;
};
