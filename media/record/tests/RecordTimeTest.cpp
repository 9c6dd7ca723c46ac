// Record times against Python's calendar.timegm and time.gmtime, with the
// machine in two different time zones.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <sstream>

#include "TestMedia.h"
#include "record/RecordTime.h"

namespace {

// Fields may lie outside the calendar, such as February 30, to check how both sides carry them
// over.
struct Sample {
    int fields[6];  // year, month, day, hour, minute, second
};

// Python's UTC count of each sample, and its gmtime texts of the counts.
void PythonFigures(const std::vector<Sample>& samples, std::vector<int64_t>* counts, std::vector<std::string>* texts) {
    // The script holds single quotes and no double quotes or dollar signs, so it passes unchanged
    // through the double-quoted shell argument below.
    std::ostringstream script;
    script << "import calendar, time\nfor f in [";
    for (const Sample& s : samples) {
        script << "(";
        for (int v : s.fields) script << v << ",";
        script << "),";
    }
    script << "]:\n    n = calendar.timegm(f)\n    g = time.gmtime(n)\n"
              "    print(n, time.strftime('%Y-%m-%d %H:%M:%S', g))\n";
    int status = 0;
    std::string out = RunCommand("/usr/bin/python3 -c \"" + script.str() + "\"", &status);
    // A fatal assertion here leaves this helper but not the calling test, which therefore checks
    // the number of counts itself.
    ASSERT_EQ(status, 0) << out;
    std::istringstream lines(out);
    int64_t count = 0;
    std::string date, clock;
    // Each output line splits at blanks into count, date and clock; the last two are joined again
    // with the space that the formatted text has.
    while (lines >> count >> date >> clock) {
        counts->push_back(count);
        texts->push_back(date + " " + clock);
    }
}

void InZone(const char* zone) {
    setenv("TZ", zone, 1);
    // The C library takes up the changed TZ variable here.
    tzset();
}

}  // namespace

TEST(RecordTime, MatchesPythonInEveryTimeZone) {
    ASSERT_EQ(MissingProgram("/usr/bin/python3", "python3"), "");
    // February 30 and January 32 of 2015 roll over to March 2 and February 1, so the expected text
    // differs from the parsed one. The 2038 sample is 2147483648, one more than a signed 32-bit
    // count can hold.
    std::vector<Sample> samples = {
        {{2014, 12, 31, 23, 59, 59}}, {{2015, 2, 30, 0, 0, 0}},  {{1970, 1, 1, 0, 0, 0}},
        {{2000, 2, 29, 12, 30, 5}},   {{2038, 1, 19, 3, 14, 8}}, {{2099, 12, 31, 23, 59, 59}},
        {{2016, 3, 27, 2, 30, 0}},    {{2015, 1, 32, 0, 0, 0}},
    };
    std::vector<int64_t> counts;
    std::vector<std::string> texts;
    PythonFigures(samples, &counts, &texts);
    // Also stops the test when the script failed, since the loops below index both vectors by
    // sample.
    ASSERT_EQ(counts.size(), samples.size());

    // The zones lie on opposite sides of UTC. A conversion that used local time would be 8 hours,
    // or 28800 seconds, off in Shanghai.
    for (const char* zone : {"Asia/Shanghai", "America/New_York"}) {
        InZone(zone);
        for (size_t i = 0; i < samples.size(); ++i) {
            const int* f = samples[i].fields;
            char text[64], compact[64];
            std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", f[0], f[1], f[2], f[3], f[4], f[5]);
            std::snprintf(compact, sizeof compact, "%04d%02d%02d%02d%02d%02d", f[0], f[1], f[2], f[3], f[4], f[5]);
            EXPECT_EQ(ParseRecordTime(text), counts[i]) << zone << " " << text;
            EXPECT_EQ(ParseRecordTimeCompact(compact), counts[i]) << zone << " " << compact;
            EXPECT_EQ(FormatRecordTime(counts[i]), texts[i]) << zone;
            // The compact form is derived from Python's text by removing its separators:
            // "2014-12-31 23:59:59" becomes "20141231235959".
            std::string expectedCompact = texts[i];
            for (char c : {'-', ' ', ':'})
                expectedCompact.erase(std::remove(expectedCompact.begin(), expectedCompact.end(), c),
                                      expectedCompact.end());
            EXPECT_EQ(FormatRecordTimeCompact(counts[i]), expectedCompact) << zone;
        }
    }
    // Puts the process back on its default zone, so that tests run later do not inherit New York.
    unsetenv("TZ");
    tzset();
}

// Refusal is the value -1, for null and empty text too. The known pair at the end shows that
// well-formed text still converts both ways.
TEST(RecordTime, TextsOfAnotherFormAreRefused) {
    EXPECT_EQ(ParseRecordTime("2015/01/01"), -1);
    EXPECT_EQ(ParseRecordTime(""), -1);
    EXPECT_EQ(ParseRecordTime(nullptr), -1);
    EXPECT_EQ(ParseRecordTimeCompact("2015"), -1);
    EXPECT_EQ(ParseRecordTime("2014-12-31 23:59:59"), 1420070399);
    EXPECT_EQ(FormatRecordTime(1420070399), "2014-12-31 23:59:59");
    EXPECT_EQ(FormatRecordTimeCompact(1420070399), "20141231235959");
}
