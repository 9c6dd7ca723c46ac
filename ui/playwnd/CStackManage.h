#pragma once
// The play window's memory per video window: the last play request handed to
// it (kept only between saving and playing it) and four bytes of play state.
// Every operation holds the store's lock for its whole run and never calls
// out, so it can be used under the play window's own lock.
#include <array>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "common/WinTypes.h"
#include "playctrl/IZevoPlayCtrl.h"
#include "playwnd/ZPlayChannelInfo.h"

// The state bytes of a window.
enum PlayStateByte {
    kStateLevelMode = 0,  // the record's stream-level mode (8: the level follows the window size)
    kStateLevel = 1,      // the current stream level
    kStatePending = 2,    // 1 while a stream-level switch is pending
    kStateViewer = 3,     // 0 the window plays its own session, 1 it views another window's
};
using PlayState = std::array<BYTE, 4>;

// SetState's level value that leaves the level as it is.
constexpr BYTE kKeepLevel = 15;

struct SavedPlayRequest {
    ZPlayChannelInfo record{};
    std::optional<std::string> text1;
    std::optional<std::string> text2;
    ZPlayCtrlEventProc callback = nullptr;
    void* user = nullptr;
};

class CStackManage {
public:
    virtual ~CStackManage();

    // Replaces the window's saved request. 1.
    int SaveRequest(HWND window, const ZPlayChannelInfo& record, const char* text1, const char* text2,
                    ZPlayCtrlEventProc callback, void* user);
    // Takes the saved request out and sets state bytes 0 and 1 from it. Without
    // one, the window's state goes too and the result is FALSE.
    BOOL TakeRequest(HWND window, SavedPlayRequest* out);
    // 1 with the bytes when the window has a state, else 0.
    int GetState(HWND window, PlayState* out);
    // Sets bytes 3 and 2, and byte 1 unless `level` is kKeepLevel. 1, or 0 without a state (none is made).
    int SetState(HWND window, BYTE viewer, BYTE level, BYTE pending);
    // Deletes the saved request and, when asked, the state. 1.
    int RemoveRequest(HWND window, BOOL withState);
    void Clear();
    // Exchanges the two windows' states, each with byte 3 inverted; a window
    // without a state gives none to the other.
    void SwapState(HWND a, HWND b);

private:
    std::mutex m_mutex;
    std::map<HWND, SavedPlayRequest> m_requests;
    std::map<HWND, PlayState> m_states;
};

// The stream level a channel id names (the digit at position 20), 0 when it is no digit.
BYTE StreamLevelOfChannel(const std::string& channelId);
