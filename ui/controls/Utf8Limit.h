#pragma once
// Text boxes whose limit counts bytes (UTF-8, the system's narrow text), so
// what the operator sees is what a fixed byte field keeps.
#include <QString>

#include <cstddef>

// The longest start of `text` that takes at most `limit` bytes in UTF-8,
// never splitting a character.
QString TextWithinUtf8Bytes(const QString& text, size_t limit);
