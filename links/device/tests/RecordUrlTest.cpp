// The playback URL of a recording and the texts that may not enter it.
#include <gtest/gtest.h>

#include "device/RecordUrl.h"

// Checks the exact text BuildRecordUrl puts behind the base address, and that a null address or
// time, or a forbidden character in a time or the property, gives a result that tests false.
TEST(RecordUrl, AppendsThePlaybackQuery) {
    EXPECT_EQ(BuildRecordUrl("rtsp://h/v", 1, "20260101000000", "20260101010000", ""),
              "rtsp://h/v/recordType=1&startTime=20260101000000&endTime=20260101010000");
    // A null property only drops the &property= part, while a null start or end time makes the
    // whole call fail.
    EXPECT_EQ(BuildRecordUrl("rtsp://h/v", -1, "A", "B", nullptr), "rtsp://h/v/recordType=-1&startTime=A&endTime=B");
    EXPECT_EQ(BuildRecordUrl("rtsp://h/v", 2, "A", "B", "P:1"),
              "rtsp://h/v/recordType=2&startTime=A&endTime=B&property=P:1");
}

TEST(RecordUrl, RefusesTextsThatWouldChangeTheUrl) {
    EXPECT_FALSE(BuildRecordUrl(nullptr, 1, "A", "B", ""));
    EXPECT_FALSE(BuildRecordUrl("rtsp://h/v", 1, nullptr, "B", ""));
    EXPECT_FALSE(BuildRecordUrl("rtsp://h/v", 1, "A", nullptr, ""));
    // The octal escape \001 ends after three digits, so the b stays a letter; a hex escape would
    // swallow it, so nothing follows \x7f.
    const char* unsafe[] = {"a&b", "a?b", "a#b", "a/b", "a b", "a\tb", "a\rb", "a\nb", "a\001b", "a\x7f"};
    for (const char* text : unsafe) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(BuildRecordUrl("rtsp://h/v", 1, text, "B", ""));
        EXPECT_FALSE(BuildRecordUrl("rtsp://h/v", 1, "A", text, ""));
        EXPECT_FALSE(BuildRecordUrl("rtsp://h/v", 1, "A", "B", text));
    }
}
