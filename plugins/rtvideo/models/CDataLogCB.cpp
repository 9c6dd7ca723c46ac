/*
 * Forwards each query callback at once with the owner's current request code and user value;
 * without a handler the events are dropped.
 */
#include "plugins/rtvideo/models/CDataLogCB.h"

void CDataLogCB::Call(int32_t kind, const void* row, int32_t size) const {
    if (handler) handler(requestCode, kind, row, size, user);
}

int32_t CDataLogCB::OnBegin(int, int) {
    Call(kDataLogBegin, nullptr, 0);
    return 0;
}

int32_t CDataLogCB::OnData(const void* row, int size) {
    Call(kDataLogRow, row, size);
    return 0;
}

int32_t CDataLogCB::OnEnd(int, int) {
    Call(kDataLogEnd, nullptr, 0);
    return 0;
}
