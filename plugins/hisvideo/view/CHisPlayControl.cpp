/*
 * Turns what happens in the play window into orders to playback sessions, and what the sessions
 * report into changes on screen. Cell notices and menu commands go down as Control codes through
 * SessionControl, or as a posted close. Reports come up through OnSessionNotice, which copies them
 * into a CodecEvent for OnCodecEvent to apply to sliders, play buttons, the record list and
 * toasts. When a playback ends its close is posted, and ContinuePlay may then start the next
 * record in the same cell. m_contextNotice names the cell OnCommand acts on, so it must be set
 * before a command runs.
 */
#include "plugins/hisvideo/view/CHisPlayControl.h"

#include <QCursor>
#include <QTimer>

#include <cstdio>
#include <cstring>

#include "common/StringUtil.h"
#include "controls/SkinImage.h"
#include "device/DeviceRecords.h"
#include "language/TextTemplate.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/WindowHandle.h"
#include "platform/ui/WindowMessages.h"
#include "playwnd/IVideoPlayWnd.h"
#include "plugins/api/UserRights.h"
#include "plugins/hisvideo/dialogs/IHisRecordList.h"
#include "plugins/hisvideo/engine/CRecordPlay.h"
#include "plugins/hisvideo/engine/IFileCodec.h"
#include "plugins/hisvideo/models/RecordChannel.h"
#include "plugins/hisvideo/view/CHisMedia.h"
#include "plugins/hisvideo/view/CHisView.h"
#include "plugins/hisvideo/view/HisContextMenu.h"
#include "record/RecordTime.h"

namespace {

// Cuts the text to the notice's fixed buffer and keeps room for the terminator: a buffer of 64
// would take 63 characters. An empty text leaves just the terminator.
void CopyToNoticeText(ZPlayWndNotice& notice, const std::wstring& text) {
    size_t i = 0;
    for (; i + 1 < static_cast<size_t>(kNoticeTextChars) && i < text.size(); ++i)
        notice.text[i] = static_cast<char16_t>(text[i]);
    notice.text[i] = 0;
}

// Tips of notices 1503-1508.
const char* const kTipKeys[] = {"pause", "stop", "fast", "slow", "sound", "photo"};

}  // namespace

void CHisPlayControl::LoadPictures() {
    LoadSkinImage("history\\cu_his_play.jpg", m_playPicture);
    LoadSkinImage("history\\cu_his_sel_play.jpg", m_playHotPicture);
    LoadSkinImage("history\\cu_his_pause.jpg", m_pausePicture);
    LoadSkinImage("history\\cu_his_sel_pause.jpg", m_pauseHotPicture);
}

void CHisPlayControl::LoadTexts() { m_playTipTitle = m_view.Text("history", "recmsg_tip"); }

// Null for a cell without a session, and also once the view has given up its registry, so callers
// test the result or go through SessionControl.
IFileCodec* CHisPlayControl::Session(int index) {
    return m_view.RecordPlay() ? m_view.RecordPlay()->GetSession(index) : nullptr;
}

// A cell without a session makes this a no-op, and `pointer` then keeps whatever the caller put
// there.
void CHisPlayControl::SessionControl(int index, int code, int argument, void* pointer) {
    if (IFileCodec* session = Session(index)) session->Control(code, argument, pointer);
}

