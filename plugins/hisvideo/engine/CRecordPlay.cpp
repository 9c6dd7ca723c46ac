/*
 * Keeps the running record sessions: playbacks by their window, downloads by a 16-bit id, and a
 * queue of downloads that wait for a free slot or device. m_mutex guards these tables; sessions
 * are taken out of them under the lock and stopped after it is released. StartDownload starts or
 * queues, and StopDownload is what moves the queue on. Shutdown sets m_closing, after which starts
 * and stops return 0 without doing anything.
 */
#include "plugins/hisvideo/engine/CRecordPlay.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "playctrl/loader/DecoderModules.h"
#include "plugins/hisvideo/engine/CFileCodec.h"
#include "plugins/hisvideo/engine/IRecordCells.h"
#include "plugins/hisvideo/engine/RecordP2P.h"
#include "plugins/hisvideo/models/DownloadNames.h"
#include "plugins/hisvideo/models/RecordChannel.h"

namespace {

constexpr int kRecordTaken = 1002;

}  // namespace

CRecordPlay::CRecordPlay(const std::string& pluginFolder, RecordPlayTexts texts)
    : m_pluginFolder(pluginFolder), m_cacheFolder(pluginFolder + "cache/"), m_texts(std::move(texts)) {
    // Decoder adapters live in folders of their own names beside the plug-in.
    SetDecoderFolder(pluginFolder);
    // The play windows share the adapters: they stay loaded while this registry's sessions may decode.
    HoldDecPlayModules();
}

// The exchange makes sure the hold taken in the constructor is given back once, whether Shutdown
// ran before or not.
CRecordPlay::~CRecordPlay() {
    if (!m_adaptersFreed.exchange(true)) FreeDecPlayModules();
}

// A limit below 1 becomes 1. Downloads already running above a lowered limit go on, and a raised
// limit starts nothing by itself; the next StartDownload or StopDownload uses it.
void CRecordPlay::SetDownloadLimit(int limit) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_downloadLimit = limit > 0 ? limit : 1;
}

// Callers take the session out of its table first and call this without m_mutex, so other threads
// can use the registry while the session stops.
void CRecordPlay::StopAndRelease(CFileCodec* session) {
    if (session == nullptr) return;
    session->Stop();
    session->Release();
}

// The caller holds m_mutex. Each session is asked for its record; one whose Control returns
// non-zero is passed over.
HWND CRecordPlay::FindPlayLocked(const ZPlayChannelInfo& record) {
    for (auto& [window, session] : m_playbacks) {
        ZPlayChannelInfo playing{};
        if (session->Control(kControlChannelRecord, 0, &playing) == 0 && SameRecord(playing, record)) return window;
    }
    return nullptr;
}

HWND CRecordPlay::FindPlayByRecord(const ZPlayChannelInfo& record) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return FindPlayLocked(record);
}

// The caller holds m_mutex. 0 can mean "none" because StartDownload refuses id 0.
uint16_t CRecordPlay::FindDownloadLocked(const ZPlayChannelInfo& record) {
    for (auto& [id, session] : m_downloads) {
        ZPlayChannelInfo running{};
        if (session->Control(kControlChannelRecord, 0, &running) == 0 && SameRecord(running, record)) return id;
    }
    return 0;
}

uint16_t CRecordPlay::FindDownloadByRecord(const ZPlayChannelInfo& record) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return FindDownloadLocked(record);
}

// If this window already plays the record, it is left running and kRecordTaken is returned. If
// another window plays it, this window's own session is ended, a prompt is shown and nothing new
// starts. Otherwise a new session replaces the old one. 0 is also returned when closing or without
// a window.
int CRecordPlay::StartPlay(int index, const ZPlayChannelInfo& record, RecordNoticeProc notice, void* noticeUser,
                           ZPlayCtrlEventProc decoderEvent, void* decoderEventUser) {
    HWND window = m_cells ? m_cells->VideoWindow(index) : nullptr;
    CFileCodec* old = nullptr;
    int result = 0;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (m_closing || window == nullptr) return 0;
        HWND playing = FindPlayLocked(record);
        auto own = m_playbacks.find(window);
        if (playing != nullptr) {
            if (playing == window) return kRecordTaken;
            if (own != m_playbacks.end()) {
                old = own->second;
                m_playbacks.erase(own);
            }
            result = kRecordTaken;
        } else {
            if (own != m_playbacks.end()) {
                old = own->second;
                m_playbacks.erase(own);
            }
            CFileCodec* session = CFileCodec::Create();
            if (session != nullptr) {
                m_playbacks[window] = session;
                session->SetPluginFolder(m_pluginFolder);
                session->SetTexts(m_texts.speedFormat.c_str(), m_texts.normalSpeed.c_str());
                session->SetupPlay(window, record, notice, noticeUser, decoderEvent, decoderEventUser);
            }
        }
    }
    // m_cells can't be null here: without it window would be null and the method would have
    // returned above.
    m_cells->ResetSlider(index);
    StopAndRelease(old);
    if (result == kRecordTaken) m_cells->SetPrompt(index, m_texts.recordTaken);
    return result;
}

