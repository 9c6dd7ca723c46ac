#pragma once
// The playback view's play-window control: the play window's notices, the
// context menu and its commands, starting and closing playback and downloads
// through the view's play registry, the sessions' notices and continued play,
// and the cells whose showing is intercepted.
// User-interface thread, but for OnSessionNotice, which copies what a
// session's thread gives it and posts it to the view.
#include <QImage>
#include <cstdint>
#include <functional>
#include <string>

#include "common/WinTypes.h"
#include "playwnd/ZPlayChannelInfo.h"
#include "playwnd/ZPlayWndNotice.h"
#include "plugins/hisvideo/models/PlayWindowExtra.h"

class CHisView;
class IFileCodec;
struct HisContextMenu;
struct ZStoreLogQuery;
struct ZStoreLogRecord;

class CHisPlayControl {
public:
    explicit CHisPlayControl(CHisView& view) : m_view(view) {}
    CHisPlayControl(const CHisPlayControl&) = delete;
    CHisPlayControl& operator=(const CHisPlayControl&) = delete;

    // The play button's pictures (the play window keeps pointers to them) and the toasts' title.
    void LoadPictures();
    void LoadTexts();

    LRESULT OnPlayWndNotice(ZPlayWndNotice* notice);
    // The context menu's commands on the window it was opened on.
    void OnCommand(UINT id);
    int StartPlay(const char* key, int windowIndex, const ZPlayChannelInfo& channel, int recordIndex);
    int StartDownload(const std::wstring& path, const ZPlayChannelInfo& channel);
    void CloseCodecAsync(int kind, int index, const std::wstring& text);
    void CloseCodec(int kind, int index, const std::wstring& text);
    IFileCodec* Session(int index);
    // The sessions with a decoder in windows [first, last), but `skip`, stop (1) or resume (0) showing.
    void InterceptWindows(int first, int last, int skip, int stop);

    // Any thread: a session's notice (CHisView::CodecEventProc).
    void OnSessionNotice(HWND owner, int mode, int kind, int value, void* data);

    const ZPlayWndNotice& ContextNotice() const { return m_contextNotice; }
    uint16_t NextDownloadId() const { return m_nextDownloadId; }
    void SetNextDownloadId(uint16_t id) { m_nextDownloadId = id; }
    void SetContextMenuHook(std::function<void(HisContextMenu&)> hook) { m_menuHook = std::move(hook); }

private:
    // What a session notice carries, copied off the session's thread.
    struct CodecEvent {
        HWND owner = nullptr;
        int mode = 0, kind = 0, value = 0;
        bool hasChannel = false;
        ZPlayChannelInfo channel{};
        std::string text;  // a path or file name the notice carried
    };

    void ShowContextMenu();
    void SessionControl(int index, int code, int argument = 0, void* pointer = nullptr);
    void ApplyInterceptRange(int packedCounts);
    int WindowOfOwner(HWND owner);
    void OnCodecEvent(const CodecEvent& event);
    void OnPlaybackEnd(int index, const ZPlayChannelInfo& channel);
    void ContinuePlay(int index, int recordIndex, const ZPlayChannelInfo& channel, const ZStoreLogQuery& query,
                      const ZStoreLogRecord& record);
    void SetPlayButton(int index, bool playing);
    bool ReadExtra(int index, PlayWindowExtra& extra);
    std::wstring ErrorText(int code);
    void PostDownloadNotice(const ZPlayChannelInfo* channel, int value, const std::wstring& text, int kind,
                            int stateType, int code);
    void UpdatePlayList(int index, const ZPlayChannelInfo* channel, int operation);

    CHisView& m_view;
    uint16_t m_nextDownloadId = 1;
    ZPlayWndNotice m_contextNotice{};
    std::wstring m_playTipTitle, m_portMapping;
    QImage m_playPicture, m_playHotPicture, m_pausePicture, m_pauseHotPicture;
    std::function<void(HisContextMenu&)> m_menuHook;
};