// Answers the play window synchronously: tips are written into the notice itself, and the result
// goes back both in the notice and as the return value. The result is zeroed first, and the drag
// query is the one case that changes it. Notices are dropped while the view closes, as the
// sessions they address are being stopped.
LRESULT CHisPlayControl::OnPlayWndNotice(ZPlayWndNotice* notice) {
    if (!notice) return 0;
    notice->result = 0;
    if (!m_view.PlayWnd() || m_view.IsClosing()) return 0;
    const int index = notice->index;
    switch (notice->code) {
    case PWN_CONTEXT:
        // The whole notice is kept because the chosen command arrives later and finds its cell
        // through this copy.
        m_contextNotice = *notice;
        ShowContextMenu();
        break;
    case PWN_DBLCLICK:
        // With a cell zoomed the others stop showing; with none zoomed they resume. The
        // double-clicked cell is left out either way.
        if (m_view.InterceptShow())
            InterceptWindows(0, m_view.PlayWnd()->GetWindowCount(FALSE), index,
                             m_view.PlayWnd()->GetZoomedCell() >= 0 ? 1 : 0);
        break;
    case 8:
        SessionControl(index, kControlRefresh);
        break;
    case kSliderReleased:
        SessionControl(index, kControlSeek, m_view.PlayWnd()->GetWndSliderPos(index));
        break;
    case kToolPlay:
        SessionControl(index, kControlTogglePause);
        break;
    case kToolPause:
        SessionControl(index, kControlPause);
        break;
    case kToolStop:
        CloseCodecAsync(0, index, std::wstring());
        break;
    case kToolFast:
        SessionControl(index, kControlFaster);
        break;
    case kToolSlow:
        SessionControl(index, kControlSlower);
        break;
    case kToolSound:
        // OnCommand takes its cell from m_contextNotice, so the button's notice replaces the last
        // menu's before the command runs.
        m_contextNotice = *notice;
        OnCommand(kCmdSound);
        break;
    case kToolSnapshot:
        m_view.TakeSnapshot(index);
        break;
    case PWN_SWAPPED:
        UpdatePlayList(index, nullptr, IHisRecordList::kPlayListSwap);
        break;
    case PWN_LAYOUT_CHANGED: {
        // For this notice the index field holds two window counts, not a cell. Posting the work
        // lets the notice return first.
        const int packed = index;
        m_view.PostToView([this, packed] { ApplyInterceptRange(packed); });
        break;
    }
    case PWN_DRAG_QUERY:
        notice->result = Session(index) ? 1 : 0;
        break;
    case kTipSlider: {
        // Without a session the buffer stays zeroed and the tip is empty. The last character is
        // zeroed again afterwards, so the copy stops inside the buffer even if the session filled
        // it completely.
        wchar_t text[kNoticeTextChars] = {};
        SessionControl(index, kControlTimeText, 0, text);
        text[kNoticeTextChars - 1] = 0;
        CopyToNoticeText(*notice, text);
        break;
    }
    case kTipPlay: {
        IFileCodec* session = Session(index);
        // The tip names what a click would do: `pause` when a session exists and says it is not
        // paused, `play` for a paused or an empty cell.
        const bool playing = session && session->Control(kControlIsPaused, 0, nullptr) == 0;
        CopyToNoticeText(*notice, m_view.Text("history", playing ? "pause" : "play"));
        break;
    }
    default:
        // Codes above kTipPlay index kTipKeys from 0, so 1503 gives `pause` and 1508 gives
        // `photo`. kTipLast must stay in step with the table's length, or the index would run past
        // its end.
        if (notice->code > kTipPlay && notice->code <= kTipLast)
            CopyToNoticeText(*notice, m_view.Text("history", kTipKeys[notice->code - kTipPlay - 1]));
        break;
    }
    return notice->result;
}

// Zeroing first makes `extra` readable even when this returns false, which ShowContextMenu relies
// on for continuePlay. Callers that write the structure back go on only after a true result.
bool CHisPlayControl::ReadExtra(int index, PlayWindowExtra& extra) {
    std::memset(&extra, 0, sizeof extra);
    return m_view.PlayWnd() && m_view.PlayWnd()->GetWndExtra(index, &extra) != 0;
}

// Gathers the cell's state into HisMenuFacts and leaves the choice of entries to
// BuildHisContextMenu. Without a session the session facts keep their defaults.
void CHisPlayControl::ShowContextMenu() {
    const int index = m_contextNotice.index;
    HisMenuFacts facts;
    if (IFileCodec* session = Session(index)) {
        facts.hasSession = true;
        ZVideoInfo info{0, 0, -1};
        session->Control(kControlVideoInfo, 0, &info);
        facts.scale = info.rateMode;
        facts.sound = session->Control(kControlSoundFlag, 0, nullptr);
        facts.clipping = session->Control(kControlIsRecording, 0, nullptr) != 0;
    }
    PlayWindowExtra extra;
    facts.hasExtra = ReadExtra(index, extra);
    facts.continuePlay = extra.continuePlay != 0;
    HisContextMenu menus;
    BuildHisContextMenu(menus, facts,
                        [this](const char* section, const char* key) { return m_view.Text(section, key); });
    // A hook gets the finished menu in place of the popup, so no command follows unless the hook's
    // owner sends one.
    if (m_menuHook) {
        m_menuHook(menus);
        return;
    }
    const QPoint at = QCursor::pos();
    menus.menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x(), at.y(), WindowHandle(&m_view));
}

