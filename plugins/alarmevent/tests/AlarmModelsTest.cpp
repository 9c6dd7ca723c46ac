// The alarm tab's plain logic: row texts, the hand-over conversion, rights,
// paging and the page cache, the query record and the handling note.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "plugins/alarmevent/models/AlarmNote.h"
#include "plugins/alarmevent/models/AlarmQueryForm.h"
#include "plugins/alarmevent/models/AlarmRights.h"
#include "plugins/alarmevent/models/AlarmRowText.h"
#include "plugins/alarmevent/models/CAlarmLogCB.h"
#include "plugins/alarmevent/models/CAlarmPages.h"
#include "plugins/alarmevent/models/PagingBar.h"

namespace {

// A zeroed record with the id "A" and its number, so a test can tell which row it got back. The
// type is 1 and the state untreated unless given.
AlarmRecord Row(int number, int state = kAlarmStateUntreated) {
    AlarmRecord record{};
    std::snprintf(record.alarmId, sizeof record.alarmId, "A%d", number);
    record.alarmType = 1;
    record.state = state;
    return record;
}

// Rows under absolute indices, as the sink stores them: RowsFrom(40, 10) gives keys 40 to 49 with
// ids A40 to A49.
CAlarmPages::Rows RowsFrom(int first, int count) {
    CAlarmPages::Rows rows;
    for (int row = first; row < first + count; ++row) rows[row] = Row(row);
    return rows;
}

}  // namespace

// Checks the column keys and the dialog item side by side, since they treat mixed bits
// differently, and then the conversion of pushed alarms.
TEST(AlarmRowTextTest, TypeStateAndHandOver) {
    struct TypeCase {
        int bits;
        const char* key;
        int item;
    } types[] = {{1, "md", 0},     {2, "lost", 1}, {4, "hide", 2},    {8, "io", 3},
                 {10, "lost", -1}, {3, "md", -1},  {0, "unknow", -1}, {16, "unknow", -1}};
    // With several bits set the key goes by the lowest one, but no item is selected: 10 is 2 + 8,
    // so the key is "lost" and the item -1. Bits above 8 alone count as unknown.
    for (const TypeCase& c : types) {
        EXPECT_STREQ(AlarmTypeKey(c.bits), c.key) << c.bits;
        EXPECT_EQ(AlarmTypeItem(c.bits), c.item) << c.bits;
    }
    EXPECT_STREQ(AlarmStateKey(1), "untreated");
    // Both bits set: the untreated bit is tested first and wins.
    EXPECT_STREQ(AlarmStateKey(3), "untreated");
    EXPECT_STREQ(AlarmStateKey(2), "treated");
    EXPECT_STREQ(AlarmStateKey(0), "unknow");

    // The pushed type and state, then the row's expected ones. Type 2 becomes 1 << 2 = 4; types 9
    // and -1 lie outside 0 to 3 and become 0. State 5, like any other than 0, becomes treated.
    struct PushCase {
        int type, state, bits, rowState;
    } pushed[] = {{0, 0, 1, 1}, {3, 0, 8, 1}, {9, 0, 0, 1}, {-1, 0, 0, 1}, {2, 5, 4, 2}};
    for (const PushCase& c : pushed) {
        AlarmRecord record = Row(1, c.state);
        record.alarmType = c.type;
        AlarmRecord row = HandedOverRow(record);
        EXPECT_EQ(row.alarmType, c.bits) << c.type;
        EXPECT_EQ(row.state, c.rowState) << c.state;
        // Fields other than type and state are carried over as they were.
        EXPECT_STREQ(row.alarmId, "A1");
    }
}

// The number must match as a whole: "17;27;" and "70;" contain a 7 and still grant nothing. The
// last semicolon may be absent, and null counts as an empty list.
TEST(AlarmRowTextTest, AlarmRightIsSevenBetweenSemicolons) {
    struct Case {
        const char* rights;
        bool granted;
    } cases[] = {{"7", true},    {"0;2;7;", true}, {";7", true},     {"17;27;", false},
                 {"70;", false}, {"", false},      {nullptr, false}, {"1;2;", false}};
    for (const Case& c : cases) EXPECT_EQ(HasAlarmRight(c.rights), c.granted) << (c.rights ? c.rights : "null");
}

