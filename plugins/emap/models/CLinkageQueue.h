#pragma once
// The e-map's alarm linkage records on their way from the command channel to
// the windows: notices are copied into `incoming` on the command worker (the
// newest maxCount wait; the worker never waits longer than one drain), then
// the user-interface thread drains them into the kept list, oldest first,
// which is what the linkage list shows. The kept list is bounded by maxCount
// too; a dropped record's row goes and its element stops blinking unless a
// newer kept record names the same channel. One mutex guards both lists, the
// running number and the settings.
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "plugins/emap/models/AlarmLinkRecord.h"
#include "plugins/emap/models/EMapSettings.h"
#include "plugins/emap/models/ILinkageSink.h"

// Where a go-map icon leads.
struct LinkageTarget {
    int mapId = 0;
    std::string guId;
    std::string domainId;
    int streamKind = -1;
};

class CLinkageQueue {
public:
    static constexpr int kOwnColumn = 0;
    static constexpr int kFirstLinkColumn = 5;

    // Command worker: copies the record with the next running number. True
    // when the window must be told (nothing was waiting yet); false when the
    // queue is closed or a drain is already due.
    bool Push(const AlarmLinkRecord& record);
    // User-interface thread: every waiting record to the kept list, a row
    // each, blinking what the shown map holds. The sink gets them after the
    // lock is released, the blink orders in one call.
    void Drain(const LinkageScene& scene, ILinkageSink& sink);
    // A map's channels were loaded: the kept records of its area mark theirs.
    void ApplyKept(const LinkageScene& scene, const std::string& mapDomainId, ILinkageSink& sink);
    // The list's delete button: the record goes, and its blinking with it.
    void Remove(int seq, const LinkageScene& scene, const std::string& rowDomainId, ILinkageSink& sink);
    // A go-map icon of a row of the shown area; nothing when it leads nowhere.
    std::optional<LinkageTarget> Target(int seq, int column, const LinkageScene& scene,
                                        const std::string& rowDomainId) const;
    // The operator stopped a channel's blinking: its kept marks of the login domain are cleared.
    void ClearGu(const std::string& guId, const std::string& loginDomainId);
    // The map name of a linked channel's cell; nothing for other cells.
    std::optional<std::string> LinkedMapName(int seq, int column) const;
    // New settings: the oldest kept records go while more than the new count
    // are kept. True when the blinking on the map must follow the new times.
    bool ApplySettings(const EMapSettings& settings, const LinkageScene& scene, ILinkageSink& sink);
    // The window is closing: later notices are dropped, waiting and kept records freed.
    void Close();

    EMapSettings Settings() const;
    void SetSettings(const EMapSettings& settings);
    std::vector<AlarmLinkRecord> Kept() const;
    size_t Waiting() const;

private:
    void ApplyRecord(const AlarmLinkRecord& record, const LinkageScene& scene, ILinkageSink& sink) const;
    void EndDisplay(const AlarmLinkRecord& record, const LinkageScene& scene, const std::string& domainId,
                    ILinkageSink& sink) const;
    void DropOldest(const LinkageScene& scene, ILinkageSink& sink);
    const AlarmLinkRecord* FindKept(int seq) const;

    mutable std::mutex m_mutex;
    std::deque<AlarmLinkRecord> m_incoming;
    std::deque<AlarmLinkRecord> m_kept;
    int m_lastSeq = 0;
    bool m_closed = false;
    EMapSettings m_settings;
};
