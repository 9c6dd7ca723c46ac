/*
 * Carries alarm records from the thread that pushes them into a bounded kept list, and turns
 * changes of that list into row and blink calls on a sink. Push fills the waiting list; Drain
 * moves it into the kept list through ApplyRecord and DropOldest. A record that is dropped or
 * removed passes through EndDisplay, which stops its blinking. Public methods take the mutex
 * themselves and private ones expect it held, since one thread cannot lock a std::mutex twice.
 */
#include "plugins/emap/models/CLinkageQueue.h"

#include <algorithm>

#include "common/StringUtil.h"

namespace {

// As the tick of a record or link it marks the blinking as cleared, so later passes skip it; as a
// blink duration it means until cleared.
constexpr uint32_t kCleared = 0xFFFFFFFFu;

std::string LinkText(const char* field, size_t size) { return TextFromField(field, size); }

std::string GuOf(const AlarmLinkRecord& record) { return LinkText(record.guId, sizeof record.guId); }
std::string GuOf(const AlarmLinkEntry& entry) { return LinkText(entry.guId, sizeof entry.guId); }
std::string DomainOf(const AlarmLinkRecord& record) { return LinkText(record.domainId, sizeof record.domainId); }

bool SameGu(const std::string& a, const std::string& b) { return StrCompareNoCase(a, b) == 0; }

// The record belongs to the area shown: the same area id in the same domain
// (areas of two domains may share an id).
bool InScene(const AlarmLinkRecord& record, const LinkageScene& scene) {
    // Without the -1 test, a record whose defenceId is -1 could match a scene that shows no map
    // yet.
    return scene.areaId != -1 && record.defenceId == scene.areaId && DomainOf(record) == scene.areaDomainId;
}

// A drain's calls to the sink, gathered under the queue's lock and handed
// over once it is released: rows that came and went within the drain are
// never shown, and the blink orders go over in one call.
class DrainBatch : public ILinkageSink {
public:
    void AddLinkageRow(const AlarmLinkRecord& record) override { m_added.push_back(record); }
    void RemoveLinkageRow(int seq) override {
        // Only a row that is not in this batch can have reached the sink earlier and need a
        // removal there.
        const auto added =
            std::find_if(m_added.begin(), m_added.end(), [seq](const AlarmLinkRecord& r) { return r.seq == seq; });
        if (added != m_added.end())
            m_added.erase(added);
        else
            m_removed.push_back(seq);
    }
    void Blink(const BlinkOrder& order) override { m_orders.push_back(order); }

    void Deliver(ILinkageSink& sink) const {
        if (!m_removed.empty() || !m_added.empty()) sink.ApplyLinkageRows(m_removed, m_added);
        if (!m_orders.empty()) sink.BlinkAll(m_orders);
    }

private:
    std::vector<AlarmLinkRecord> m_added;
    std::vector<int> m_removed;
    std::vector<BlinkOrder> m_orders;
};

}  // namespace

bool CLinkageQueue::Push(const AlarmLinkRecord& record) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_closed) return false;
    // Read before the trimming below: with maxCount 1 and one record waiting, the loop empties the
    // list, yet a drain is already due and the answer must stay false.
    const bool wasEmpty = m_incoming.empty();
    // Only the newest maxCount wait: the oldest waiting notice is lost.
    const size_t bound = static_cast<size_t>(std::max(1, m_settings.maxCount));
    while (m_incoming.size() >= bound) m_incoming.pop_front();
    m_incoming.push_back(record);
    // Numbered under the lock, starting at 1; the number of a record lost to trimming is not given
    // out again.
    m_incoming.back().seq = ++m_lastSeq;
    return wasEmpty;
}

void CLinkageQueue::Drain(const LinkageScene& scene, ILinkageSink& sink) {
    DrainBatch batch;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        while (!m_incoming.empty() && !m_closed) {
            // The record joins the kept list before the oldest is dropped, so EndDisplay sees it
            // and sends no reset for a channel both name. As the limit is at least 1, two or more
            // records are held when one is dropped, and back() is still the new one.
            m_kept.push_back(m_incoming.front());
            m_incoming.pop_front();
            if (m_kept.size() > static_cast<size_t>(std::max(1, m_settings.maxCount))) DropOldest(scene, batch);
            batch.AddLinkageRow(m_kept.back());
            ApplyRecord(m_kept.back(), scene, batch);
        }
    }
    // The windows (and the pop-ups' waits for the CMS) without the lock: the
    // command worker's next push never waits for them.
    batch.Deliver(sink);
}