// Covers the edges of the rounding and the buttons that must do nothing.
TEST(PagingBarTest, PageCountAndTargets) {
    struct CountCase {
        int total, pages;
    } counts[] = {{0, 0}, {1, 1}, {40, 1}, {41, 2}, {80, 2}, {81, 3}, {-5, 0}, {INT_MAX, INT_MAX / 40 + 1}};
    // INT_MAX is 40 * 53687091 + 7, so the remainder adds one page; adding 39 before dividing
    // would overflow instead. A negative total has no pages.
    for (const CountCase& c : counts) EXPECT_EQ(PageCount(c.total), c.pages) << c.total;
    EXPECT_EQ(FirstRowOf(1), 0);
    EXPECT_EQ(FirstRowOf(3), 80);

    struct TargetCase {
        PageButton button;
        int current, pages, go;
        // Pages count from 1, so 0 can't be mistaken for a real target.
        int target;  // 0: the button does nothing
    } targets[] = {
        {PageButton::First, 3, 3, 0, 1}, {PageButton::Previous, 2, 3, 0, 1}, {PageButton::Previous, 1, 3, 0, 0},
        {PageButton::Next, 1, 2, 0, 2},  {PageButton::Next, 2, 2, 0, 0},     {PageButton::Last, 1, 3, 0, 3},
        {PageButton::Go, 1, 3, 3, 3},    {PageButton::Go, 1, 3, 0, 0},       {PageButton::Go, 1, 3, 1, 0},
        {PageButton::Go, 1, 3, 4, 0},    {PageButton::Go, 2, 3, -1, 0},
    };
    for (const TargetCase& c : targets) {
        // An empty result becomes 0 here, to compare with the table's mark for a button that does
        // nothing.
        std::optional<int> target = TargetPage(c.button, c.current, c.pages, c.go);
        EXPECT_EQ(target.value_or(0), c.target) << static_cast<int>(c.button) << " " << c.current << " " << c.go;
    }
}

// Looks at the bar after a query, a move and a hand-over, with none, one or several pages to go
// to.
TEST(PagingBarTest, BarStates) {
    // No rows still show as 1/1, with the buttons off and the box locked.
    PagingBarState empty = BarAfterQuery(0);
    EXPECT_EQ(empty.display, L"1/1");
    EXPECT_FALSE(empty.forwardEnabled || empty.goEnabled || empty.backEnabled);
    EXPECT_TRUE(empty.boxReadOnly);

    PagingBarState three = BarAfterQuery(3);
    EXPECT_EQ(three.display, L"1/3");
    EXPECT_TRUE(three.forwardEnabled && three.goEnabled && !three.boxReadOnly);
    EXPECT_FALSE(three.backEnabled);

    // Page 2 of 2: there is a page before it and none after it.
    PagingBarState last = BarAfterMove(PageButton::Next, 2, 2);
    EXPECT_EQ(last.display, L"2/2");
    EXPECT_TRUE(last.backEnabled);
    EXPECT_FALSE(last.forwardEnabled);

    // Page 2 of 3 has a neighbour on both sides, so both directions are on.
    PagingBarState middle = BarAfterMove(PageButton::Go, 2, 3);
    EXPECT_TRUE(middle.backEnabled && middle.forwardEnabled);

    PagingBarState handOver = BarAfterHandOver();
    EXPECT_EQ(handOver.display, L"1/1");
    EXPECT_FALSE(handOver.backEnabled || handOver.forwardEnabled || handOver.goEnabled);
    EXPECT_TRUE(handOver.boxReadOnly);
}

