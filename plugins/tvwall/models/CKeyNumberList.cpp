/*
 * Keeps the camera rows in order of key number and refuses a change that would give one key two
 * cameras. Adding and renumbering place the row through InsertSorted, while moving exchanges two
 * neighbours and leaves the numbers where they were. Append checks neither order nor duplicates,
 * so the order the other methods build on depends on the rows being loaded in ascending order.
 */
#include "plugins/tvwall/models/CKeyNumberList.h"

#include <strings.h>

#include <cstring>
#include <utility>

#include "common/StringUtil.h"

// Rows 1, 2, 4 give 5: a gap is used only once the last number is 999. Rows 1, 2, 999 give 3, as
// the third row does not hold 3.
int CKeyNumberList::FirstFreeNumber() const {
    if (m_rows.empty()) return 1;
    const int next = static_cast<int>(m_rows.back().uKeyID) + 1;
    if (next <= kMaxKeyNumber) return next;
    for (int i = 1; i <= Count(); ++i)
        if (static_cast<int>(m_rows[i - 1].uKeyID) != i) return i;
    return 0;
}

bool CKeyNumberList::HoldsNumber(int number) const {
    for (const ST_GUID_KEY_INFO& row : m_rows)
        if (static_cast<int>(row.uKeyID) == number) return true;
    return false;
}

bool CKeyNumberList::HasCamera(const std::string& guId) const {
    for (const ST_GUID_KEY_INFO& row : m_rows)
        if (strcasecmp(TextFromField(row.szGuID, sizeof row.szGuID).c_str(), guId.c_str()) == 0) return true;
    return false;
}

int CKeyNumberList::InsertSorted(const ST_GUID_KEY_INFO& record) {
    size_t at = 0;
    while (at < m_rows.size() && m_rows[at].uKeyID <= record.uKeyID) ++at;
    m_rows.insert(m_rows.begin() + static_cast<long>(at), record);
    return static_cast<int>(at);
}

int CKeyNumberList::AddChannel(const NodeInfo& channel, int number) {
    if (number < 1 || number > kMaxKeyNumber || HoldsNumber(number)) return -1;
    const std::string guId = TextFromField(channel.id, sizeof channel.id);
    if (guId.empty() || HasCamera(guId)) return -1;
    ST_GUID_KEY_INFO record;
    // Fields not filled in below stay zero.
    std::memset(&record, 0, sizeof record);
    record.uKeyID = static_cast<uint32_t>(number);
    record.level = static_cast<uint8_t>(channel.streamLevel);
    CopyTextToField(record.szGuID, sizeof record.szGuID, guId.c_str());
    CopyField(record.domain, channel.domainId);
    CopyTextToField(record.name, sizeof record.name,
                    AnsiToUtf8(TextFromField(channel.name, sizeof channel.name)).c_str());
    return InsertSorted(record);
}

int CKeyNumberList::AddChannels(const std::vector<NodeInfo>& channels) {
    int added = 0;
    int number = FirstFreeNumber();
    for (const NodeInfo& channel : channels) {
        // A number another camera holds is passed over: one key calls one camera.
        while (number >= 1 && number <= kMaxKeyNumber && HoldsNumber(number)) ++number;
        // After 999 the search goes back to the gaps: with only 998 listed, two new cameras get
        // 999 and 1.
        if (number < 1 || number > kMaxKeyNumber) number = FirstFreeNumber();
        if (number == 0) break;
        // A refused channel, such as one already listed, uses up no number; the next channel gets
        // it.
        if (AddChannel(channel, number) < 0) continue;
        ++added;
        ++number;
    }
    return added;
}

bool CKeyNumberList::Exchange(int row, int other) {
    if (row < 0 || other < 0 || row >= Count() || other >= Count()) return false;
    std::swap(m_rows[row], m_rows[other]);
    // The second swap returns the numbers to their places: 3 A, 4 B becomes 3 B, 4 A, and the
    // order holds.
    std::swap(m_rows[row].uKeyID, m_rows[other].uKeyID);
    return true;
}

// On the first row the other index is -1, which Exchange refuses.
bool CKeyNumberList::MoveUp(int row) { return Exchange(row, row - 1); }
bool CKeyNumberList::MoveDown(int row) { return Exchange(row, row + 1); }

bool CKeyNumberList::Remove(int row) {
    if (row < 0 || row >= Count()) return false;
    m_rows.erase(m_rows.begin() + row);
    return true;
}

bool CKeyNumberList::Renumber(int& row, int number) {
    if (row < 0 || row >= Count() || number < 1 || number > kMaxKeyNumber) return false;
    if (static_cast<int>(m_rows[row].uKeyID) == number) return false;
    if (HoldsNumber(number)) return false;
    // Copied before the erase, so the new place is found without the old row: 1, 5, 9 with row 0
    // renumbered to 7 becomes 5, 7, 9, and `row` becomes 1.
    ST_GUID_KEY_INFO record = m_rows[row];
    m_rows.erase(m_rows.begin() + row);
    record.uKeyID = static_cast<uint32_t>(number);
    row = InsertSorted(record);
    return true;
}

bool CKeyNumberList::SetLevel(int row, int level) {
    if (row < 0 || row >= Count() || level < 0 || level > 2) return false;
    m_rows[row].level = static_cast<uint8_t>(level);
    return true;
}
