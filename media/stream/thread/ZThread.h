#pragma once
// Base of the library's own threads: one thread with a name of at most 15 characters
// (what debuggers and `ps -L` show), Run as its body. RequestStop only asks the loop
// to end (a subclass wakes its loop there); JoinThread waits for it.
#include <string>

#include "common/ZThreadOwner.h"

class ZThread : public CZThreadOwner {
public:
    explicit ZThread(const char* name);
    // Subclasses ask the loop to end and join in their own destructor; this one only joins.
    ~ZThread() override;

    // Starts the thread: it names itself, then runs Run. False when it cannot start.
    bool StartThread();
    // Waits for the thread to end (no time limit); does nothing when not started.
    void JoinThread();
    const std::string& Name() const { return m_name; }

protected:
    virtual int Run() = 0;

private:
    std::string m_name;
};
