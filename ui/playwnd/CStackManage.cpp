/*
 * Keeps two maps by window handle, one of saved play requests and one of play state bytes, behind
 * a single mutex. A play saves its request, then takes it out again, and the taking creates or
 * refreshes the window's state; later calls read, change, swap or remove that state.
 */
#include "playwnd/CStackManage.h"

#include "common/GuIdField.h"
#include "common/StringUtil.h"

BYTE StreamLevelOfChannel(const std::string& channelId) {
    std::string digit = GetGuIdField(channelId, kGuIdStreamLevel);
    // A field of "3" gives 3, while an empty, longer or non-digit field gives level 0.
    if (digit.size() != 1 || digit[0] < '0' || digit[0] > '9') return 0;
    return static_cast<BYTE>(digit[0] - '0');
}

CStackManage::~CStackManage() { Clear(); }

int CStackManage::SaveRequest(HWND window, const ZPlayChannelInfo& record, const char* text1, const char* text2,
                              ZPlayCtrlEventProc callback, void* user) {
    SavedPlayRequest saved;
    saved.record = record;
    if (text1 != nullptr) saved.text1 = text1;
    if (text2 != nullptr) saved.text2 = text2;
    saved.callback = callback;
    saved.user = user;
    // The texts are copied before the lock is taken, so the lock covers only the map write.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_requests[window] = std::move(saved);
    return 1;
}

BOOL CStackManage::TakeRequest(HWND window, SavedPlayRequest* out) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_requests.find(window);
    if (found == m_requests.end()) {
        m_states.erase(window);
        return FALSE;
    }
    const ZPlayChannelInfo& record = found->second.record;
    PlayState& state = m_states[window];  // a new entry starts with all bytes 0
    // Only these two bytes are rewritten: an existing entry keeps its pending and viewer bytes
    // until SetState changes them.
    state[kStateLevelMode] = record.streamLevelMode;
    state[kStateLevel] = StreamLevelOfChannel(TextFromField(record.channelId, sizeof record.channelId));
    // The move comes after the last use of `record`, which refers into the entry being emptied.
    if (out != nullptr) *out = std::move(found->second);
    m_requests.erase(found);
    return TRUE;
}

int CStackManage::GetState(HWND window, PlayState* out) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_states.find(window);
    if (found == m_states.end()) return 0;
    if (out != nullptr) *out = found->second;
    return 1;
}

int CStackManage::SetState(HWND window, BYTE viewer, BYTE level, BYTE pending) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_states.find(window);
    if (found == m_states.end()) return 0;
    found->second[kStateViewer] = viewer;
    found->second[kStatePending] = pending;
    if (level != kKeepLevel) found->second[kStateLevel] = level;
    return 1;
}

int CStackManage::RemoveRequest(HWND window, BOOL withState) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_requests.erase(window);
    if (withState) m_states.erase(window);
    return 1;
}

void CStackManage::Clear() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_requests.clear();
    m_states.clear();
}

void CStackManage::SwapState(HWND a, HWND b) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Both states are lifted out before either is written back, or the first write would overwrite
    // the second. With viewer bytes 0 for a and 1 for b, b ends with a's bytes and viewer 1, and a
    // with b's bytes and viewer 0.
    std::optional<PlayState> stateA, stateB;
    if (auto found = m_states.find(a); found != m_states.end()) {
        stateA = found->second;
        m_states.erase(found);
    }
    if (auto found = m_states.find(b); found != m_states.end()) {
        stateB = found->second;
        m_states.erase(found);
    }
    if (stateA) {
        (*stateA)[kStateViewer] = (*stateA)[kStateViewer] ? 0 : 1;
        m_states[b] = *stateA;
    }
    if (stateB) {
        (*stateB)[kStateViewer] = (*stateB)[kStateViewer] ? 0 : 1;
        m_states[a] = *stateB;
    }
}
