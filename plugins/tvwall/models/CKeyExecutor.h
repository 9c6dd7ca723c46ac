#pragma once
// Carries out the matrix keyboard's key sequences on a thread of its own:
// select a camera and play it on a screen's cell, start and stop tours and
// groups, change a screen's division, steer PTZ by key and joystick, call
// presets. Sequences arrive from the port's reader (Push, which only queues)
// and wait in a queue of at most 10: a full queue is dropped whole before
// the next one joins, so an operator hammering keys gets the latest, not a
// backlog. The wall requests wait for the CMS here, never on the
// user-interface thread; anything for a window goes through the host.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

#include "common/ZThreadOwner.h"

#include "plugins/tvwall/models/MatrixKeyEvent.h"
#include "plugins/tvwall/models/WallRecords.h"

class CKeyPtz;
class CWallConfig;
class IKeyExecutorHost;

class CKeyExecutor : private CZThreadOwner {
public:
    static constexpr size_t kQueueLimit = 10;
    static constexpr int kDefaultPtzSpeed = 50;

    CKeyExecutor(CWallConfig& config, CKeyPtz& ptz, IKeyExecutorHost& host);
    // Stops and joins the thread when the owner did not.
    ~CKeyExecutor() override;
    CKeyExecutor(const CKeyExecutor&) = delete;
    CKeyExecutor& operator=(const CKeyExecutor&) = delete;

    // Starts the thread; false when it cannot.
    bool Start();
    // Asks the thread to end after the sequence it is carrying out.
    void RequestStop() override;
    // Whether the thread has ended (or never ran), so Join will not wait.
    bool Finished() const;
    void Join();

    // Queues a copy of the sequence. Any thread.
    void Push(const MatrixKeyEvent& event);
    void ClearQueue();
    size_t Queued() const;

    // Carries out one sequence now (the thread's step; tests call it directly).
    void Execute(const MatrixKeyEvent& event);

private:
    void Run();
    bool SelectScreen(const MatrixKeyEvent& event, int count, int& windows);
    void KeyPlayCamera(const MatrixKeyEvent& event);
    void KeyStart(const MatrixKeyEvent& event, bool start);
    void KeyRunGroup(int number, bool start);
    void KeyRunTour(const MatrixKeyEvent& event, int count);
    void KeyStopTour(int number);
    void KeySetDivisionMode(const MatrixKeyEvent& event);
    bool PtzAllowed();
    void KeyPtz(const MatrixKeyEvent& event);
    void KeyPtzAuto(int number, bool on);
    void KeyPreset(const MatrixKeyEvent& event);
    void Fail(const char* format, int first, int second = 0);

    CWallConfig& m_config;
    CKeyPtz& m_ptz;
    IKeyExecutorHost& m_host;

    mutable std::mutex m_lock;  // the queue and the stop request
    std::condition_variable m_wake;
    std::deque<MatrixKeyEvent> m_queue;
    bool m_stop = false;
    bool m_running = false;

    // The executor thread's own state, kept between sequences.
    ST_GUID_KEY_INFO m_camera{};
    ST_SCREEN_KEY_INFO m_screen{};
    int m_lastDirection = -1;
    int m_lastSpeed = -1;
};