int CRecordPlay::StopPlay(int index, const std::string& prompt) {
    HWND window = m_cells ? m_cells->VideoWindow(index) : nullptr;
    CFileCodec* session = nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (m_closing) return 0;
        auto found = m_playbacks.find(window);
        if (found != m_playbacks.end()) {
            session = found->second;
            m_playbacks.erase(found);
        }
    }
    StopAndRelease(session);
    // Prompt and caption are set even if the window had no session.
    if (m_cells) {
        m_cells->SetPrompt(index, prompt);
        m_cells->SetCaption(index, "");
    }
    return 0;
}

// No reference is added, so the pointer is good only until StartPlay, StopPlay or Shutdown
// releases that session.
IFileCodec* CRecordPlay::GetSession(int index) {
    HWND window = m_cells ? m_cells->VideoWindow(index) : nullptr;
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    auto found = m_playbacks.find(window);
    return found == m_playbacks.end() ? nullptr : found->second;
}

// A record with an empty device key never counts as busy, so only the download limit holds it
// back.
bool CRecordPlay::DeviceBusyLocked(const ZPlayChannelInfo& record) const {
    std::string key = RecordDeviceKey(record);
    return !key.empty() && std::find(m_busyDevices.begin(), m_busyDevices.end(), key) != m_busyDevices.end();
}

CFileCodec* CRecordPlay::StartDownloadLocked(const ZPlayChannelInfo& record, uint16_t id, const std::string& targetPath,
                                             RecordNoticeProc notice, void* noticeUser) {
    CFileCodec* session = CFileCodec::Create();
    if (session == nullptr) return nullptr;
    // Entered in the table before SetupDownload, so a lookup by id made during the setup finds the
    // session.
    m_downloads[id] = session;
    session->SetPluginFolder(m_pluginFolder);
    // The first text is the rename prefix here, where StartPlay passes the speed format.
    session->SetTexts(m_texts.renamePrefix.c_str(), "");
    session->SetupDownload(id, targetPath, record, notice, noticeUser);
    std::string key = RecordDeviceKey(record);
    if (!key.empty() && std::find(m_busyDevices.begin(), m_busyDevices.end(), key) == m_busyDevices.end())
        m_busyDevices.push_back(key);
    return session;
}

// 65536 tries go through each 16-bit value once. From counter 65535 a free 65535 is returned and
// the counter wraps to 0; the next call skips 0 and tries 1. The id isn't reserved: it counts as
// used only once StartDownload has put it in a table. 0 means none is free.
uint16_t CRecordPlay::TakeDownloadId(uint16_t& counter) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    for (uint32_t tries = 0; tries <= 0xFFFF; ++tries) {
        const uint16_t id = counter++;
        if (id != 0 && m_downloads.count(id) == 0 && m_queue.count(id) == 0) return id;
    }
    return 0;
}

// Returns the running download's id if the record is already being fetched, otherwise 0, whether
// started, queued or refused. Notices go out with m_mutex held; as it is recursive, the receiver
// may call back on the same thread.
int CRecordPlay::StartDownload(const ZPlayChannelInfo& record, uint16_t id, const std::string& targetPath,
                               RecordNoticeProc notice, void* noticeUser, bool fromQueue) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_closing || id == 0) return 0;
    uint16_t running = FindDownloadLocked(record);
    if (running != 0) {
        if (notice) {
            ZPlayChannelInfo copy = record;
            notice(nullptr, kModeDownload, kNoticeDownload, DownloadValue(kDownloadAlreadyRunning, running), &copy,
                   noticeUser);
        }
        return running;
    }
    // A queued download had its accepted notice when it first came in, and StopDownload has
    // already checked the limit and the device for it.
    if (!fromQueue) {
        if (notice) {
            // The receiver owns the pair and the path copy.
            auto* info = new DownloadAcceptInfo{&record, new std::string(targetPath)};
            notice(nullptr, kModeDownload, kNoticeDownload, DownloadValue(kDownloadAccepted, id), info, noticeUser);
        }
        if (static_cast<int>(m_downloads.size()) >= m_downloadLimit || DeviceBusyLocked(record)) {
            m_queue[id] = PendingDownload{targetPath, record, notice, noticeUser};
            return 0;
        }
    }
    StartDownloadLocked(record, id, targetPath, notice, noticeUser);
    return 0;
}