// 81 rows make pages of 40, 40 and 1, stored one by one as answers would be, so hits, misses and a
// short last page all occur.
TEST(AlarmPagesTest, CacheServesPagesFetchedBefore) {
    CAlarmPages pages;
    EXPECT_FALSE(pages.LoadFromCache(1));
    // Each answer replaces the page but adds to the cache, which is why 80 rows are cached below
    // while the page begins at 40.
    pages.StoreResults(81, RowsFrom(0, 40));
    pages.StoreResults(81, RowsFrom(40, 40));
    EXPECT_EQ(pages.Page().begin()->first, 40);  // absolute row numbers
    EXPECT_EQ(pages.CachedRows(), 80u);
    ASSERT_TRUE(pages.LoadFromCache(1));
    EXPECT_EQ(pages.Page().size(), 40u);
    EXPECT_EQ(pages.Page().rbegin()->first, 39);
    // Page 3 begins at row 80, and the cache ends at 79.
    EXPECT_FALSE(pages.LoadFromCache(3));  // not fetched yet
    EXPECT_EQ(pages.Page().size(), 40u);   // a miss leaves the page
    pages.StoreResults(81, RowsFrom(80, 1));
    ASSERT_TRUE(pages.LoadFromCache(3));
    // Loading stops at the first row missing from the cache, here 81, so a short last page needs
    // no special case.
    EXPECT_EQ(pages.Page().size(), 1u);
    EXPECT_EQ(pages.Total(), 81);
    pages.Reset();
    // Reset drops the cache with the page, so rows of an old query can't appear under a new one.
    EXPECT_FALSE(pages.LoadFromCache(1));
    EXPECT_EQ(pages.Total(), 0);
    EXPECT_EQ(pages.CurrentPage(), 0);
}

// Marks a row, moves to another page and comes back through the cache.
TEST(AlarmPagesTest, HandledAlarmStaysHandledThroughTheCache) {
    CAlarmPages pages;
    pages.StoreResults(50, RowsFrom(0, 40));
    pages.MarkTreated(5);
    EXPECT_EQ(pages.Row(5)->state, kAlarmStateTreated);
    // Pushes rows 0 to 39 off the page. Coming back rebuilds them from the cache, so a mark set
    // only in the page would be lost.
    pages.StoreResults(50, RowsFrom(40, 10));
    ASSERT_TRUE(pages.LoadFromCache(1));
    EXPECT_EQ(pages.Row(5)->state, kAlarmStateTreated);
    // The neighbouring row shows that only the marked one changed.
    EXPECT_EQ(pages.Row(6)->state, kAlarmStateUntreated);
}

// Feeds the sink by hand as a request would: begin, records, end.
TEST(AlarmPagesTest, LogSinkStoresRowsUnderTheirIndices) {
    // Shared ownership because the sink holds the pages weakly; this pointer keeps them alive
    // until OnEnd.
    const auto shared = std::make_shared<CAlarmPages>();
    CAlarmPages& pages = *shared;
    // A row from before, so that the size check further down can tell an untouched page from a
    // cleared one.
    pages.AddHandedOver(Row(9));
    // The sink is given back through Release, not deleted directly.
    std::unique_ptr<CAlarmLogCB, void (*)(CAlarmLogCB*)> sink(new CAlarmLogCB(shared),
                                                              [](CAlarmLogCB* s) { s->Release(); });
    // The first row's index; the following records are numbered from 40 on.
    sink->OnBegin(40, 0);
    AlarmRecord a = Row(1), b = Row(2);
    sink->OnData(&a, sizeof a);
    sink->OnData(nullptr, sizeof a);  // ignored
    sink->OnData(&b, 10);             // too short: ignored
    // The two ignored calls used up no index, so this record becomes row 41, not 43.
    sink->OnData(&b, sizeof b);
    EXPECT_EQ(pages.Page().size(), 1u);  // nothing changes before the end
    // The total comes with the end of the answer and replaces the 0 the pages started with.
    sink->OnEnd(42, -1);
    ASSERT_EQ(pages.Page().size(), 2u);
    EXPECT_STREQ(pages.Row(40)->alarmId, "A1");
    EXPECT_STREQ(pages.Row(41)->alarmId, "A2");
    EXPECT_EQ(pages.Total(), 42);
}

