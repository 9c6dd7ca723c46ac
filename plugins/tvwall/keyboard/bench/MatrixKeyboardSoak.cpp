// Soak of the matrix keyboard: an hour of key frames as a 9600-baud line
// carries them, sent at 115200 baud pace through a socat pseudo-terminal pair
// (about five minutes; --seconds N shortens it). Every key sequence and
// joystick frame must arrive once: lost and duplicated events are counted. A
// plain blocking reader on a second pair, decoding the same stream the same
// way, runs beside it as the reference; both readers' CPU is shown while the
// stream flows and while the line is idle. The wall's key executor takes the
// keyboard's events as in the wall pane (with no CMS behind it, so each
// sequence fails at once and is counted as run): its thread's CPU is shown
// beside.
#include "SocatPtyPair.h"
#include "plugins/tvwall/keyboard/CMatrixKeyEntry.h"
#include "plugins/tvwall/keyboard/CMatrixKeyboard.h"
#include "plugins/tvwall/keyboard/MatrixFrameDecoder.h"
#include "plugins/tvwall/models/CKeyExecutor.h"
#include "plugins/tvwall/models/CKeyPtz.h"
#include "plugins/tvwall/models/CWallConfig.h"
#include "plugins/tvwall/models/IKeyExecutorHost.h"
#include "plugins/tvwall/tests/NullWallSink.h"

#include <pthread.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {
constexpr double kHourAt9600Bytes = 3600.0 * 960.0;  // 8N1: ten bits a byte
constexpr double kBytesPerSecondAt115200 = 11520.0;

struct Expected {
    int code;
    int value;  // the number of a sequence, the x axis of a joystick frame
};

void AddKey(std::vector<uint8_t>& bytes, uint8_t key) {
    for (uint8_t edge : {0x01, 0x00}) bytes.insert(bytes.end(), {0xCC, 0xDD, 0x05, key, edge});
}

// Sequences "three digits, C2" (event 31 with the number) alternating with joystick frames.
void BuildStream(size_t targetBytes, std::vector<uint8_t>& bytes, std::vector<Expected>& expected) {
    for (int i = 0; bytes.size() < targetBytes; ++i) {
        const int number = i % 999 + 1;
        for (int digit : {number / 100, number / 10 % 10, number % 10})
            AddKey(bytes, static_cast<uint8_t>(0xA0 + digit));
        AddKey(bytes, 0xC2);
        expected.push_back({31, number});
        const auto x = static_cast<uint8_t>(1 + i % 254);
        bytes.insert(bytes.end(), {0xCC, 0xDD, 0x06, x, 0x80, 0x80});
        expected.push_back({kMatrixJoystickEvent, x - 128});
    }
}

// What one reader delivered, and its thread's CPU clock.
struct Tally {
    std::mutex lock;
    std::vector<Expected> received;
    std::atomic<bool> haveClock{false};
    clockid_t cpuClock{};

    void Record(int code, const MatrixKeyEvent& event) {
        if (!haveClock.exchange(true)) pthread_getcpuclockid(pthread_self(), &cpuClock);
        std::lock_guard<std::mutex> hold(lock);
        received.push_back({code, code == kMatrixJoystickEvent ? event.x : event.numbers[0]});
    }
    size_t Count() {
        std::lock_guard<std::mutex> hold(lock);
        return received.size();
    }
    double CpuSeconds() {
        timespec now{};
        if (!haveClock || clock_gettime(cpuClock, &now) != 0) return 0;
        return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
    }
};

class CountingHost : public IKeyExecutorHost {
public:
    bool HasPtzRight() override { return true; }
    void OnKeyboardPlay(const ST_SCREEN_INFO&, int, const NodeInfo&) override {}
    bool HandDivisionToPanel(const ST_SCREEN_INFO&, int) override { return false; }
    void OnPortError(int) override {}
    void OnKeyFailure(const std::string&) override { ++failures; }
    std::atomic<size_t> failures{0};
};

