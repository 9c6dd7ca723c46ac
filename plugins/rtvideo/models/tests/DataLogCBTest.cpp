// The rows sink hands begin, rows and end to the owner's handler.
#include <gtest/gtest.h>

#include <vector>

#include "plugins/rtvideo/models/CDataLogCB.h"

namespace {

// One handler call as it arrived, kept so that the test can check the calls after the last one.
struct Call {
    int32_t request;
    int32_t kind;
    const void* row;
    int32_t size;
    void* user;
};

// `user` carries the test's vector, so calls are gathered in order without a global. Only the
// row's address is kept, not its content.
void Record(int32_t request, int32_t kind, const void* row, int32_t size, void* user) {
    static_cast<std::vector<Call>*>(user)->push_back({request, kind, row, size, user});
}

}  // namespace

TEST(DataLogCBTest, BeginRowsAndEndReachTheHandlerWithTheOwnersValues) {
    std::vector<Call> calls;
    CDataLogCB* sink = CDataLogCB::Create();
    sink->handler = Record;
    sink->user = &calls;
    // Comes back as the request of each call, whatever numbers OnBegin and OnEnd are given.
    sink->requestCode = 16;
    const int row = 42;
    EXPECT_EQ(sink->OnBegin(3, 4), 0);
    EXPECT_EQ(sink->OnData(&row, sizeof row), 0);
    EXPECT_EQ(sink->OnEnd(1, 7), 0);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].kind, kDataLogBegin);
    EXPECT_EQ(calls[0].row, nullptr);
    EXPECT_EQ(calls[0].size, 0);
    EXPECT_EQ(calls[1].kind, kDataLogRow);
    // Comparing addresses shows that the row is handed through and not copied.
    EXPECT_EQ(calls[1].row, &row);
    EXPECT_EQ(calls[1].size, static_cast<int32_t>(sizeof row));
    EXPECT_EQ(calls[2].kind, kDataLogEnd);
    EXPECT_EQ(calls[2].row, nullptr);
    for (const Call& call : calls) {
        EXPECT_EQ(call.request, 16);
        EXPECT_EQ(call.user, &calls);
    }
    sink->Release();
}

TEST(DataLogCBTest, TheSecondReleaseAfterOneAddRefDestroysIt) {
    CDataLogCB* sink = CDataLogCB::Create();
    EXPECT_EQ(sink->AddRef(), 2);
    // Release returns the count before its own drop, so 2 here leaves one reference, whereas
    // AddRef returns the count after its rise.
    EXPECT_EQ(sink->Release(), 2);
    EXPECT_EQ(sink->Release(), 1);  // destroyed now; ASan would report a later use
}

TEST(DataLogCBTest, WithoutAHandlerTheCallsDoNothing) {
    CDataLogCB* sink = CDataLogCB::Create();
    // No handler is set after Create, and each call must still report 0.
    EXPECT_EQ(sink->OnBegin(0, 0), 0);
    EXPECT_EQ(sink->OnData(nullptr, 0), 0);
    EXPECT_EQ(sink->OnEnd(0, 0), 0);
    sink->Release();
}
