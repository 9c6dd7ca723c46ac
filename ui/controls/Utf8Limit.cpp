/*
 * Measures and cuts text by its UTF-8 size, working on whole code points so that a cut never
 * leaves half a character.
 */
#include "controls/Utf8Limit.h"

#include <string>

size_t Utf8Bytes(const QString& text) { return static_cast<size_t>(text.toUtf8().size()); }

QString TextWithinUtf8Bytes(const QString& text, size_t limit) {
    const std::u32string characters = text.toStdU32String();
    // A character takes at most four bytes in UTF-8: a text that short always fits.
    if (limit >= 4 * characters.size()) return text;
    size_t total = 0;
    for (size_t i = 0; i < characters.size(); ++i) {
        const char32_t c = characters[i];
        total += c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
        // The character at i is the first that does not fit, so the i before it are kept.
        if (total > limit) return QString::fromStdU32String(characters.substr(0, i));
    }
    return text;
}

QString InsertedWithinUtf8Bytes(const QString& after, const TextChange& change, size_t limit) {
    const size_t kept = Utf8Bytes(after.left(change.head)) + Utf8Bytes(after.right(change.tail));
    const QString inserted = after.mid(change.head, after.size() - change.head - change.tail);
    // The test avoids unsigned wraparound when the kept text exceeds the limit. With limit 10 and
    // 8 bytes kept, 2 bytes of input fit.
    return TextWithinUtf8Bytes(inserted, kept < limit ? limit - kept : 0);
}