// With hotspotBlink 0 the orders still go out, as resetOnly, because they also carry the request
// for a pop-up.
void CLinkageQueue::ApplyRecord(const AlarmLinkRecord& record, const LinkageScene& scene, ILinkageSink& sink) const {
    if (!InScene(record, scene)) return;
    const bool resetOnly = m_settings.hotspotBlink == 0;
    const bool popUp = scene.tabShown && m_settings.popVideo != 0;
    const std::string domainId = DomainOf(record);
    if (scene.mapId == record.mapId && record.tick != kCleared) {
        // Blinking starts at the scene's time, not at the record's tick. The cast turns a
        // majorTime of -1 into 0xFFFFFFFF, which means until cleared.
        sink.Blink(
            {GuOf(record), domainId, scene.now, static_cast<uint32_t>(m_settings.majorTime), resetOnly, popUp, -1});
    }
    for (int i = 0; i < UsableLinkEntries(record); ++i) {
        const AlarmLinkEntry& entry = record.links[i];
        if (scene.mapId != entry.mapId || entry.tick == kCleared) continue;
        // A link that names the record's own channel asks for no pop-up; that is left to the order
        // for the record itself.
        const bool ownChannel = SameGu(GuOf(entry), GuOf(record));
        sink.Blink({GuOf(entry), domainId, scene.now, static_cast<uint32_t>(m_settings.minorTime), resetOnly,
                    popUp && !ownChannel, entry.level});
    }
}

// Sends the blink orders of kept records again, with openVideo false so that old alarms open no
// pop-ups. The domain compared is mapDomainId, not the scene's areaDomainId.
void CLinkageQueue::ApplyKept(const LinkageScene& scene, const std::string& mapDomainId, ILinkageSink& sink) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (scene.areaId == -1) return;
    const bool resetOnly = m_settings.hotspotBlink == 0;
    for (const AlarmLinkRecord& kept : m_kept) {
        if (kept.defenceId != scene.areaId || DomainOf(kept) != mapDomainId) continue;
        // ClearGu leaves kCleared here, so a channel the operator silenced stays quiet when its
        // map is loaded again.
        if (kept.mapId == scene.mapId && kept.tick != kCleared) {
            sink.Blink(
                {GuOf(kept), mapDomainId, scene.now, static_cast<uint32_t>(m_settings.majorTime), resetOnly, false, 0});
        }
        for (int i = 0; i < UsableLinkEntries(kept); ++i) {
            const AlarmLinkEntry& entry = kept.links[i];
            if (entry.mapId != scene.mapId || entry.tick == kCleared) continue;
            sink.Blink({GuOf(entry), mapDomainId, scene.now, static_cast<uint32_t>(m_settings.minorTime), resetOnly,
                        false, 0});
        }
    }
}

// The record must already be out of m_kept, or the search could find the record itself and its
// channel would go on blinking. domainId serves only that search; the orders carry the record's
// own domain.
void CLinkageQueue::EndDisplay(const AlarmLinkRecord& record, const LinkageScene& scene, const std::string& domainId,
                               ILinkageSink& sink) const {
    if (!InScene(record, scene)) return;
    const std::string guId = GuOf(record);
    // If records 4 and 9 name the same channel in one domain, dropping 4 leaves it blinking for 9.
    const bool stillKept = std::any_of(m_kept.begin(), m_kept.end(), [&](const AlarmLinkRecord& other) {
        return SameGu(GuOf(other), guId) && DomainOf(other) == domainId;
    });
    if (scene.mapId == record.mapId && !stillKept)
        sink.Blink({guId, DomainOf(record), scene.now, kCleared, true, false, 0});
    for (int i = 0; i < UsableLinkEntries(record); ++i) {
        const AlarmLinkEntry& entry = record.links[i];
        if (entry.mapId != scene.mapId) continue;
        sink.Blink(
            {GuOf(entry), DomainOf(record), scene.now, static_cast<uint32_t>(m_settings.minorTime), true, false, 0});
    }
}

void CLinkageQueue::DropOldest(const LinkageScene& scene, ILinkageSink& sink) {
    // A copy, because pop_front destroys the element while its seq and links are still needed. The
    // list must not be empty.
    const AlarmLinkRecord oldest = m_kept.front();
    m_kept.pop_front();
    sink.RemoveLinkageRow(oldest.seq);
    EndDisplay(oldest, scene, DomainOf(oldest), sink);
}