// A handed-over record takes the page's size as its index, so the rows become 0, 1 and 2.
TEST(AlarmPagesTest, HandOverRowsAreNumberedInArrivalOrder) {
    CAlarmPages pages;
    for (int i = 0; i < 3; ++i) pages.AddHandedOver(Row(i));
    EXPECT_STREQ(pages.Row(0)->alarmId, "A0");
    EXPECT_STREQ(pages.Row(2)->alarmId, "A2");
    // The hand-over fills the page only; with total 0 there are no pages to move between.
    EXPECT_EQ(pages.Total(), 0);
    EXPECT_EQ(pages.CachedRows(), 0u);
}

namespace {

DateTimeFields Fields(int y, int mo, int d, int h, int mi, int s) { return DateTimeFields{y, mo, d, h, mi, s}; }

// A choice with all type and state boxes ticked, so a test need only clear the ones it is about.
AlarmQueryChoice Choice(DateTimeFields begin, DateTimeFields end) {
    return AlarmQueryChoice{begin, end, true, true, true, true, true, true};
}

// GNU date's reading of a local time in the zone of TZ.
long long DateSeconds(const std::string& zone, const char* text) {
    // The zone is set for this one command only; the test's own environment stays as it is. %s
    // prints seconds since the epoch.
    std::string command = "TZ=" + zone + " date -d '" + text + "' +%s";
    // A stream from popen must be closed with pclose, so that is the deleter.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) return -2;
    std::array<char, 64> line{};
    // A date command that fails prints nothing to the pipe, which ends here as -2.
    if (!std::fgets(line.data(), line.size(), pipe.get())) return -2;
    return std::atoll(line.data());
}

// Sets the process's time zone for one block and puts the old one back at its end. Nested scopes
// are undone in reverse order, so the outermost restores the original zone.
class ZoneScope {
public:
    explicit ZoneScope(const char* zone) {
        const char* old = std::getenv("TZ");
        m_hadOld = old != nullptr;
        // Copied before setenv, which may invalidate the pointer that getenv returned.
        if (old) m_old = old;
        setenv("TZ", zone, 1);
        // Makes the C library take up the changed variable.
        tzset();
    }
    ~ZoneScope() {
        // A variable that was not set is removed again, since an empty TZ is not the same as none.
        if (m_hadOld)
            setenv("TZ", m_old.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    bool m_hadOld = false;
    std::string m_old;
};

}  // namespace

// Each case breaks a rule, or just keeps it, and names the error key expected first.
TEST(AlarmQueryFormTest, ChecksInTheirOrder) {
    struct Case {
        AlarmQueryChoice choice;
        const char* errorKey;  // null: accepted
    };
    // Neither type nor state is ticked, so the key returned shows which check runs first.
    AlarmQueryChoice noType = Choice(Fields(2026, 3, 1, 0, 0, 0), Fields(2026, 3, 1, 23, 59, 59));
    noType.motion = noType.videoLoss = noType.masking = noType.alarmInput = false;
    noType.untreated = noType.treated = false;  // types are checked first
    AlarmQueryChoice noState = Choice(Fields(2026, 3, 1, 0, 0, 0), Fields(2026, 3, 1, 23, 59, 59));
    noState.untreated = noState.treated = false;
    Case cases[] = {
        {Choice(Fields(2026, 3, 1, 0, 0, 0), Fields(2026, 3, 1, 23, 59, 59)), nullptr},
        {Choice(Fields(2026, 3, 1, 0, 0, 0), Fields(2026, 3, 8, 0, 0, 0)), nullptr},  // exactly 7 days
        {Choice(Fields(2026, 3, 1, 0, 0, 0), Fields(2026, 3, 8, 0, 0, 1)), "msg_timeinterval"},
        {Choice(Fields(2026, 3, 1, 8, 0, 0), Fields(2026, 3, 1, 8, 0, 0)), "msg_time"},
        {Choice(Fields(2026, 3, 2, 0, 0, 0), Fields(2026, 3, 1, 0, 0, 0)), "msg_time"},
        {Choice(Fields(1969, 12, 31, 0, 0, 0), Fields(1970, 1, 1, 0, 0, 0)), "msg_range"},
        {Choice(Fields(3001, 1, 1, 0, 0, 0), Fields(3001, 1, 2, 0, 0, 0)), "msg_range"},
        {Choice(Fields(3000, 12, 30, 0, 0, 0), Fields(3001, 1, 2, 0, 0, 0)), nullptr},  // the end year is free
        {noType, "msg_type"},
        {noState, "msg_state"},
    };
    // UTC has no clock changes, so the span limit can be tested to the second: exactly 7 days
    // pass, one second more is refused.
    ZoneScope zone("UTC");
    for (const Case& c : cases) {
        AlarmQueryResult result = BuildAlarmQuery(c.choice);
        EXPECT_EQ(result.ok, c.errorKey == nullptr) << c.choice.begin.year << "-" << c.choice.end.day;
        if (c.errorKey) {
            ASSERT_NE(result.errorKey, nullptr);
            EXPECT_STREQ(result.errorKey, c.errorKey);
        }
    }
    // The case one second over the limit; its message takes the number of days.
    EXPECT_EQ(BuildAlarmQuery(cases[2].choice).errorNumber, 7);
}

// Checks the record's texts, its masks and where the masks lie in memory.
TEST(AlarmQueryFormTest, RecordBytesAndMasks) {
    ZoneScope zone("UTC");
    AlarmQueryChoice choice = Choice(Fields(2026, 3, 1, 0, 0, 0), Fields(2026, 3, 1, 23, 59, 59));
    AlarmQueryResult all = BuildAlarmQuery(choice);
    ASSERT_TRUE(all.ok);
    EXPECT_STREQ(all.query.begin, "2026-03-01 00:00:00");
    EXPECT_STREQ(all.query.end, "2026-03-01 23:59:59");
    // The four type bits add up: 1 + 2 + 4 + 8 = 15. The two state bits make 1 + 2 = 3.
    EXPECT_EQ(all.query.alarmType, 15);
    EXPECT_EQ(all.query.alarmState, 3);
    EXPECT_EQ(all.query.pageSize, 40);
    EXPECT_EQ(all.query.startRow, 0);
    // The rest of the field after the text must be zero, not leftover memory.
    for (size_t i = std::strlen(all.query.begin); i < sizeof all.query.begin; ++i) EXPECT_EQ(all.query.begin[i], 0);

    // Leaves motion, 1, and alarm input, 8, which make 9; of the states only untreated, 1, is
    // left.
    choice.videoLoss = choice.masking = false;
    choice.treated = false;
    AlarmQueryResult some = BuildAlarmQuery(choice);
    ASSERT_TRUE(some.ok);
    EXPECT_EQ(some.query.alarmType, 9);
    EXPECT_EQ(some.query.alarmState, 1);

    // Reads the record as raw bytes, because the fields' offsets matter here and not just their
    // values. Each number is below 256, so with the low byte first it shows in the first byte.
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&some.query);
    EXPECT_EQ(bytes[64], 9);  // typeMask little-endian at 64
    EXPECT_EQ(bytes[68], 1);  // stateMask at 68
    EXPECT_EQ(bytes[72], 40);
}

// Local time across daylight-saving changes, against GNU date on the same zone.
TEST(AlarmQueryFormTest, LocalTimeAgreesWithGnuDate) {
    // The same local time twice: as fields for the code under test and as text for the date
    // command.
    struct Case {
        const char* zone;
        DateTimeFields fields;
        const char* text;
    } cases[] = {
        {"Europe/Berlin", Fields(2026, 3, 29, 1, 59, 59), "2026-03-29 01:59:59"},
        {"Europe/Berlin", Fields(2026, 3, 29, 3, 0, 0), "2026-03-29 03:00:00"},
        {"Europe/Berlin", Fields(2026, 7, 1, 12, 0, 0), "2026-07-01 12:00:00"},
        {"Europe/Berlin", Fields(2026, 10, 25, 1, 30, 0), "2026-10-25 01:30:00"},
        {"America/New_York", Fields(2026, 3, 8, 3, 30, 0), "2026-03-08 03:30:00"},
        {"America/New_York", Fields(2026, 11, 1, 0, 30, 0), "2026-11-01 00:30:00"},
        {"Asia/Shanghai", Fields(2026, 1, 1, 0, 0, 0), "2026-01-01 00:00:00"},
        {"Asia/Shanghai", Fields(1970, 1, 1, 8, 0, 0), "1970-01-01 08:00:00"},
        {"UTC", Fields(2999, 12, 31, 23, 59, 59), "2999-12-31 23:59:59"},
    };
    for (const Case& c : cases) {
        // Asked of another implementation, so the expected values are not worked out by the code
        // being tested. Shanghai's 08:00 on the first day of 1970, for one, is second 0.
        const long long expected = DateSeconds(c.zone, c.text);
        ASSERT_NE(expected, -2) << "GNU date (Debian package coreutils) and tzdata are needed: " << c.zone;
        // Lives for one pass of the loop, so each case starts from the original zone again.
        ZoneScope zone(c.zone);
        // No value becomes -1, which none of the expected times is.
        EXPECT_EQ(LocalSecondsOf(c.fields).value_or(-1), expected) << c.zone << " " << c.text;
    }
    // A span across the spring change: 7 local days are 7 * 24 - 1 hours, so
    // the same wall-clock week is accepted.
    ZoneScope zone("Europe/Berlin");
    // On the clock this is 168 hours, 59 minutes and 59 seconds; the skipped hour leaves 604799
    // seconds, one below the limit of 604800.
    EXPECT_TRUE(BuildAlarmQuery(Choice(Fields(2026, 3, 25, 0, 0, 0), Fields(2026, 4, 1, 0, 59, 59))).ok);
    // The first hours of 1970 east of UTC lie before the epoch and are still times.
    ZoneScope east("Asia/Shanghai");
    // Shanghai is 8 hours ahead, so the span runs from -28800 to 14400. A negative begin must not
    // be taken for a failed conversion.
    EXPECT_TRUE(BuildAlarmQuery(Choice(Fields(1970, 1, 1, 0, 0, 0), Fields(1970, 1, 1, 12, 0, 0))).ok);
}

// Covers blank notes, text that must stay as typed, and the cut at 255 bytes of UTF-8.
TEST(AlarmNoteTest, NoteKeepsBackslashesAndIsCutOnACharacter) {
    EXPECT_FALSE(NoteForHandling(L"").has_value());
    EXPECT_FALSE(NoteForHandling(L"   ").has_value());
    // Line breaks, tabs and the wide ideographic space count as blank too.
    EXPECT_FALSE(NoteForHandling(L" \r\n\t\u3000").has_value());
    // Blanks around real text are kept: the check for an empty note doesn't trim it.
    EXPECT_EQ(NoteForHandling(L" gate\r\ndoor ").value(), " gate\r\ndoor ");
    EXPECT_EQ(NoteForHandling(L"C:\\cam\\door").value(), "C:\\cam\\door");
    // Two backslashes go in and two come out, neither doubled nor merged.
    EXPECT_EQ(NoteForHandling(L"\\\\").value(), "\\\\");
    EXPECT_EQ(NoteForHandling(std::wstring(300, L'a')).value(), std::string(255, 'a'));
    // 85 three-byte characters are 255 bytes; one more does not fit in part.
    std::string cut = NoteForHandling(std::wstring(86, L'门')).value();
    EXPECT_EQ(cut.size(), 255u);
    cut = NoteForHandling(L"x" + std::wstring(86, L'门')).value();
    // 1 + 84 * 3 = 253; another character would end at byte 256, one too many, so it is left out
    // whole.
    EXPECT_EQ(cut.size(), 253u);  // "x" and 84 whole characters
    // The first character after the "x" is intact.
    EXPECT_EQ(cut.substr(1, 3), "门");

    // The id has 39 characters; 31 are kept and the terminator follows them.
    AlarmDealInfo info = HandlingRecord("ALARM-ID-THAT-IS-LONGER-THAN-THIRTY-ONE", "note");
    EXPECT_EQ(std::strlen(info.alarmId), 31u);
    EXPECT_STREQ(info.description, "note");
    // Operator and handling time stay empty in the record that is built for sending.
    EXPECT_EQ(info.operatorName[0], 0);
    EXPECT_EQ(info.dealTime[0], 0);
}