// Removes a running or queued download, then starts at most one that waits. An unknown id sends no
// notice but still gives the queue its turn.
int CRecordPlay::StopDownload(uint16_t id) {
    CFileCodec* session = nullptr;
    RecordNoticeProc notice = nullptr;
    void* user = nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (m_closing) return 0;
        auto running = m_downloads.find(id);
        if (running != m_downloads.end()) {
            session = running->second;
            m_downloads.erase(running);
            ZPlayChannelInfo record{};
            session->Control(kControlChannelRecord, 0, &record);
            std::string key = RecordDeviceKey(record);
            // At most one running download holds a non-empty key, so erasing it can't free a
            // device that another one still uses.
            m_busyDevices.erase(std::remove(m_busyDevices.begin(), m_busyDevices.end(), key), m_busyDevices.end());
            // Callback and user are copied now, because the session may be gone after
            // StopAndRelease.
            notice = session->NoticeCallback();
            user = session->NoticeUser();
        }
        auto queued = m_queue.find(id);
        if (queued != m_queue.end()) {
            // With one argument this is the C library's remove, which deletes the marker file,
            // unlike the algorithm used above.
            std::remove(ReservationMarkerPath(m_cacheFolder, queued->second.targetPath).c_str());
            notice = queued->second.notice;
            user = queued->second.user;
            m_queue.erase(queued);
        }
    }
    StopAndRelease(session);
    if (notice) notice(nullptr, kModeDownload, kNoticeDownload, DownloadValue(kDownloadRemoved, id), nullptr, user);

    // The lock was released in between, so closing and the limit are checked afresh.
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_closing || static_cast<int>(m_downloads.size()) >= m_downloadLimit) return 0;
    for (auto next = m_queue.begin(); next != m_queue.end(); ++next) {
        if (DeviceBusyLocked(next->second.record)) continue;
        // Entry and id are taken out before erase, which makes next invalid; for the same reason
        // the loop has to end after the start. Entries whose device is busy keep their place.
        PendingDownload pending = std::move(next->second);
        uint16_t nextId = next->first;
        m_queue.erase(next);
        StartDownload(pending.record, nextId, pending.targetPath, pending.notice, pending.user, true);
        break;
    }
    return 0;
}

// The order matters: m_closing first, so no new session gets in; then the sessions stop; only then
// are the decoder adapters they may use freed and the cache files deleted. Queued downloads are
// dropped without a notice.
int CRecordPlay::Shutdown() {
    std::vector<CFileCodec*> sessions;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        m_closing = true;
        for (auto& entry : m_playbacks) sessions.push_back(entry.second);
        for (auto& entry : m_downloads) sessions.push_back(entry.second);
        m_playbacks.clear();
        m_downloads.clear();
        m_queue.clear();
        m_busyDevices.clear();
    }
    for (CFileCodec* session : sessions) StopAndRelease(session);
    if (!m_adaptersFreed.exchange(true)) FreeDecPlayModules();
    ReleaseRecordGlobals(m_cacheFolder);
    return 0;
}

size_t CRecordPlay::RunningDownloads() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_downloads.size();
}

size_t CRecordPlay::QueuedDownloads() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_queue.size();
}

// Empties the cache folder but keeps the folder itself, so it must run after the sessions have
// stopped using their files. A missing folder is no error, and an entry that can't be deleted is
// left behind without a report.
void ReleaseRecordGlobals(const std::string& cacheFolder) {
    ReleaseRecordP2PManager();
    std::error_code error;
    if (!std::filesystem::is_directory(cacheFolder, error)) return;
    for (const auto& entry : std::filesystem::directory_iterator(cacheFolder, error))
        std::filesystem::remove_all(entry.path(), error);
}
