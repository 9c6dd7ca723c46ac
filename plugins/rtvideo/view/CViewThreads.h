#pragma once
// Worker threads of the live view, such as the restore threads (one per
// remembered window). RequestStop ends their waits (WaitForStop) at once; the
// destructor waits for them.
#include <functional>
#include <string>
#include <utility>

#include "common/ZThreadOwner.h"

class CViewThreads : public CZThreadOwner {
public:
    ~CViewThreads() override {
        RequestStop();
        JoinThreads();
    }
    bool Start(const std::string& name, std::function<void()> body) { return StartNamedThread(name, std::move(body)); }
};