// CPU seconds of this process's thread named `name` (from /proc), 0 when none.
double ThreadCpuSeconds(const std::string& name) {
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks) return 0;
    double seconds = 0;
    while (dirent* entry = readdir(tasks)) {
        if (entry->d_name[0] == '.') continue;
        const std::string folder = std::string("/proc/self/task/") + entry->d_name;
        std::string comm;
        std::getline(std::ifstream(folder + "/comm"), comm);
        if (comm != name) continue;
        std::string stat;
        std::getline(std::ifstream(folder + "/stat"), stat);
        const size_t close = stat.rfind(')');
        if (close == std::string::npos) break;
        // After the name: state is field 3, utime and stime are fields 14 and 15.
        std::istringstream fields(stat.substr(close + 2));
        std::string skip;
        for (int field = 3; field < 14; ++field) fields >> skip;
        unsigned long long user = 0, system = 0;
        fields >> user >> system;
        seconds = static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
        break;
    }
    closedir(tasks);
    return seconds;
}

// Walks what arrived against what was sent: each event is a match, a repeat
// of the one before, or arrives after events that never came.
void Compare(const std::vector<Expected>& expected, const std::vector<Expected>& received, size_t& lost,
             size_t& duplicated) {
    lost = duplicated = 0;
    size_t next = 0;
    for (const Expected& got : received) {
        const auto same = [&](size_t at) { return expected[at].code == got.code && expected[at].value == got.value; };
        if (next < expected.size() && same(next)) {
            ++next;
        } else if (next > 0 && same(next - 1)) {
            ++duplicated;
        } else {
            size_t ahead = next;
            while (ahead < expected.size() && ahead < next + 4000 && !same(ahead)) ++ahead;
            if (ahead < expected.size() && same(ahead)) {
                lost += ahead - next;
                next = ahead + 1;
            } else {
                ++duplicated;  // an event nobody sent counts as one too many
            }
        }
    }
    lost += expected.size() - next;
}

// The reference: a blocking read loop feeding the same decoder and entry.
class PlainReader {
public:
    PlainReader(const std::string& path, Tally& tally) : m_entry(SystemClock()), m_tally(tally) {
        m_fd = OpenTestTerminal(path);
        m_entry.SetSink([this](int code, const MatrixKeyEvent& event) { m_tally.Record(code, event); });
        m_thread = std::thread([this] { Run(); });
    }
    // The read ends when its line hangs up: stop the pair first.
    ~PlainReader() {
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
        if (m_fd >= 0) close(m_fd);
    }
    bool Ok() const { return m_fd >= 0; }

private:
    void Run() {
        uint8_t chunk[1024];
        while (!m_stop && m_fd >= 0) {
            const ssize_t got = read(m_fd, chunk, sizeof(chunk));
            if (got <= 0) return;
            m_decoder.Feed(chunk, static_cast<size_t>(got), [this](const MatrixFrame& frame) {
                if (const MatrixKeyCode* key = FindMatrixKeyCode(frame.code)) m_entry.Run(*key, frame.axes);
            });
        }
    }

    int m_fd = -1;
    std::atomic<bool> m_stop{false};
    CMatrixFrameDecoder m_decoder;
    CMatrixKeyEntry m_entry;
    Tally& m_tally;
    std::thread m_thread;
};

// Writes the stream into both far ends at 115200 baud pace, in 10 ms slices.
void Pace(const std::vector<uint8_t>& stream, int farKeyboard, int farPlain) {
    const size_t slice = static_cast<size_t>(kBytesPerSecondAt115200 / 100);
    auto due = std::chrono::steady_clock::now();
    for (size_t at = 0; at < stream.size(); at += slice) {
        const size_t length = std::min(slice, stream.size() - at);
        if (!WriteAll(farKeyboard, stream.data() + at, length) || !WriteAll(farPlain, stream.data() + at, length)) {
            std::fprintf(stderr, "writing the stream failed: %s\n", std::strerror(errno));
            return;
        }
        due += std::chrono::milliseconds(10);
        std::this_thread::sleep_until(due);
    }
}
}  // namespace

