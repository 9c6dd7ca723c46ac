#pragma once
// The recordings of one decoder adapter object, shared by every adapter: the
// main recording and one recording per window showing the stream, each ending
// by itself at its size or time limit or on a failed write. The adapter makes
// the writers (its file formats) and reports the events; this class keeps the
// map, the limits and the order of events.
//
// Threads: the feeding thread calls Write while the user-interface thread
// starts and stops recordings. Everything, the main recording and the making
// of writers included, runs under the adapter's lock (recursive), so a writer
// is never released while a frame is being written to it. Events 4 are sent
// with the lock held; event 3 after it is released.
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "common/WinMutex.h"
#include "common/WinTypes.h"
#include "platform/Clock.h"
#include "playctrl/record/RecordingFile.h"

class CAdapterRecorder {
public:
    // Makes and opens the writer: 0, or the adapter's error (-3008, a system error).
    using WriterMaker = std::function<int32_t(const RecordRequest& request, RecordingFile& file)>;
    // Event kind 3 or 4 with its flag, window and file name (or null).
    using EventSink = std::function<void(int32_t kind, int32_t flag, HWND window, const char* fileName)>;

    CAdapterRecorder(CWinMutex& lock, WriterMaker maker, EventSink events, IClock& clock = SystemClock());
    ~CAdapterRecorder();
    CAdapterRecorder(const CAdapterRecorder&) = delete;
    CAdapterRecorder& operator=(const CAdapterRecorder&) = delete;

    int32_t StartRecord(const char* name, int32_t limitType, int32_t limit, HWND playWindow);
    void StopRecord();
    int32_t IsRecording();
    // `given` is the window as the caller named it (null for the play window),
    // `window` the one it means; events 3 carry `given`, the map uses `window`.
    int32_t StartWndRecord(const char* name, int32_t limitType, int32_t limit, int32_t format, HWND given, HWND window);
    void StopWndRecord(HWND window);
    int32_t IsWndRecording(HWND window);

    // One frame (ZFrameHeader + payload, `length` bytes) into every window
    // recording, then into the main recording.
    void Write(const uint8_t* frame, int32_t length);
    // Cells exchanged their pictures: a's recording ends, b's moves to a.
    // HBPlaySDK's adapter reports a's end without its file name.
    enum class EndName { Given, Withheld };
    void SwapWindows(HWND a, HWND b, EndName endName = EndName::Given);
    // Every recording ends (event 4 for each window recording).
    void StopAll();

private:
    struct Recording {
        RecordingFile file;
        int32_t limitType = -1;
        uint32_t counter = 0;  // bytes so far (size limit) or start tick (time limit)
        uint64_t limit = 0;    // bytes or milliseconds
        bool active = false;
    };

    void Begin(Recording& recording, RecordingFile file, int32_t limitType, int32_t limit);
    // Writes the frame; false when the recording must end (failure or limit).
    bool WriteOne(Recording& recording, const uint8_t* frame, int32_t length);
    // Ends the window's recording with event 4 (flag 1); the lock is held.
    void EndWindow(HWND window, EndName endName = EndName::Given);

    CWinMutex& m_lock;
    WriterMaker m_maker;
    EventSink m_events;
    IClock& m_clock;
    Recording m_main;
    std::map<HWND, Recording> m_windows;
};
