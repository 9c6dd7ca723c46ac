#pragma once
// Base of the library's own threads: a name of at most 15 characters (what debuggers
// and `ps -L` show), Run as the thread body, Stop to ask it to end.
#include <string>
#include <thread>

class ZThread {
public:
    explicit ZThread(const char* name);
    // Subclasses stop and join in their own destructor; this one only joins.
    virtual ~ZThread();
    ZThread(const ZThread&) = delete;
    ZThread& operator=(const ZThread&) = delete;

    // Starts the thread: it names itself, then runs Run. False when it cannot start.
    bool StartThread();
    // Waits for the thread to end (no time limit); does nothing when not started.
    void JoinThread();
    const std::string& Name() const { return m_name; }
    bool Started() const { return m_thread.joinable(); }

protected:
    virtual int Run() = 0;
    virtual void Stop() = 0;

private:
    std::string m_name;
    std::thread m_thread;
};
