// A paged list stops on a failure, on a page with nothing new, at the page
// bound, at the row cap and before its start row overflows; only a walk that
// held every announced row is complete, and only the cap makes it "cut".
#include "common/PageWalk.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

// A peer that answers pages of `size` rows: keys from the start row on (or
// from 0 when it ignores the start row), announcing `total`, failing page `failAt`.
struct FakePeer {
    long long rows;
    long long total;
    bool ignoresStart = false;
    int failAt = -1;
    long long rowsPerPage = 20;
};

struct WalkResult {
    int pages;
    long long held;
    bool incomplete;
    bool cut;
    long long announced;
};

WalkResult Walk(const FakePeer& peer, long long cap = kPageWalkRowCap) {
    CPageWalk walk(20, cap);
    bool more = true;
    int page = 0;
    while (more) {
        const long long start = peer.ignoresStart ? 0 : walk.NextRow();
        const long long count = std::max(0LL, std::min(peer.rowsPerPage, peer.rows - start));
        for (long long i = 0; i < count; ++i) walk.NoteRow(std::to_string(start + i));
        more = walk.EndPage(page != peer.failAt, count, peer.total);
        ++page;
    }
    return {walk.Pages(), walk.HeldRows(), walk.Incomplete(), walk.Cut(), walk.Announced()};
}

TEST(PageWalk, StopsOnEveryPeerThatWouldDriveItOnAndSaysSo) {
    struct Case {
        const char* what;
        FakePeer peer;
        long long cap;
        int pages;
        long long held;
        bool incomplete;
        bool cut = false;
    };
    const Case cases[] = {
        {"an honest list", {45, 45}, kPageWalkRowCap, 3, 45, false},
        {"an empty list", {0, 0}, kPageWalkRowCap, 1, 0, false},
        {"a total larger than the rows", {45, 1000}, kPageWalkRowCap, 4, 45, true},
        {"INT_MAX announced, full pages for ever", {LLONG_MAX, INT_MAX}, kPageWalkRowCap, 5000, 100000, true, true},
        {"INT_MAX announced, a tree level's cap", {LLONG_MAX, INT_MAX}, 2000, 100, 2000, true, true},
        {"a cap inside a page", {LLONG_MAX, INT_MAX}, 30, 2, 30, true, true},
        {"exactly the cap announced", {100, 100}, 100, 5, 100, false},
        {"2,000,000,000 announced, startRow ignored", {50, 2000000000LL, true}, kPageWalkRowCap, 2, 20, true},
        {"the same page for every startRow", {LLONG_MAX, 100, true}, kPageWalkRowCap, 2, 20, true},
        {"a failed page", {100, 100, false, 2}, kPageWalkRowCap, 3, 40, true},
        {"more rows than announced", {LLONG_MAX, 30}, kPageWalkRowCap, 2, 40, false},
        {"short pages past the page bound", {LLONG_MAX, 100, false, -1, 5}, kPageWalkRowCap, 6, 30, true},
        {"the row cap", {LLONG_MAX, LLONG_MAX}, 1000, 50, 1000, true, true},
    };
    for (const Case& c : cases) {
        const WalkResult result = Walk(c.peer, c.cap);
        EXPECT_EQ(result.pages, c.pages) << c.what;
        EXPECT_EQ(result.held, c.held) << c.what;
        EXPECT_EQ(result.incomplete, c.incomplete) << c.what;
        EXPECT_EQ(result.cut, c.cut) << c.what;
        EXPECT_EQ(result.announced, std::max(0LL, c.peer.total)) << c.what;
    }
}

TEST(PageWalk, TheStartRowNeverOverflows) {
    CPageWalk walk(INT_MAX / 2 + 1, LLONG_MAX);
    EXPECT_TRUE(walk.EndPage(true, INT_MAX / 2 + 1, LLONG_MAX));
    EXPECT_EQ(walk.NextRow(), INT_MAX / 2 + 1);
    EXPECT_FALSE(walk.EndPage(true, INT_MAX / 2 + 1, LLONG_MAX));
    EXPECT_TRUE(walk.Incomplete());
    EXPECT_GE(walk.NextRow(), 0);
}

}  // namespace
