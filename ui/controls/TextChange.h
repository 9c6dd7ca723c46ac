#pragma once
// Where an edit changed a text: the part it left at the start and the part it
// left at the end; what lies between them in the new text went in there.
#include <QString>

struct TextChange {
    qsizetype head = 0;  // UTF-16 units kept at the start
    qsizetype tail = 0;  // UTF-16 units kept at the end
};

// Never splits a surrogate pair; head + tail fit in both texts.
TextChange ChangeBetween(const QString& before, const QString& after);
