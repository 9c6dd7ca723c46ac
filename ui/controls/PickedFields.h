#pragma once
// The moment an operator set in a date picker and a time picker.
#include <QDate>
#include <QTime>

#include "common/LocalTime.h"

inline DateTimeFields PickedFields(const QDate& date, const QTime& time) {
    return DateTimeFields{date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second()};
}
