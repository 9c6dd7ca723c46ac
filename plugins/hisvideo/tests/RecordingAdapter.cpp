// A decoder adapter that decodes nothing and records every call, so tests see
// what a record session feeds a decoder and when.
#include <chrono>
#include <cstring>

#include "common/TavUnknownImpl.h"
#include "common/ZevoExport.h"
#include "playctrl/IZevoPlayCtrl.h"
#include "plugins/hisvideo/tests/RecordingAdapter.h"
#include "stream/ZFrameHeader.h"
#include "tests/support/playwnd/PlayCtrlStub.h"

namespace {

// The log is built on the first call and then shared by every player this module creates, so calls
// from two decoders land in the same lists.
RecordingAdapterLog& Log() {
    static RecordingAdapterLog log;
    return log;
}

// The cast keeps the low 32 bits, so the value wraps after about 49.7 days of steady clock; only
// unsigned differences between two ticks mean something.
uint32_t NowMs() {
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Takes the log's mutex itself, which is not recursive, so it must not be called by code that
// already holds the lock. That is why OpenStream pushes its entry directly.
void Note(const std::string& call) {
    std::lock_guard<std::mutex> lock(Log().mutex);
    Log().calls.push_back(call);
}

class RecordingPlayCtrl : public PlayCtrlStub<TavUnknownImpl<IZevoPlayCtrl>> {
public:
    void Close() override { Note("Close"); }
    int32_t OpenStream(HWND, BOOL, const uint8_t* header, int32_t length) override {
        std::lock_guard<std::mutex> lock(Log().mutex);
        Log().calls.push_back("OpenStream");
        // With openStreamFailures at 2, the first two calls return -1 and the third succeeds. A
        // failed call still appears in `calls` but leaves the earlier header in place.
        if (Log().openStreamFailures > 0) {
            --Log().openStreamFailures;
            return -1;
        }
        Log().header.assign(header, header + (length > 0 ? length : 0));
        return 0;
    }
    int32_t InputData(const uint8_t* frame, int32_t length, int32_t type) override {
        RecordedInput input{NowMs(), type, length, 0, 0};
        // An input shorter than a frame header is still recorded, with frame number and time left
        // at 0.
        if (length >= static_cast<int32_t>(sizeof(ZFrameHeader))) {
            ZFrameHeader header;
            std::memcpy(&header, frame, sizeof header);
            input.frameNumber = header.frameNumber;
            // Widening before the multiplication keeps the product in 64 bits: 5000 seconds
            // already gives 5000000000. A header of 10 s and 250000 us becomes 10250000.
            input.timeUs = static_cast<uint64_t>(header.seconds) * 1000000u + header.microseconds;
        }
        std::lock_guard<std::mutex> lock(Log().mutex);
        Log().inputs.push_back(input);
        return 0;
    }
    int32_t OpenFile(HWND, const char*) override { return -1; }
    int32_t GetOpenMode() override { return kOpenModeRecorded; }
    int32_t OpenSound() override {
        Note("OpenSound");
        return 0;
    }
    int32_t CloseSound() override {
        Note("CloseSound");
        return 0;
    }
    int32_t GetSpeed() override { return 1; }
    int32_t SetSpeed(int32_t step) override {
        Note("SetSpeed:" + std::to_string(step));
        return 0;
    }
    int32_t SetSpeedEx(int32_t level, BOOL) override {
        Note("SetSpeedEx:" + std::to_string(level));
        return 0;
    }
    int32_t Pause() override {
        Note("Pause");
        return 0;
    }
    int32_t GetBufferedFrames() override {
        std::lock_guard<std::mutex> lock(Log().mutex);
        return Log().bufferedFrames;
    }
    int32_t SetOverlayText(HWND, const char* text) override {
        Note(std::string("SetOverlayText:") + (text ? text : "(none)"));
        return 0;
    }
};

}  // namespace

ZEVO_EXTERN_C IZevoPlayCtrl* ZCreateDecPlay() { return new RecordingPlayCtrl(); }

// Points at the module's own static log, so the caller must not delete it.
ZEVO_EXTERN_C RecordingAdapterLog* RecordingAdapterLogOf() { return &Log(); }
