/*
 * Turns queued key sequences into wall requests, PTZ commands and preset calls, one at a time.
 * Push stores a copy under m_lock and wakes Run, which hands it to Execute outside the lock;
 * Execute picks the handler by the last code of the sequence. The handlers find their numbers with
 * NumberBefore, resolve them to records through m_config and report failures to the host as text.
 * The chosen camera and screen stay in m_camera and m_screen between sequences, so PTZ keys act on
 * the camera selected last and a play or tour can leave the screen out.
 */
#include "plugins/tvwall/models/CKeyExecutor.h"

#include <cstdio>
#include <cstring>

#include "common/StringUtil.h"
#include "plugins/tvwall/models/CKeyPtz.h"
#include "plugins/tvwall/models/CWallConfig.h"
#include "plugins/tvwall/models/DivisionModes.h"
#include "plugins/tvwall/models/IKeyExecutorHost.h"
#include "plugins/tvwall/models/KeySequence.h"

namespace {

// Event codes of the keyboard's keys.
constexpr int kScreenCode = 30;    // C1
constexpr int kCameraCode = 31;    // C2
constexpr int kGroupCode = 32;     // C3
constexpr int kTourCode = 33;      // C4
constexpr int kLightCode = 54;     // E5
constexpr int kWiperCode = 55;     // E6
constexpr int kStartCode = 70;     // E1
constexpr int kStopCode = 71;      // E2
constexpr int kAuxCode = 72;       // E3: window number, division, automatic scan
constexpr int kPresetNoCode = 73;  // E4
constexpr int kPresetCode = 74;    // E7
// CKeyPtz::Preset narrows the number to eight bits, so 256 would turn into 0.
constexpr int kMaxPresetNo = 255;

// Light (54) and wiper (55) lie in this range, start (70) and stop (71) outside it, so KeyPtz can
// look for the key and its on/off in one pass. A code in the range without a case there is
// reported as invalid.
bool IsPtzKey(int code) { return code >= 40 && code <= 56; }

}  // namespace

CKeyExecutor::CKeyExecutor(CWallConfig& config, CKeyPtz& ptz, IKeyExecutorHost& host)
    : m_config(config), m_ptz(ptz), m_host(host) {}

// The stop request has to come first: Run sleeps without a time limit on an empty queue, and Join
// would wait for it forever.
CKeyExecutor::~CKeyExecutor() {
    RequestStop();
    Join();
}

bool CKeyExecutor::Start() {
    if (Started()) return true;
    ResetStopRequest();
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // Both flags are set before the thread exists. Otherwise Run could see the stop of an
        // earlier run and end at once, or Finished could answer true for a thread just starting.
        m_stop = false;
        m_running = true;
    }
    if (StartNamedThread("keyexecutor", [this] { Run(); })) return true;
    std::lock_guard<std::mutex> hold(m_lock);
    // No thread came up to clear the flag, so it is taken back here; Finished would otherwise stay
    // false.
    m_running = false;
    return false;
}

void CKeyExecutor::RequestStop() {
    {
        // The flag changes under the lock so that Run cannot check it, miss the change and then go
        // to sleep past the notification.
        std::lock_guard<std::mutex> hold(m_lock);
        m_stop = true;
        m_wake.notify_all();
    }
    CZThreadOwner::RequestStop();
}

bool CKeyExecutor::Finished() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return !m_running;
}

void CKeyExecutor::Join() { JoinThreads(); }

void CKeyExecutor::Push(const MatrixKeyEvent& event) {
    std::lock_guard<std::mutex> hold(m_lock);
    // Clears the queue directly, since ClearQueue would lock m_lock a second time. With 10
    // waiting, the eleventh sequence ends up alone.
    if (m_queue.size() >= kQueueLimit) m_queue.clear();
    m_queue.push_back(event);
    m_wake.notify_one();
}

void CKeyExecutor::ClearQueue() {
    std::lock_guard<std::mutex> hold(m_lock);
    m_queue.clear();
}

size_t CKeyExecutor::Queued() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_queue.size();
}

