#pragma once
// Starts a thread on a plain routine and parameter. The returned thread is not
// joinable when it could not be created. Callers that do not wait for it close
// it at once (CloseThreadHandle); the thread then owns its parameter block.
#include <cstdint>
#include <thread>

using ThreadRoutine = uint32_t (*)(void* parameter);

std::thread StartThread(ThreadRoutine routine, void* parameter);
// Lets the thread run on by itself.
void CloseThreadHandle(std::thread& thread);
// Waits for the thread to end, without a time limit.
void WaitAndCloseHandle(std::thread& thread);
