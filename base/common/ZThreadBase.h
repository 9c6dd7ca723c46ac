#pragma once
// Base of objects that run a fixed number of worker threads. Workers sleep
// between passes with WaitForStop and leave when it returns 1.
// Stop asks them to end and waits for them (RequestStop only asks).
// A derived class calls Stop() in its own destructor, before its members go.
#include "common/ZThreadOwner.h"

#include <string>

class CZThreadBase : public CZThreadOwner {
public:
    // `threadName` names the workers (with their index) for debuggers.
    explicit CZThreadBase(int threadCount, const char* threadName = "ZThread");
    ~CZThreadBase() override;

    // Starts the workers: 0, or -1 when a thread cannot be created (those
    // already created keep running) or the workers are running already.
    virtual int Start();
    // Signals stop and waits for every worker.
    virtual void Stop();
    virtual void ThreadProc(int index) = 0;

private:
    const int m_threadCount;
    std::string m_threadName;
};
