/*
 * Finds an edit by matching both texts from the start, then from the end.
 */
#include "controls/TextChange.h"

#include <algorithm>

TextChange ChangeBetween(const QString& before, const QString& after) {
    TextChange change;
    const qsizetype most = std::min(before.size(), after.size());
    while (change.head < most && after[change.head] == before[change.head]) ++change.head;
    // Two characters can share their high surrogate and differ in the low one; the whole pair then
    // counts as changed.
    if (change.head > 0 && after[change.head - 1].isHighSurrogate()) --change.head;
    // Stopping at most - head keeps the tail from overlapping the head: "aa" to "aaa" gives head
    // 2, tail 0.
    while (change.tail < most - change.head &&
           after[after.size() - 1 - change.tail] == before[before.size() - 1 - change.tail])
        ++change.tail;
    if (change.tail > 0 && after[after.size() - change.tail].isLowSurrogate()) --change.tail;
    return change;
}
