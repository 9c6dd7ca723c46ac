#pragma once
// The sink of every list query (record search, alarm list, preset list),
// implemented by the caller. A query calls OnBegin once, OnData once per row and
// OnEnd once when it succeeded, all on the querying thread inside the query. The
// query takes no reference: the sink outlives the call. Results are ignored.
#include "common/TavUnknown.h"

class IDataLogCB : public ITavUnknown {
public:
    virtual int32_t OnBegin(int first, int last) = 0;
    // The record lives only for the call.
    virtual int32_t OnData(const void* record, int size) = 0;
    virtual int32_t OnEnd(int total, int session) = 0;

protected:
    virtual ~IDataLogCB() = default;
};