void CKeyExecutor::Run() {
    for (;;) {
        MatrixKeyEvent event;
        {
            std::unique_lock<std::mutex> hold(m_lock);
            // The condition is checked before sleeping and after each wake-up, so a sequence
            // pushed earlier is not missed and a spurious wake-up does no harm.
            m_wake.wait(hold, [this] { return m_stop || !m_queue.empty(); });
            // Stop is looked at before the queue: sequences still waiting are left undone.
            if (m_stop) break;
            event = m_queue.front();
            m_queue.pop_front();
        }
        // Runs without the lock, so Push does not wait behind a slow request and Execute can
        // itself call ClearQueue.
        Execute(event);
    }
    // Cleared as the thread's last step, so once Finished is true no sequence is being carried
    // out.
    std::lock_guard<std::mutex> hold(m_lock);
    m_running = false;
}

// Formats with one placeholder or none ignore the spare numbers. Text beyond 127 characters is cut
// off.
void CKeyExecutor::Fail(const char* format, int first, int second) {
    char text[128];
    std::snprintf(text, sizeof text, format, first, second);
    m_host.OnKeyFailure(text);
}

void CKeyExecutor::Execute(const MatrixKeyEvent& event) {
    // Guards the index below: a count of 0 would read before the array, one above kMaxCodes past
    // its end. Such an event is dropped without a report.
    if (event.count <= 0 || event.count > MatrixKeyEvent::kMaxCodes) return;
    // The last code decides: 7 C1 3 C2 arrives as codes 30 and 31 and goes to KeyPlayCamera, which
    // finds the screen number itself.
    switch (const int last = event.codes[event.count - 1]) {
    case kCameraCode:
        KeyPlayCamera(event);
        break;
    case kStartCode:
    case kStopCode:
        KeyStart(event, last == kStartCode);
        break;
    case kAuxCode:
        KeySetDivisionMode(event);
        break;
    case kPresetCode:
        KeyPreset(event);
        break;
    case kMatrixPortErrorEvent:
        // Sequences typed before the port failed are dropped before the host hears of the error.
        ClearQueue();
        m_host.OnPortError(event.numbers[0]);
        break;
    default:
        // Light and wiper are not accepted here, because they need a start or stop key after them;
        // they reach KeyPtz through KeyStart.
        if ((last >= 41 && last <= 48) || last == kMatrixJoystickEvent) KeyPtz(event);
        break;
    }
}

// Uses the screen named by C1 within the first `count` codes, or the remembered one when there is
// no C1. `mode` receives the division mode, not a number of windows; callers convert it with
// DivisionCellCount.
bool CKeyExecutor::SelectScreen(const MatrixKeyEvent& event, int count, int& mode) {
    int number = 0;
    if (NumberBefore(event, kScreenCode, count, number)) {
        // The old selection goes before the new number is checked, so a failed lookup leaves no
        // screen selected instead of silently keeping the previous one.
        m_screen = ST_SCREEN_KEY_INFO{};
        if (!IsValidKeyNumber(number)) {
            Fail("SelectScreen error[%d]\n", -1);
            return false;
        }
        ST_SCREEN_KEY_INFO found{};
        const int result = m_config.QueryScreenID(number, found);
        if (result != 0) {
            Fail("SelectScreen error[%d]\n", result);
            return false;
        }
        m_screen = found;
        // The number typed is stored with the record, because the check below, also in later
        // sequences without C1, reads it from there.
        m_screen.uKeyID = static_cast<uint32_t>(number);
    }
    if (!IsValidKeyNumber(static_cast<int>(m_screen.uKeyID))) {
        Fail("m_stScreenKeyInfo.uKeyID error[%d]\n", static_cast<int>(m_screen.uKeyID));
        return false;
    }
    // Asked for each time and not remembered, since the division can change between two sequences.
    const int result = m_config.GetScreenSpliteMode(m_screen.twId, m_screen.screenId, mode);
    if (result != 0) {
        Fail("GetScreenSpliteMode error[%d]\n", result);
        return false;
    }
    return true;
}

