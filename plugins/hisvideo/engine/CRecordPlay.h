#pragma once
// The play registry: the one place where the recorded-video view starts and
// stops record sessions. One playback session per play-window cell (found by
// the cell's video window), downloads with a limit on how many run at once and
// at most one per device, the rest queued in id order; one record never plays
// in two cells nor downloads twice. At the end Shutdown stops everything and
// clears the plug-in-wide resources (decoder adapters, cache folder).
//
// Every operation runs on the user-interface thread. Sessions are taken out of
// the maps under the registry's lock and stopped outside it, so a session
// thread that waits for the registry never deadlocks a stop.
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "playctrl/IZevoPlayCtrl.h"
#include "playwnd/ZPlayChannelInfo.h"
#include "plugins/hisvideo/engine/RecordNotice.h"
#include "plugins/hisvideo/engine/RecordPlayTexts.h"

class CFileCodec;
class IFileCodec;
class IRecordCells;

// The pair sent with notice 359; the receiver owns it (and the path) and deletes both.
struct DownloadAcceptInfo {
    const ZPlayChannelInfo* record;
    std::string* targetPath;
};

class CRecordPlay {
public:
    // `pluginFolder` ends with "/": adapters load from it, the cache lives in its "cache" folder.
    CRecordPlay(const std::string& pluginFolder, RecordPlayTexts texts);
    virtual ~CRecordPlay();
    CRecordPlay(const CRecordPlay&) = delete;
    CRecordPlay& operator=(const CRecordPlay&) = delete;

    void SetCells(IRecordCells* cells) { m_cells = cells; }
    void SetDownloadLimit(int limit);
    std::string CacheFolder() const { return m_cacheFolder; }

    // 0, or 1002 when the record plays in another cell.
    int StartPlay(int index, const ZPlayChannelInfo& record, RecordNoticeProc notice, void* noticeUser,
                  ZPlayCtrlEventProc decoderEvent, void* decoderEventUser);
    int StopPlay(int index, const std::string& prompt);
    // The cell's session, no reference added; use it at once.
    IFileCodec* GetSession(int index);

    // The next download id from `counter`, which counts on (wrapping from
    // 65535 to 0): never 0, which names no download, nor an id a running or
    // queued download holds. 0 only when every id is held.
    uint16_t TakeDownloadId(uint16_t& counter);
    // 0, or the id of a running download of the same record (notice 356).
    int StartDownload(const ZPlayChannelInfo& record, uint16_t id, const std::string& targetPath,
                      RecordNoticeProc notice, void* noticeUser, bool fromQueue = false);
    int StopDownload(uint16_t id);
    int Shutdown();

    HWND FindPlayByRecord(const ZPlayChannelInfo& record);
    uint16_t FindDownloadByRecord(const ZPlayChannelInfo& record);
    size_t RunningDownloads();
    size_t QueuedDownloads();

private:
    struct PendingDownload {
        std::string targetPath;
        ZPlayChannelInfo record;
        RecordNoticeProc notice;
        void* user;
    };
    HWND FindPlayLocked(const ZPlayChannelInfo& record);
    uint16_t FindDownloadLocked(const ZPlayChannelInfo& record);
    bool DeviceBusyLocked(const ZPlayChannelInfo& record) const;
    CFileCodec* StartDownloadLocked(const ZPlayChannelInfo& record, uint16_t id, const std::string& targetPath,
                                    RecordNoticeProc notice, void* noticeUser);
    static void StopAndRelease(CFileCodec* session);

    std::recursive_mutex m_mutex;
    IRecordCells* m_cells = nullptr;
    std::string m_pluginFolder;
    std::string m_cacheFolder;
    RecordPlayTexts m_texts;
    std::map<HWND, CFileCodec*> m_playbacks;
    std::map<uint16_t, CFileCodec*> m_downloads;
    std::map<uint16_t, PendingDownload> m_queue;
    std::vector<std::string> m_busyDevices;
    int m_downloadLimit = 5;
    bool m_closing = false;
    std::atomic<bool> m_adaptersFreed{false};  // Shutdown let go of this registry's hold on the adapters
};

// Lets go of the P2P manager and empties the cache folder.
void ReleaseRecordGlobals(const std::string& cacheFolder);
