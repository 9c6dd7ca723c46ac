/*
 * Copies each incoming frame into the window recordings and the main recording, and ends those
 * that fail or reach their limit. A start closes the recording it replaces, has the maker open a
 * new file, and lets Begin set the limit that WriteOne later checks. Window recordings report
 * their start, end and move through the event sink; the main recording ends silently. Event
 * receivers may call back in, so the map is brought up to date before an end is reported.
 */
#include "playctrl/record/CAdapterRecorder.h"

#include <utility>
#include <vector>

#include "common/CWinMutexLock.h"
#include "playctrl/IZevoPlayCtrl.h"

CAdapterRecorder::CAdapterRecorder(CWinMutex& lock, WriterMaker maker, EventSink events, IClock& clock)
    : m_lock(lock), m_maker(std::move(maker)), m_events(std::move(events)), m_clock(clock) {}

// Drops the recordings without events, unlike StopAll.
CAdapterRecorder::~CAdapterRecorder() {
    CWinMutexLock lock(m_lock);
    m_windows.clear();
    m_main = Recording{};
}

// Size limits come in units of 1048576 bytes and time limits in minutes: 5 becomes 300000 ms. A
// limit of 0 or less ends the recording at its first frame.
void CAdapterRecorder::Begin(Recording& recording, RecordingFile file, int32_t limitType, int32_t limit) {
    recording.limitType = limitType;
    recording.limit = 0;
    recording.counter = 0;
    uint64_t amount = limit > 0 ? uint64_t(limit) : 0;
    if (limitType == kRecordLimitSize) {
        recording.limit = amount << 20;
        recording.counter = file.headerBytes;
    } else if (limitType == kRecordLimitTime) {
        recording.limit = amount * 60000;
        recording.counter = m_clock.TickMs();
    }
    recording.file = std::move(file);
    recording.active = true;
}

int32_t CAdapterRecorder::StartRecord(const char* name, int32_t limitType, int32_t limit, HWND playWindow) {
    if (name == nullptr) return kPlayCtrlBadArgument;
    CWinMutexLock lock(m_lock);
    // The old file is closed before the maker runs, as the new one may have the same name. If the
    // maker fails, no main recording is left.
    m_main = Recording{};
    RecordRequest request{name, 0, true, playWindow};
    RecordingFile file;
    int32_t result = m_maker(request, file);
    if (result != 0) return result;
    Begin(m_main, std::move(file), limitType, limit);
    return kPlayCtrlOk;
}

void CAdapterRecorder::StopRecord() {
    CWinMutexLock lock(m_lock);
    m_main = Recording{};
}

int32_t CAdapterRecorder::IsRecording() {
    CWinMutexLock lock(m_lock);
    return m_main.active ? 1 : 0;
}

int32_t CAdapterRecorder::StartWndRecord(const char* name, int32_t limitType, int32_t limit, int32_t format, HWND given,
                                         HWND window) {
    if (name == nullptr) return kPlayCtrlBadArgument;
    std::string fileName;
    {
        CWinMutexLock lock(m_lock);
        EndWindow(window);
        RecordRequest request{name, format, false, window};
        RecordingFile file;
        int32_t result = m_maker(request, file);
        if (result != 0) return result;
        // A start from inside the event of the ended recording may have beaten us to it.
        EndWindow(window);
        // Copied before the file is moved away, because the event is sent after the lock and the
        // recording are out of reach.
        fileName = file.fileName;
        Begin(m_windows[window], std::move(file), limitType, limit);
    }
    m_events(kPlayEventRecordStart, 1, given, fileName.c_str());
    return kPlayCtrlOk;
}

void CAdapterRecorder::EndWindow(HWND window, EndName endName) {
    auto found = m_windows.find(window);
    if (found == m_windows.end()) return;
    // Taken out of the map first, so a receiver that starts a new recording for this window finds
    // the place free. The writer is released before the event, so the file is closed when its end
    // is reported.
    Recording ended = std::move(found->second);
    m_windows.erase(found);
    ended.active = false;
    ended.file.writer.reset();
    m_events(kPlayEventRecordEnd, 1, window, endName == EndName::Given ? ended.file.fileName.c_str() : nullptr);
}

void CAdapterRecorder::StopWndRecord(HWND window) {
    CWinMutexLock lock(m_lock);
    EndWindow(window);
}

int32_t CAdapterRecorder::IsWndRecording(HWND window) {
    CWinMutexLock lock(m_lock);
    auto found = m_windows.find(window);
    return found != m_windows.end() && found->second.active ? 1 : 0;
}

bool CAdapterRecorder::WriteOne(Recording& recording, const uint8_t* frame, int32_t length) {
    if (!recording.active || !recording.file.writer) return false;
    int written = recording.file.writer->WriteFrame(frame, length);
    if (written < 0) return false;
    // The frame that reaches the limit is already in the file: with a limit of 1048576, a count of
    // 1048000 plus 1000 bytes ends the recording at 1049000.
    if (recording.limitType == kRecordLimitSize) {
        recording.counter += uint32_t(written);
        return recording.counter < recording.limit;
    }
    if (recording.limitType == kRecordLimitTime) {
        // Checked only as a frame arrives; without frames the recording stays open past its time.
        return TickDiff(m_clock.TickMs(), recording.counter) < recording.limit;
    }
    return true;
}

void CAdapterRecorder::Write(const uint8_t* frame, int32_t length) {
    CWinMutexLock lock(m_lock);
    std::vector<HWND> ended;
    for (auto& [window, recording] : m_windows) {
        if (!WriteOne(recording, frame, length)) ended.push_back(window);
    }
    // Ended after the walk: event receivers may change the map.
    for (HWND window : ended) EndWindow(window);
    if (m_main.active && !WriteOne(m_main, frame, length)) m_main = Recording{};
}

void CAdapterRecorder::SwapWindows(HWND a, HWND b, EndName endName) {
    if (a == b) return;
    CWinMutexLock lock(m_lock);
    EndWindow(a, endName);
    auto found = m_windows.find(b);
    if (found == m_windows.end()) return;
    // The writer, count and limit move along, so the same file goes on under the other window.
    // Flag 0 sets this pair of events apart from a real end and start, which carry 1.
    Recording moved = std::move(found->second);
    m_windows.erase(found);
    m_events(kPlayEventRecordEnd, 0, b, nullptr);
    m_windows[a] = std::move(moved);
    m_events(kPlayEventRecordStart, 0, a, nullptr);
}

void CAdapterRecorder::StopAll() {
    CWinMutexLock lock(m_lock);
    m_main = Recording{};
    while (!m_windows.empty()) EndWindow(m_windows.begin()->first);
}