// Acts on the cell a menu or the sound button stored last. Clip and zoom go through the view,
// which reads the same cell from ContextNotice. Unknown ids are ignored.
void CHisPlayControl::OnCommand(UINT id) {
    const int index = m_contextNotice.index;
    switch (id) {
    case kCmdCloseRecord:
        CloseCodecAsync(0, index, std::wstring());
        break;
    case kCmdStopAllRecords:
        // Index -1 makes CloseCodec go through the windows of the current layout.
        CloseCodecAsync(0, -1, std::wstring());
        break;
    case kCmdSound: {
        CWaitCursor wait;
        SessionControl(index, kControlToggleSound);
        break;
    }
    case kCmdSnapshot:
        m_view.TakeSnapshot(index);
        break;
    case kCmdZoom:
        m_view.ShowZoom();
        break;
    case kCmdStartClip:
        m_view.StartClip();
        break;
    case kCmdStopClip: {
        CWaitCursor wait;
        SessionControl(index, kControlClip, 0);
        break;
    }
    case kCmdContinuePlay: {
        // The extra is read, changed and written back whole, so the cell's record index and search
        // key survive the toggle. OnPlaybackEnd reads the new flag when the record runs out.
        PlayWindowExtra extra;
        if (!ReadExtra(index, extra)) break;
        extra.continuePlay = extra.continuePlay ? 0 : 1;
        m_view.PlayWnd()->SetWndExtra(index, &extra);
        break;
    }
    default:
        // The distance from kCmdScaleFull is the argument: kCmdScaleFull itself sends 0 and the
        // next id 1, so these ids must stay consecutive.
        if (id >= kCmdScaleFull && id <= kCmdScaleWide2) {
            CWaitCursor wait;
            SessionControl(index, kControlScreenScale, static_cast<int>(id - kCmdScaleFull));
        }
        break;
    }
}

// A skip of -1 leaves no window out, and an empty or reversed range does nothing.
void CHisPlayControl::InterceptWindows(int first, int last, int skip, int stop) {
    for (int i = first; i < last; ++i) {
        if (i == skip) continue;
        IFileCodec* session = Session(i);
        if (session && session->Control(kControlHasDecoder, 0, nullptr) != 0)
            session->Control(kControlInterceptShow, stop, nullptr);
    }
}

// The upper 16 bits hold the old window count, the lower 16 the new one. Going from 4 windows to 1
// packs as 0x00040001, so windows 1 to 3 stop showing; going back gives 0x00010004 and the same
// three resume. Equal counts change nothing. The closing test is repeated because the call has
// waited in the view's queue.
void CHisPlayControl::ApplyInterceptRange(int packedCounts) {
    if (m_view.IsClosing() || !m_view.PlayWnd()) return;
    const int before = (static_cast<uint32_t>(packedCounts) >> 16) & 0xFFFF, after = packedCounts & 0xFFFF;
    if (after < before)
        InterceptWindows(after, before, -1, 1);
    else if (after > before)
        InterceptWindows(before, after, -1, 0);
}

// Returns -1 when the right is missing or the registry or play window is gone, else the registry's
// own result, where 0 counts as success. The right is checked first, so a refusal leaves the cell
// untouched.
int CHisPlayControl::StartPlay(const char* key, int windowIndex, const ZPlayChannelInfo& channel, int recordIndex) {
    if (!m_view.CheckRight(kRightPlayback)) return -1;
    if (!m_view.RecordPlay() || !m_view.PlayWnd()) return -1;
    PlayWindowExtra extra;
    // OnPlaybackEnd later hands these fields to the record list to find the following record.
    // Reading the extra before changing it keeps the cell's continuePlay flag.
    if (ReadExtra(windowIndex, extra)) {
        extra.recordIndex = recordIndex;
        CopyTextToField(extra.searchKey, sizeof extra.searchKey, key);
        m_view.PlayWnd()->SetWndExtra(windowIndex, &extra);
    }
    // The window's session ends unless this record already plays in it.
    if (m_view.RecordPlay()->FindPlayByRecord(channel) != m_view.PlayWnd()->GetVideoHwnd(windowIndex))
        m_view.ReleaseZoomOf(windowIndex);
    // Session notices come back to the view, decoder events go straight to the media part. Both
    // are passed as raw pointers and must outlive the session.
    const int result = m_view.RecordPlay()->StartPlay(windowIndex, channel, &CHisView::CodecEventProc, &m_view,
                                                      &CHisMedia::DecoderEventProc, &m_view.Media());
    // After a successful start the selection moves to the following window and wraps round: with 4
    // windows, a start in window 3 selects window 0. While a cell is zoomed the selection stays.
    if (result == 0 && m_view.PlayWnd()->GetZoomedCell() < 0) {
        const int count = m_view.PlayWnd()->GetWindowCount(FALSE);
        if (count > 0) m_view.PlayWnd()->SelectWindow((windowIndex + 1) % count);
    }
    return result;
}

