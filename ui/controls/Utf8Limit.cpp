#include "controls/Utf8Limit.h"

#include <string>

QString TextWithinUtf8Bytes(const QString& text, size_t limit) {
    const std::u32string characters = text.toStdU32String();
    // A character takes at most four bytes in UTF-8: a text that short always fits.
    if (limit >= 4 * characters.size()) return text;
    size_t total = 0;
    for (size_t i = 0; i < characters.size(); ++i) {
        const char32_t c = characters[i];
        total += c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
        if (total > limit) return QString::fromStdU32String(characters.substr(0, i));
    }
    return text;
}