void CKeyExecutor::KeyPlayCamera(const MatrixKeyEvent& event) {
    // Window 1 is the default for a sequence without E3, so 7 C1 3 C2 plays camera 3 in the first
    // cell of screen 7.
    int cameraNo = 0, window = 1;
    NumberBefore(event, kCameraCode, cameraNo);
    NumberBefore(event, kAuxCode, window);
    if (!IsValidKeyNumber(cameraNo)) {
        Fail("uGuidKeyID error [%d]\n", cameraNo);
        return;
    }
    ST_GUID_KEY_INFO camera{};
    const int found = m_config.QueryGuid(cameraNo, camera);
    if (found != 0) {
        Fail("QueryGuid error[%d]\n", found);
        return;
    }
    // Replaced only after a successful lookup, so a wrong number keeps the earlier camera. It is
    // set before the screen is checked, so PTZ keys follow the new camera even if playing it
    // fails.
    m_camera = camera;
    // A camera number alone selects the camera for PTZ.
    if (event.count == 1) return;
    int mode = 0;
    if (!SelectScreen(event, event.count, mode)) return;
    const int windows = DivisionCellCount(mode);
    // Windows are typed from 1, cells count from 0: in a division of four, window 4 is cell 3 and
    // window 5 is refused.
    const int cell = window - 1;
    if (cell < 0 || cell >= windows) {
        Fail("SpliteMode num error[%d, %d]\n", windows, cell);
        return;
    }
    NodeInfo node;
    std::memset(&node, 0, sizeof node);
    CopyField(node.id, camera.szGuID);
    CopyField(node.domainId, camera.domain);
    CopyField(node.name, camera.name);
    node.streamLevel = camera.level;
    ST_SCREEN_INFO screen{};
    screen.id = m_screen.screenId;
    screen.twId = m_screen.twId;
    screen.divisionId = mode;
    screen.onlineState = 1;
    const int result = m_config.SendTWRequest(node, screen, cell);
    if (result != 0) {
        Fail("SendTWRequest error[%d]\n", result);
        return;
    }
    // Reached only after the request succeeded, so the host is not told of a picture that was
    // refused.
    m_host.OnKeyboardPlay(screen, cell, node);
}

// The key before the final E1 or E2 says what to start or stop, and its number comes with it: 5 C3
// E1 has codes 32 and 70 and starts group 5. A lone E1 or E2 has no such key and is ignored.
void CKeyExecutor::KeyStart(const MatrixKeyEvent& event, bool start) {
    if (event.count < 2) return;
    const int before = event.codes[event.count - 2];
    const int number = event.numbers[event.count - 2];
    switch (before) {
    case kGroupCode:
        KeyRunGroup(number, start);
        break;
    case kTourCode:
        if (start) {
            // The count leaves out the closing E1, so only the keys before it are searched.
            KeyRunTour(event, event.count - 1);
        } else {
            KeyStopTour(number);
        }
        break;
    case kLightCode:
    case kWiperCode:
        // Gets the whole sequence, because KeyPtz looks for the start or stop key itself.
        KeyPtz(event);
        break;
    case kAuxCode:
        KeyPtzAuto(number, start);
        break;
    case kPresetNoCode:
        KeyPreset(event);
        break;
    default:
        break;
    }
}

// The typed number is only a key; the request needs the group's own id, which the lookup supplies.
// No screen is involved.
void CKeyExecutor::KeyRunGroup(int number, bool start) {
    if (!IsValidKeyNumber(number)) {
        Fail("uGroupKeyID error [%d]\n", number);
        return;
    }
    WallKeyPair group{};
    int result = m_config.QueryGroupID(number, group);
    if (result != 0) {
        Fail("QueryGroupID error[%d]\n", result);
        return;
    }
    result = start ? m_config.SendGroupPlay(group.id) : m_config.SendGroupStop(group.id);
    if (result != 0) Fail(start ? "SendGroupPlay error[%d]\n" : "SendGroupStop error[%d]\n", result);
}