// Returns 0 when the registry is gone or yields no id. The id comes back as the low half of the
// value in this download's notices, which is how OnCodecEvent knows what to close.
int CHisPlayControl::StartDownload(const std::wstring& path, const ZPlayChannelInfo& channel) {
    if (!m_view.RecordPlay()) return 0;
    const uint16_t id = m_view.RecordPlay()->TakeDownloadId(m_nextDownloadId);
    if (id == 0) return 0;
    return m_view.RecordPlay()->StartDownload(channel, id, WideToUtf8(path), &CHisView::CodecEventProc, &m_view);
}

void CHisPlayControl::CloseCodecAsync(int kind, int index, const std::wstring& text) {
    // Never on the thread that delivered a notice: stopping a session waits
    // for its notice thread. The close runs on the next turn of the
    // user-interface thread, where the registry and the cells live.
    m_view.PostToView([this, kind, index, text] { CloseCodec(kind, index, text); });
}

// The button shows what a click would do, so a playing cell gets the pause pictures.
void CHisPlayControl::SetPlayButton(int index, bool playing) {
    if (!m_view.PlayWnd()) return;
    m_view.PlayWnd()->SetWndToolButtonImage(index, kToolPlay, playing ? &m_pausePicture : &m_playPicture,
                                            playing ? &m_pauseHotPicture : &m_playHotPicture);
}

// Kind 1 closes a download, with `index` as its 16-bit id. Kind 0 closes playback, with `index` as
// the window, or negative for the whole layout. Other kinds are ignored.
void CHisPlayControl::CloseCodec(int kind, int index, const std::wstring& text) {
    if (!m_view.RecordPlay()) return;
    if (kind == 1) {
        m_view.RecordPlay()->StopDownload(static_cast<uint16_t>(index));
        return;
    }
    if (kind != 0 || !m_view.PlayWnd()) return;
    // The zoom window must let go before StopPlay ends the session it draws on. The list entry,
    // button and slider are reset afterwards, which brings the cell back to its idle look.
    const auto closeOne = [&](int window) {
        m_view.ReleaseZoomOf(window);
        m_view.RecordPlay()->StopPlay(window, WideToUtf8(text));
        UpdatePlayList(window, nullptr, IHisRecordList::kPlayListRemove);
        SetPlayButton(window, false);
        m_view.PlayWnd()->SetWndSliderLimit(window, 0);
        m_view.PlayWnd()->SetWndSliderPos(window, 0);
    };
    if (index >= 0) {
        closeOne(index);
        return;
    }
    const int count = m_view.PlayWnd()->GetWindowCount(FALSE);
    for (int i = 0; i < count; ++i) closeOne(i);
    UpdatePlayList(-1, nullptr, IHisRecordList::kPlayListRemove);
}

void CHisPlayControl::UpdatePlayList(int index, const ZPlayChannelInfo* channel, int operation) {
    if (m_view.RecordList()) m_view.RecordList()->UpdatePlayList(index, channel, operation);
}

void CHisPlayControl::PostDownloadNotice(const ZPlayChannelInfo* channel, int value, const std::wstring& text, int kind,
                                         int stateType, int code) {
    if (m_view.RecordList()) m_view.RecordList()->PostDownloadNotice(channel, value, text, kind, stateType, code);
}

// Code 1010 looks up `errcode1010`. An int takes at most 11 characters, so with the prefix and
// terminator the key needs no more than 19 of the 32 bytes.
std::wstring CHisPlayControl::ErrorText(int code) {
    char key[32];
    std::snprintf(key, sizeof key, "errcode%d", code);
    return m_view.Text("history", key);
}

