#pragma once
// Base of objects that run a fixed number of worker threads. Workers sleep
// between passes with WaitForStop and leave when it returns 1.
// A derived class calls Stop() in its own destructor, before its members go.
#include "common/WinEvent.h"

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

class CZThreadBase {
public:
    // `threadName` names the workers (with their index) for debuggers.
    explicit CZThreadBase(int threadCount, const char* threadName = "ZThread");
    virtual ~CZThreadBase();
    CZThreadBase(const CZThreadBase&) = delete;
    CZThreadBase& operator=(const CZThreadBase&) = delete;

    // Starts the workers: 0, or -1 when a thread cannot be created (those
    // already created keep running) or the workers are running already.
    virtual int Start();
    // Signals stop and waits for every worker.
    virtual void Stop();
    virtual void ThreadProc(int index) = 0;

    // 1 when stop was signalled within `ms`, else 0.
    int WaitForStop(uint32_t ms);

private:
    const int m_threadCount;
    std::string m_threadName;
    std::vector<std::thread> m_threads;
    CWinEvent m_stopEvent;
};