// 2 C1 3 E3 5 C4 E1 starts tour 5 in cell 2 of screen 2. Without E3 the first cell is used,
// without C1 the remembered screen.
void CKeyExecutor::KeyRunTour(const MatrixKeyEvent& event, int count) {
    int tourNo = 0, window = 1;
    NumberBefore(event, kTourCode, count, tourNo);
    NumberBefore(event, kAuxCode, count, window);
    if (!IsValidKeyNumber(tourNo)) {
        Fail("uTourKeyID error [%d]\n", tourNo);
        return;
    }
    int mode = 0;
    // The screen is settled before the tour is looked up, so an unknown tour number still leaves
    // the new screen selected.
    if (!SelectScreen(event, count, mode)) return;
    const int windows = DivisionCellCount(mode);
    const int cell = window - 1;
    if (cell < 0 || cell >= windows) {
        Fail("SpliteMode num error[%d, %d]\n", windows, cell);
        return;
    }
    WallKeyPair tour{};
    int result = m_config.QueryTourID(tourNo, tour);
    if (result != 0) {
        Fail("QueryTourID error[%d]\n", result);
        return;
    }
    ST_SCREEN_INFO screen{};
    screen.id = m_screen.screenId;
    screen.twId = m_screen.twId;
    screen.divisionId = mode;
    result = m_config.SendTourPlay(tour.id, screen, cell);
    if (result != 0) Fail("SendTourPlay error[%d]\n", result);
}

// Needs only the tour's id, unlike the start, which also names a screen and a cell.
void CKeyExecutor::KeyStopTour(int number) {
    if (!IsValidKeyNumber(number)) {
        Fail("uTourKeyID error [%d]\n", number);
        return;
    }
    WallKeyPair tour{};
    int result = m_config.QueryTourID(number, tour);
    if (result != 0) {
        Fail("QueryTourID error[%d]\n", result);
        return;
    }
    result = m_config.SendTourStop(tour.id);
    if (result != 0) Fail("SendTourStop error[%d]\n", result);
}

void CKeyExecutor::KeySetDivisionMode(const MatrixKeyEvent& event) {
    // The closing E3 is left out of the search, so the number has to stand before an earlier one:
    // 4 E3 E3 asks for four windows. Without it `windows` stays 0 and is refused.
    const int count = event.count - 1;
    int windows = 0;
    NumberBefore(event, kAuxCode, count, windows);
    if (windows < 1 || windows > DivisionCellCount(kLastDivisionMode)) {
        Fail("Aux lWndIndex error[%d]\n", windows);
        return;
    }
    const int mode = DivisionModeOfWindows(windows);
    // A count within the range can still match no division; mode 0 stands for that.
    if (mode == 0) {
        Fail("lWndSplite error[%d]\n", -1);
        return;
    }
    int current = 0;
    if (!SelectScreen(event, count, current)) return;
    if (current == mode) return;
    ST_SCREEN_INFO screen{};
    screen.id = m_screen.screenId;
    screen.twId = m_screen.twId;
    // The host gets the screen with its present division, and the wanted one separately as `mode`.
    screen.divisionId = current;
    // When the host takes the change over, no request goes out from here.
    if (m_host.HandDivisionToPanel(screen, mode)) return;
    const int result = m_config.SendChangeSpliteMode(m_screen.twId, m_screen.screenId, mode);
    if (result != 0) Fail("SendChangeSpliteMode error[%d]\n", result);
}

// Checks the operator's right, then that a camera has been selected, then bit 0 of its attributes,
// which marks a PTZ camera. Only the first obstacle is reported.
bool CKeyExecutor::PtzAllowed() {
    if (!m_host.HasPtzRight()) {
        Fail("Permission is not RIGHT_PTZ_CONTROL!\n", 0);
        return false;
    }
    if (m_camera.szGuID[0] == '\0') {
        Fail("m_stGuidKeyInfo.szGuID is Null\n", 0);
        return false;
    }
    if ((m_camera.attributes & 1) == 0) {
        Fail("not ptz\n", 0);
        return false;
    }
    return true;
}