// Copies what `data` points to before posting, since the session's thread goes on once this
// returns. The type behind `data` follows from mode, kind and code alone, so the tests below must
// match what the sessions send, or a text would be read as a channel record.
void CHisPlayControl::OnSessionNotice(HWND owner, int mode, int kind, int value, void* data) {
    CodecEvent event;
    event.owner = owner;
    event.mode = mode;
    event.kind = kind;
    event.value = value;
    // Download notices pack a code above the id: 0x01690005 is code 361 for download 5.
    const int high = static_cast<int>((static_cast<uint32_t>(value) >> 16) & 0xFFFF);
    if (mode == kModeDownload && kind == kNoticeDownload && high == kDownloadAccepted) {
        // The pair and its path are ours.
        auto* info = static_cast<DownloadAcceptInfo*>(data);
        if (info) {
            if (info->record) {
                event.channel = *info->record;
                event.hasChannel = true;
            }
            if (info->targetPath) event.text = *info->targetPath;
            // Freed ahead of the closing test below, so a notice that arrives during shutdown does
            // not leak the pair.
            delete info->targetPath;
            delete info;
        }
    } else if (data) {
        // Texts: a download's new name (361), the path of a lost download or
        // playback (1010); every other notice carries the channel record.
        const bool text = (mode == kModeDownload && kind == kNoticeDownload && high == kDownloadPartial) ||
                          (kind == kNoticeError && (mode == kModeDownload ? high : value) == kErrorStreamLost);
        // For playback the error code is the whole value, for a download just its upper half,
        // hence the two forms in the test above.
        if (text) {
            event.text = static_cast<const char*>(data);
        } else {
            event.channel = *static_cast<const ZPlayChannelInfo*>(data);
            event.hasChannel = true;
        }
    }
    if (m_view.IsClosing()) return;
    m_view.PostToView([this, event] { OnCodecEvent(event); });
}

// Playback notices name their cell by its video window. A null owner is refused first, as it could
// match a cell that has no such window. An owner outside the current layout gives -1, and its
// event is dropped.
int CHisPlayControl::WindowOfOwner(HWND owner) {
    if (!m_view.PlayWnd() || !owner) return -1;
    const int count = m_view.PlayWnd()->GetWindowCount(FALSE);
    for (int i = 0; i < count; ++i)
        if (m_view.PlayWnd()->GetVideoHwnd(i) == owner) return i;
    return -1;
}

// Closing is tested again because the event may have been queued before shutdown began. `channel`
// points into `event` and is valid for this call only, so work that runs later must copy it.
void CHisPlayControl::OnCodecEvent(const CodecEvent& event) {
    if (m_view.IsClosing()) return;
    const ZPlayChannelInfo* channel = event.hasChannel ? &event.channel : nullptr;
    if (event.mode == kModeDownload) {
        const int id = event.value & 0xFFFF;
        const int high = static_cast<int>((static_cast<uint32_t>(event.value) >> 16) & 0xFFFF);
        // A failed download is reported to the list and closed. A lost stream also raises a toast,
        // with the path from the notice in front of the error text.
        if (event.kind == kNoticeError) {
            const std::wstring text = Utf8ToWide(event.text);
            PostDownloadNotice(channel, event.value, std::wstring(), 2, 2, high);
            if (high == kErrorStreamLost)
                m_view.ShowToast(m_view.Text("history", "download_tip"), text + ErrorText(kErrorStreamLost), 0,
                                 std::wstring());
            CloseCodecAsync(1, id, std::wstring());
        } else if (event.kind == kNoticeDownload) {
            // Partial and complete downloads are closed from here; the other codes just reach the
            // list.
            if (high == kDownloadAccepted) {
                PostDownloadNotice(channel, event.value, Utf8ToWide(event.text), 0, 4, high);
            } else if (high == kDownloadPartial) {
                PostDownloadNotice(nullptr, event.value, Utf8ToWide(event.text), 2, 4, high);
                CloseCodecAsync(1, id, std::wstring());
            } else if (high == kDownloadRemoved) {
                PostDownloadNotice(channel, event.value, std::wstring(), 1, 4, high);
            } else {
                PostDownloadNotice(channel, event.value, std::wstring(), 2, 4, high);
                if (high == kDownloadComplete) CloseCodecAsync(1, id, std::wstring());
            }
        }
        return;
    }
    const int index = WindowOfOwner(event.owner);
    if (index < 0 || !m_view.PlayWnd()) return;
    switch (event.kind) {
    case kNoticePosition:
        // The slider is left alone while the operator drags it, but position 1000, the end of the
        // record, is acted on even then.
        if (!m_view.PlayWnd()->IsWndSliderDragging(index)) m_view.PlayWnd()->SetWndSliderPos(index, event.value);
        if (event.value == 1000) OnPlaybackEnd(index, event.channel);
        break;
    case kNoticeCaching:
        m_view.PlayWnd()->SetWndSliderLimit(index, event.value);
        break;
    case kNoticeError:
        // A lost stream is announced and the session stays open; other errors close the cell and
        // pass their text to StopPlay. The toast counts windows from 1, so index 0 is shown as
        // window 1.
        if (event.value == kErrorStreamLost) {
            const std::wstring window = FillTemplate(m_view.Text("history", "play_wnd"), {}, {index + 1});
            m_view.ShowToast(m_playTipTitle, window + ErrorText(kErrorStreamLost), 0, std::wstring());
        } else {
            CloseCodecAsync(0, index, ErrorText(event.value));
        }
        break;
    case kNoticeFeeding:
        m_view.PlayWnd()->SetWndSliderPos(index, 0);
        SetPlayButton(index, true);
        UpdatePlayList(index, channel, IHisRecordList::kPlayListAdd);
        break;
    case kNoticePause:
        SetPlayButton(index, event.value == 1);
        break;
    case kNoticeMapping:
        // The text is looked up on first need and then kept. A value other than 1 removes the
        // prompt by passing null.
        if (event.value == 1 && m_portMapping.empty()) m_portMapping = m_view.Text("realtime", "port_mapping");
        m_view.PlayWnd()->SetWndPromptText(index, event.value == 1 ? WideToUtf8(m_portMapping).c_str() : nullptr);
        break;
    default:
        break;
    }
}