int main(int argc, char** argv) {
    double seconds = kHourAt9600Bytes / kBytesPerSecondAt115200;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--seconds") == 0) seconds = std::atof(argv[i + 1]);
    }
    std::vector<uint8_t> stream;
    std::vector<Expected> expected;
    BuildStream(static_cast<size_t>(seconds * kBytesPerSecondAt115200), stream, expected);

    SocatPtyPair keyboardPair;
    SocatPtyPair plainPair;
    std::string error;
    if (!keyboardPair.Start(error) || !plainPair.Start(error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    Tally keyboardTally;
    Tally plainTally;
    // The executor's surroundings with no wall and no CMS: every sequence fails.
    NullWallSink wall;
    CWallConfig config(wall);
    CKeyPtz ptz;
    CountingHost host;
    CKeyExecutor executor(config, ptz, host);
    if (!executor.Start()) {
        std::fprintf(stderr, "the key executor did not start\n");
        return 2;
    }
    CMatrixKeyboard keyboard;
    keyboard.SetSink([&](int code, const MatrixKeyEvent& event) {
        keyboardTally.Record(code, event);
        executor.Push(event);
    });
    if (keyboard.Open(keyboardPair.First(), {115200, 0, 8, 0}) != 0) {
        std::fprintf(stderr, "opening %s: %s\n", keyboardPair.First().c_str(), keyboard.LastError().c_str());
        return 2;
    }
    PlainReader plain(plainPair.First(), plainTally);
    const int farKeyboard = OpenTestTerminal(keyboardPair.Second());
    const int farPlain = OpenTestTerminal(plainPair.Second());
    if (!plain.Ok() || farKeyboard < 0 || farPlain < 0) {
        std::fprintf(stderr, "opening the terminals failed\n");
        plainPair.Stop();
        return 2;
    }
    std::printf("stream: %zu bytes, %zu events (an hour at 9600 baud is %.0f bytes), paced over %.0f s\n",
                stream.size(), expected.size(), kHourAt9600Bytes, seconds);
    const auto start = std::chrono::steady_clock::now();
    Pace(stream, farKeyboard, farPlain);
    const auto settle = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while ((keyboardTally.Count() < expected.size() || plainTally.Count() < expected.size()) &&
           std::chrono::steady_clock::now() < settle) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const double streamed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double keyboardBusy = keyboardTally.CpuSeconds();
    const double plainBusy = plainTally.CpuSeconds();
    const double executorBusy = ThreadCpuSeconds("keyexecutor");

    constexpr int kIdleSeconds = 5;
    std::this_thread::sleep_for(std::chrono::seconds(kIdleSeconds));
    const double keyboardIdle = keyboardTally.CpuSeconds() - keyboardBusy;
    const double plainIdle = plainTally.CpuSeconds() - plainBusy;
    const double executorIdle = ThreadCpuSeconds("keyexecutor") - executorBusy;

    size_t keyboardLost = 0, keyboardDuplicated = 0, plainLost = 0, plainDuplicated = 0;
    {
        std::lock_guard<std::mutex> hold(keyboardTally.lock);
        Compare(expected, keyboardTally.received, keyboardLost, keyboardDuplicated);
    }
    {
        std::lock_guard<std::mutex> hold(plainTally.lock);
        Compare(expected, plainTally.received, plainLost, plainDuplicated);
    }
    std::printf("%-28s %10s %10s %12s %16s %18s\n", "reader", "received", "lost", "duplicated", "CPU streaming s",
                "CPU idle ms per s");
    std::printf("%-28s %10zu %10zu %12zu %16.3f %18.3f\n", "CMatrixKeyboard (CZComm)", keyboardTally.Count(),
                keyboardLost, keyboardDuplicated, keyboardBusy, keyboardIdle * 1000.0 / kIdleSeconds);
    std::printf("%-28s %10zu %10zu %12zu %16.3f %18.3f\n", "reference: blocking read()", plainTally.Count(), plainLost,
                plainDuplicated, plainBusy, plainIdle * 1000.0 / kIdleSeconds);
    std::printf("%-28s %10zu %10s %12s %16.3f %18.3f\n", "key executor, sequences run", host.failures.load(), "-", "-",
                executorBusy, executorIdle * 1000.0 / kIdleSeconds);
    std::printf("streamed in %.1f s (thread CPU from /proc counts in %ld ms steps)\n", streamed,
                1000 / sysconf(_SC_CLK_TCK));

    keyboard.Close();
    executor.RequestStop();
    executor.Join();
    close(farKeyboard);
    close(farPlain);
    plainPair.Stop();
    return keyboardLost == 0 && keyboardDuplicated == 0 ? 0 : 1;
}