void CKeyExecutor::KeyPtz(const MatrixKeyEvent& event) {
    if (!PtzAllowed()) return;
    int key = 0, onOff = 0;
    for (int i = 0; i < event.count; ++i) {
        const int code = event.codes[i];
        // The first PTZ key and the first start or stop key count; later ones in the same sequence
        // are ignored.
        if (key == 0 && IsPtzKey(code)) key = code;
        if (onOff == 0 && (code == kStartCode || code == kStopCode)) onOff = code;
    }
    if (key == 0) {
        Fail("PTZ cmd error [%d]\n", key);
        return;
    }
    PtzMove move{0, kDefaultPtzSpeed};
    switch (key) {
    case 41:
        move.direction = 13;
        break;
    case 43:
        move.direction = 14;
        break;
    case 45:
        move.direction = 16;
        break;
    case 47:
        move.direction = 15;
        break;
    case 42:
    case 44:
    case 46:
    case 48:
        move.direction = 0;  // the key was released
        break;
    case kMatrixJoystickEvent:
        // Only the joystick supplies its own speed; the keys keep kDefaultPtzSpeed.
        move = JoystickDirection(event.x, event.y, event.z);
        break;
    case kLightCode:
    case kWiperCode:
        if (onOff == 0) {
            Fail(key == kLightCode ? "PTZ SC_Light error\n" : "PTZ SC_Wiper error\n", 0);
            return;
        }
        // The off command is one above the on command: light 17 and 18, wiper 19 and 20.
        move.direction = (key == kLightCode ? 17 : 19) + (onOff == kStopCode ? 1 : 0);
        break;
    default:
        Fail("PTZ cmd invalid[%d]\n", -1);
        return;
    }
    // A joystick held still can repeat the same event, and only a change of direction or speed is
    // sent on.
    if (move.direction == m_lastDirection && move.speed == m_lastSpeed) return;
    const int result = m_ptz.Control(m_camera, move.direction, move.speed);
    if (result != 0) {
        Fail("ControlPTZCmd error[%d]\n", result);
        return;
    }
    // Remembered only after success, so a failed command is tried again when the same event comes
    // next.
    m_lastDirection = move.direction;
    m_lastSpeed = move.speed;
}

// Automatic scan: 0 E3 E1 starts it with direction 1, 0 E3 E2 stops it with direction 0. A number
// other than 0 is refused, and a repeat is sent again, unlike in KeyPtz.
void CKeyExecutor::KeyPtzAuto(int number, bool on) {
    if (!m_host.HasPtzRight()) {
        Fail("Permission is not RIGHT_PTZ_CONTROL!\n", 0);
        return;
    }
    if (number != 0 || m_camera.szGuID[0] == '\0') {
        Fail("dwNumber != 0[%d] or m_stGuidKeyInfo.szGuID is Null\n", number);
        return;
    }
    if ((m_camera.attributes & 1) == 0) {
        Fail("not ptz\n", 0);
        return;
    }
    const int direction = on ? 1 : 0;
    const int result = m_ptz.Control(m_camera, direction, kDefaultPtzSpeed);
    if (result != 0) {
        Fail("ControlPTZCmd error[%d]\n", result);
        return;
    }
    // Remembered too, so a stop key after the scan is not taken for a repeat.
    m_lastDirection = direction;
    m_lastSpeed = kDefaultPtzSpeed;
}

void CKeyExecutor::KeyPreset(const MatrixKeyEvent& event) {
    if (!PtzAllowed()) return;
    int action = 0, presetNo = 0;
    for (int i = 0; i < event.count; ++i) {
        const int code = event.codes[i];
        // The first of E1, E7 and E2 decides, since `action` is no longer 0 afterwards: 5 E4 E1
        // gives action 10 for preset 5, 5 E4 E7 gives 11.
        if (action == 0 && code == kStartCode) action = 10;
        if (action == 0 && code == kPresetCode) action = 11;
        if (action == 0 && code == kStopCode) action = 12;
    }
    const bool numbered = NumberBefore(event, kPresetNoCode, presetNo);
    // Preset 0 is refused like a missing number. A missing action shows as -1 in the message.
    if (action == 0 || !numbered || presetNo < 1 || presetNo > kMaxPresetNo) {
        Fail("PTZ preset cmd error [%d, %d]\n", action != 0 ? action : -1, presetNo);
        return;
    }
    const int result = m_ptz.Preset(m_camera, action, presetNo);
    if (result != 0) Fail("SetPresetPoint error[%d]\n", result);
}