// The pointer leads into m_kept, so it holds only while the caller keeps the lock and the list is
// unchanged.
const AlarmLinkRecord* CLinkageQueue::FindKept(int seq) const {
    for (const AlarmLinkRecord& kept : m_kept)
        if (kept.seq == seq) return &kept;
    return nullptr;
}

// Unlike DropOldest this sends no RemoveLinkageRow, so the row itself is left to the caller. An
// unknown seq changes nothing.
void CLinkageQueue::Remove(int seq, const LinkageScene& scene, const std::string& rowDomainId, ILinkageSink& sink) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = std::find_if(m_kept.begin(), m_kept.end(), [seq](const AlarmLinkRecord& r) { return r.seq == seq; });
    if (found == m_kept.end()) return;
    const AlarmLinkRecord removed = *found;
    m_kept.erase(found);
    EndDisplay(removed, scene, rowDomainId, sink);
}

std::optional<LinkageTarget> CLinkageQueue::Target(int seq, int column, const LinkageScene& scene,
                                                   const std::string& rowDomainId) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    const AlarmLinkRecord* kept = FindKept(seq);
    if (!kept || !InScene(*kept, scene) || DomainOf(*kept) != rowDomainId) return std::nullopt;
    if (column == kOwnColumn) return LinkageTarget{kept->mapId, GuOf(*kept), DomainOf(*kept), -1};
    // Column 5 is link 0 and column 7 is link 2; columns 1 to 4 give a negative index and lead
    // nowhere.
    const int index = column - kFirstLinkColumn;
    if (index < 0 || index >= UsableLinkEntries(*kept)) return std::nullopt;
    const AlarmLinkEntry& entry = kept->links[index];
    return LinkageTarget{entry.mapId, GuOf(entry), DomainOf(*kept), entry.level};
}

// Marks only kept records, not waiting ones, and sends nothing to the sink.
void CLinkageQueue::ClearGu(const std::string& guId, const std::string& loginDomainId) {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (AlarmLinkRecord& kept : m_kept) {
        if (DomainOf(kept) != loginDomainId) continue;
        if (SameGu(GuOf(kept), guId)) kept.tick = kCleared;
        for (int i = 0; i < UsableLinkEntries(kept); ++i)
            if (SameGu(GuOf(kept.links[i]), guId)) kept.links[i].tick = kCleared;
    }
}

std::optional<std::string> CLinkageQueue::LinkedMapName(int seq, int column) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    const AlarmLinkRecord* kept = FindKept(seq);
    const int index = column - kFirstLinkColumn;
    // The seq may belong to a record dropped since the row was drawn, so a missing record is a
    // normal case.
    if (!kept || index < 0 || index >= UsableLinkEntries(*kept)) return std::nullopt;
    return StrLeft(LinkText(kept->links[index].mapName, sizeof kept->links[index].mapName), 63);
}

// Excess records go while the old settings are still in force, and the sink is called under the
// lock. A maxCount of 0 or less still keeps one record.
bool CLinkageQueue::ApplySettings(const EMapSettings& settings, const LinkageScene& scene, ILinkageSink& sink) {
    std::lock_guard<std::mutex> lock(m_mutex);
    while (m_kept.size() > static_cast<size_t>(std::max(1, settings.maxCount))) DropOldest(scene, sink);
    const bool timesChanged = settings.majorTime != m_settings.majorTime ||
                              settings.minorTime != m_settings.minorTime ||
                              settings.hotspotBlink != m_settings.hotspotBlink;
    // Compared before m_settings is overwritten. If hotspotBlink is 0 both before and after, a
    // changed majorTime gives false, as nothing blinks by it.
    const bool blinkFollows = (m_settings.hotspotBlink != 0 || settings.hotspotBlink != 0) && timesChanged;
    m_settings = settings;
    return blinkFollows;
}

// Once closed, the queue stays closed: Push refuses records, so both lists remain empty.
void CLinkageQueue::Close() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_closed = true;
    m_incoming.clear();
    m_kept.clear();
}

EMapSettings CLinkageQueue::Settings() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_settings;
}

// Replaces the settings without trimming the kept list or reporting a change; ApplySettings does
// both.
void CLinkageQueue::SetSettings(const EMapSettings& settings) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_settings = settings;
}

// Returns a copy, so the caller can go through it without the lock while the queue moves on.
std::vector<AlarmLinkRecord> CLinkageQueue::Kept() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return std::vector<AlarmLinkRecord>(m_kept.begin(), m_kept.end());
}

size_t CLinkageQueue::Waiting() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_incoming.size();
}
