#pragma once
// Text boxes whose limit counts bytes (UTF-8, the system's narrow text), so
// what the operator sees is what a fixed byte field keeps.
#include <QString>

#include <cstddef>

#include "controls/TextChange.h"

// How many bytes `text` takes in UTF-8.
size_t Utf8Bytes(const QString& text);

// The longest start of `text` that takes at most `limit` bytes in UTF-8,
// never splitting a character.
QString TextWithinUtf8Bytes(const QString& text, size_t limit);

// What an edit put into `after` between `change`'s head and tail, cut to the
// longest start that fits beside them within `limit` bytes (nothing when
// they alone take the limit or more): a limited edit refuses only input.
QString InsertedWithinUtf8Bytes(const QString& after, const TextChange& change, size_t limit);
