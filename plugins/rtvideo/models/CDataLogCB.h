#pragma once
// The rows sink of the plug-in's list queries (preset list, cruises): turns the
// query's begin, row and end calls into calls of one plain handler that the
// owning page sets before each request, with its user value and its own code
// for the request, so one handler serves several kinds of request.
#include <cstdint>

#include "common/TavUnknownImpl.h"
#include "device/IDataLogCB.h"

// Event kinds handed to the handler.
constexpr int32_t kDataLogBegin = 1;
constexpr int32_t kDataLogRow = 2;
constexpr int32_t kDataLogEnd = 3;

// (request code, event kind, row or null, row size, user value).
using DataLogRowsHandler = void (*)(int32_t request, int32_t kind, const void* row, int32_t size, void* user);

class CDataLogCB : public TavUnknownImpl<IDataLogCB> {
public:
    // The count starts at 1 for the owner, who releases it when done.
    static CDataLogCB* Create() { return new CDataLogCB(); }

    int32_t OnBegin(int first, int last) override;
    int32_t OnData(const void* row, int size) override;
    int32_t OnEnd(int total, int session) override;

    // Set by the owner before each request.
    DataLogRowsHandler handler = nullptr;
    void* user = nullptr;
    int32_t requestCode = 0;
    int32_t spare = -1;

private:
    CDataLogCB() = default;
    ~CDataLogCB() override = default;
    void Call(int32_t kind, const void* row, int32_t size) const;
};