// The extra is read now, while it still describes the ended record, and the close has not run yet.
// Nothing follows if the cell is not set to continue or the list finds no next record. The timer's
// call owns copies of its data, and with the view as context object it is cancelled if the view is
// destroyed.
void CHisPlayControl::OnPlaybackEnd(int index, const ZPlayChannelInfo& channel) {
    CloseCodecAsync(0, index, std::wstring());
    PlayWindowExtra extra;
    if (!ReadExtra(index, extra) || !extra.continuePlay || !m_view.RecordList()) return;
    ZStoreLogQuery query{};
    ZStoreLogRecord record{};
    if (!m_view.RecordList()->GetNextRecord(channel, extra, query, record)) return;
    // After the close, a short moment later, in the same window.
    const int recordIndex = extra.recordIndex + 1;
    QTimer::singleShot(10, &m_view, [this, index, recordIndex, channel, query, record] {
        ContinuePlay(index, recordIndex, channel, query, record);
    });
}

// Uses the ended record's channel as a template and replaces what differs in the next one: type,
// times, file size and property.
void CHisPlayControl::ContinuePlay(int index, int recordIndex, const ZPlayChannelInfo& channel,
                                   const ZStoreLogQuery& query, const ZStoreLogRecord& record) {
    if (m_view.IsClosing() || !m_view.PlayWnd()) return;
    const std::string begText = TextFromField(record.begTime, sizeof record.begTime);
    const std::string endText = TextFromField(record.endTime, sizeof record.endTime);
    const int64_t begin = ParseRecordTime(begText.c_str()), end = ParseRecordTime(endText.c_str());
    // A negative begin marks a time that could not be read; an unreadable end is then below begin
    // and fails the second test, as does an empty range. The cell shows an error prompt and the
    // chain of records stops here.
    if (begin < 0 || end <= begin) {
        m_view.PlayWnd()->SetWndPromptText(index, WideToUtf8(m_view.Text("history", "playtime_err")).c_str());
        return;
    }
    ZPlayChannelInfo next = channel;
    next.recordType = record.recType;
    CopyTextToField(next.startTime, sizeof next.startTime, FormatRecordTimeCompact(begin).c_str());
    CopyTextToField(next.endTime, 16, FormatRecordTimeCompact(end).c_str());
    SetRecordFileSize(next, static_cast<uint32_t>(record.fileSize));
    CopyField(next.property, record.property);
    // An earlier prompt is removed before the start. StartPlay then repeats the rights check and
    // stores the new index, from which the next step counts on.
    m_view.PlayWnd()->SetWndPromptText(index, nullptr);
    StartPlay(TextFromField(query.begTime, sizeof query.begTime).c_str(), index, next, recordIndex);
}
